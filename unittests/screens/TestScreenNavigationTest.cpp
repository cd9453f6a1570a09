// The test screen under the real main controller: the ways out of the page that end it
// from its own click or tick handlers (Back, Home, Cancel at the analysis question).
// Run under AddressSanitizer too, where a page or controller used after its deletion fails.
#include "TestScreenFixture.h"

#include "screens/CMainCtrl.h"
#include "screens/TTestForm.h"
#include "widgets/TImageButton.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Fake selection screen: each Show bumps the fixture's counter, so a test can see that the
// controller went back to the selection. It always offers the same person, test kind 5, default
// settings and no custom protocol.
class Selection final : public SelectionScreen
{
public:
    Selection(CKytPerson *person, int *shows) : m_person(person), m_shows(shows) {}
    void Show() override { ++*m_shows; }
    void Hide() override {}
    void ShowProceedHideSkip() override {}
    CKytPerson *ChosenPerson() const override { return m_person; }
    int32_t ChosenTestKind() const override { return 5; }
    CKytTestSettings ChosenTestSettings() const override { return {}; }
    CKytCustomProtocol *ChosenCustomProtocol() const override { return nullptr; }

private:
    CKytPerson *m_person;
    int *m_shows;
};

// The selection a fake, the test screen the real controller on fake devices and dialogs.
class Screens final : public ScreenFactory
{
public:
    using MakeSeams = std::function<TestScreenSeams()>;
    // The person and the counter belong to the fixture and must outlive this factory, which the
    // main controller takes over.
    Screens(CKytPerson *person, int *selectionShows, MakeSeams seams)
        : m_person(person), m_shows(selectionShows), m_seams(std::move(seams))
    {
    }
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override { return nullptr; }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &) override
    {
        return std::make_unique<Selection>(m_person, m_shows);
    }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t kind,
                                           const CKytTestSettings &settings) override
    {
        // Counts the pages built. Passing the real controller as owner makes Back, Home and Cancel
        // go through it.
        ++Tests;
        return std::make_unique<CKytTestCtrl>(&main, person, kind, settings, nullptr, m_seams());
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &) override { return nullptr; }
    std::optional<QString> AskPassword() override { return std::nullopt; }

    int Tests = 0;

private:
    CKytPerson *m_person;
    int *m_shows;
    MakeSeams m_seams;
};

// Time ten times faster than the wall clock for the page's timers.
class FastClock final : public CKytTimer::Clock
{
public:
    // Scales the time since construction by ten: 0.4 s of wall time reads as 4 s. Sleep divides by
    // ten, so a 1-s sleep waits 100 ms.
    TimePoint Now() override { return m_start + (std::chrono::steady_clock::now() - m_start) * 10; }
    void Sleep(Duration d) override { std::this_thread::sleep_for(d / 10); }

private:
    const TimePoint m_start = std::chrono::steady_clock::now();
};

class TestScreenNavigation : public TestScreenFixture
{
protected:
    void SetUp() override
    {
        TestScreenFixture::SetUp();
        // The heart rate the Back test waits to see on the page's label.
        m_ergometer->Pulse = 120;
        m_clock = std::make_shared<FastClock>();
        auto screens = std::make_unique<Screens>(&m_person, &m_selectionShows, [this] {
            TestScreenSeams seams = Seams(m_script);
            seams.Owner = nullptr; // the main window
            return seams;
        });
        // Raw pointer into the factory that m_main owns after the move below; it is valid only
        // while m_main lives.
        m_screens = screens.get();
        m_main = std::make_unique<CMainCtrl>(&m_window, std::move(screens));
        m_main->ShowScreen(1);
        m_window.show();
    }
    void TearDown() override
    {
        // Destroys the controller, and with it its pages and the factory, before the fixture's own
        // teardown runs.
        m_main.reset();
        TestScreenFixture::TearDown();
    }

    // The wizard's proceed: the test page shows.
    CKytTestCtrl *OpenTestPage()
    {
        // Two steps, as the wizard does them: the controller builds the test page through the
        // factory's CreateTest. EXPECT rather than ASSERT because the helper returns a value;
        // callers assert on the result.
        m_main->StartAerobicTest();
        m_main->NextStep();
        auto *ctrl = dynamic_cast<CKytTestCtrl *>(m_main->Test());
        EXPECT_NE(ctrl, nullptr);
        return ctrl;
    }

    // A real mouse event, so the page's own click handler runs and ends the page from inside
    // itself.
    static void Click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    static void Settle()
    {
        // Twenty rounds of up to 5 ms of events plus 1 ms of sleep, so that events and timers
        // queued by the click can run before the checks.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_selectionShows = 0;
    Screens *m_screens = nullptr;
    std::unique_ptr<CMainCtrl> m_main;
};

} // namespace

TEST_F(TestScreenNavigation, BackFromItsOwnClickDeletesThePageAfterTheClick)
{
    CKytTestCtrl *ctrl = OpenTestPage();
    ASSERT_NE(ctrl, nullptr);
    // Waits until the page has read the heart rate, so the device is live before Back.
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->HeartRateLabel()->text() == "120"; }));
    const int shows = m_selectionShows;
    Click(ctrl->Form()->BackImage());
    Settle();
    // The page is gone, the selection was shown once more, and no bike object is left alive.
    EXPECT_EQ(m_main->Test(), nullptr);
    EXPECT_EQ(m_selectionShows, shows + 1);
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
}

TEST_F(TestScreenNavigation, HomeMidTestLeavesTheDeviceAtFiftyWattsAndTheMenuPolling)
{
    CKytTestCtrl *ctrl = OpenTestPage();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->TestButton()->isEnabled(); }));
    Click(ctrl->Form()->TestButton());
    ASSERT_TRUE(ctrl->IsRunning());
    // More than three samples: the test is really ticking when Home is clicked.
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->CurrentTest() && ctrl->CurrentTest()->GetSamples().size() > 3; }));
    Click(ctrl->Form()->HomeImage()); // OK
    Settle();
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
    // The last power command sent to the device was 50 W.
    EXPECT_EQ(m_ergometer->Sent("power").back().second, 50);
    EXPECT_FALSE(ctrl->Form()->isVisible());
    // The next test road deletes the left page once the click that started it is done.
    m_main->StartAerobicTest();
    // With no page left after the new start, Test() is null.
    Settle();
    EXPECT_EQ(m_main->Test(), nullptr);
}

TEST_F(TestScreenNavigation, CancelAtTheAnalysisQuestionInsideATickLeavesForTheMenu)
{
    m_useScript = true;
    // Five scripted statuses; the fourth carries event 7, which in these tests leads to a save and
    // the analysis question.
    m_script = {Status(1), Status(1), Status(2), Status(2, 7, 0), Status(3, 7, 0)};
    // One queued answer, 2, for the only question asked.
    m_answers = {2}; // the analysis: Cancel
    CKytTestCtrl *ctrl = OpenTestPage();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return ctrl->Form()->TestButton()->isEnabled(); }));
    Click(ctrl->Form()->TestButton());
    ASSERT_TRUE(ProcessUntil([&] { return !ctrl->Form()->isVisible(); }));
    Settle();
    EXPECT_EQ(m_asked, QStringList{T("_AnalyseTest")});
    EXPECT_EQ(ctrl->CurrentTest(), nullptr);
    EXPECT_TRUE(ctrl->Form()->TimersStopped());
    // The ended test was still saved once before Cancel left the page.
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
    m_main->StartAerobicTest();
    Settle();
    EXPECT_EQ(m_main->Test(), nullptr);
}
