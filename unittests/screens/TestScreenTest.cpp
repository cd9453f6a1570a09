#include "TestScreenFixture.h"

#include "charts/ChartModel.h"
#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "datamanager/CKytBDataManager.h"
#include "screens/TTestForm.h"
#include "testengine/CustomProtocol.h"
#include "testengine/Test.h"
#include "widgets/TImageButton.h"
#include "widgets/TNotificationForm.h"
#include "widgets/TPromptForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

enum Kind { Astrand = 0, Ymca = 1, Who = 2, Custom = 3, Pwc = 4, Manual = 5 };

QString Instruction(const CKytTestCtrl &ctrl)
{
    return ctrl.Form()->InstructionsLabel()->text();
}

} // namespace

using TestScreenCtrl = TestScreenFixture;

TEST_F(TestScreenCtrl, EveryEventCodeGivesItsTextWorkloadAndEnd)
{
    struct Case
    {
        int kind;
        int code;
        int value;
        const char *key;     // the instruction afterwards; null: the start instruction stays
        int workload;        // the current workload afterwards; -1: unchanged, -2: not looked at
        int rows;            // rows saved of that kind
    };
    const char *tables[] = {"Torvan551AstrandTests", "Torvan551YMCATests", "Torvan551WHOTests",
                            "Torvan551CustomTests", "Torvan551PWCTests", "Torvan551ManualTests"};
    const Case cases[] = {
        {Manual, 0, 0, nullptr, -1, 0},      {Manual, 1, 77, nullptr, 77, 0},
        {Ymca, 2, 450, "_WorkloadChanged", 450, 0},
        {Manual, 3, 88, nullptr, 88, 0},     {Manual, 4, 1, nullptr, -1, 0},
        {Manual, 7, 0, "_TestSuccesfull", -1, 1},
        {Manual, 8, 0, "_FailedHRHigh", -1, 0}, {Manual, 9, 0, "_FailedHRLow", -1, 0},
        {Manual, 10, 0, "_TestFailed", -1, 0},  {Manual, 11, 0, "_HrNotSteady", -1, 0},
        {Manual, 12, 0, "_FinishAfter2nd", -1, 0}, {Manual, 13, 140, "_CooldownStart", -1, 0},
        {Manual, 14, 0, "_CooldownFinish", -1, 1}, {Manual, 15, 0, "_AstrandControlNo", -1, 0},
        {Manual, 16, 0, nullptr, -1, 0},     {Manual, 17, 0, "_AstrandControlDone", -1, 0},
        {Manual, 18, 0, "_AstrandControlStart", -1, 0}, {Manual, 19, 0, nullptr, -1, 0},
        {Manual, 20, 0, nullptr, -1, 0},     {Manual, 21, 0, nullptr, -1, 0},
        {Manual, 22, 15, "_MinimumWorkload", 15, 0},
        {Astrand, 5, 0, "_FinalHRLimits", -1, 0}, {Who, 5, 0, nullptr, -1, 0},
        {Who, 6, 0, "_UnlockPower", -1, 0},  {Pwc, 7, 0, "_TestSuccesfull", -2, 1},
        {Pwc, 14, 0, "_PWCTargetReached", -2, 1}, // no cool-down: the target heart rate ends it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.code);
        CKytBDataManager::Instance()->AttachDatabase(nullptr);
        SetUp();
        auto ctrl = Make(c.kind, {Status(1, c.code, c.value), Status(2, c.code, c.value)});
        ctrl->StartTest();
        ASSERT_TRUE(ctrl->IsRunning());
        const QString before = Instruction(*ctrl);
        const int startWorkload = ctrl->CurrentWorkload();
        ctrl->OnTick();
        ctrl->OnTick();
        if (c.key) {
            EXPECT_FALSE(T(c.key).isEmpty()) << c.key;
            EXPECT_TRUE(Instruction(*ctrl).startsWith(T(c.key).left(12))) << Instruction(*ctrl).toStdString();
        } else {
            EXPECT_EQ(Instruction(*ctrl), before);
        }
        if (c.workload != -2) { // a PWC test sets its own workload on every tick
            EXPECT_EQ(ctrl->CurrentWorkload(), c.workload < 0 ? startWorkload : c.workload);
        }
        EXPECT_EQ(Rows(tables[c.kind]), c.rows);
        EXPECT_EQ(ctrl->SaveCount(), c.rows);
        EXPECT_EQ(m_asked.contains(T("_AnalyseTest")), c.rows == 1);
        m_asked.clear();
    }
}

TEST_F(TestScreenCtrl, TranslatedFormatsGetTheirValuesAndAnOffGridWorkloadGivesZeroes)
{
    // A workload off the Astrand grid: the range is 0 and 0, never garbage.
    auto astrand = Make(Astrand, {Status(1, 1, 333), Status(2, 5, 0)});
    astrand->StartTest();
    astrand->OnTick();
    astrand->OnTick();
    EXPECT_EQ(Instruction(*astrand), T("_FinalHRLimits").replace(QStringLiteral("%d"), QStringLiteral("0")));

    auto who = Make(Who, {Status(1, 5, 0), Status(2, 6, 0)});
    who->StartTest();
    who->OnTick();
    who->OnTick();
    const QString text = Instruction(*who);
    EXPECT_FALSE(text.contains(QLatin1Char('%'))) << text.toStdString();
    EXPECT_TRUE(who->Form()->SmallPlusImage()->isEnabled());
}

TEST_F(TestScreenCtrl, SevenThenFourteenSavesOnceAndFailuresSaveNothing)
{
    auto ctrl = Make(Manual, {Status(1, 7, 0), Status(1, 14, 0), Status(2, 7, 0)});
    ctrl->StartTest();
    for (int i = 0; i < 6; ++i)
        ctrl->OnTick();
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
    EXPECT_EQ(ctrl->SaveCount(), 1);
    EXPECT_EQ(m_asked.count(T("_AnalyseTest")), 1);
}

TEST_F(TestScreenCtrl, FormatTime)
{
    EXPECT_EQ(CKytTestCtrl::FormatTime(307), QStringLiteral("05:07"));
    EXPECT_EQ(CKytTestCtrl::FormatTime(3609), QStringLiteral("01:00:09"));
    EXPECT_EQ(CKytTestCtrl::FormatTime(0), QStringLiteral("00:00"));
}

TEST_F(TestScreenCtrl, TheTimeAxisScrollsFromThe471stPoint)
{
    m_settings.ManualMode = 1; // keeps the designed 0 to 480 s axis
    std::vector<TestStatus> script;
    for (int s = 1; s <= 480; ++s) {
        script.push_back(Status(s));
        script.push_back(Status(s));
    }
    auto ctrl = Make(Manual, script);
    ctrl->StartTest();
    const ChartAxis &time = ctrl->Form()->Chart().BottomAxis();
    ASSERT_EQ(time.Maximum(), 480);
    for (int s = 1; s <= 470; ++s) {
        ctrl->OnTick();
        ctrl->OnTick();
    }
    EXPECT_EQ(ctrl->Form()->WorkloadSeries().Count(), 470);
    EXPECT_EQ(time.Minimum(), 0);
    ctrl->OnTick();
    ctrl->OnTick();
    EXPECT_EQ(time.Minimum(), 1);
    EXPECT_EQ(time.Maximum(), 481);
    EXPECT_EQ(ctrl->Form()->MaxHRSeries().Points().back().X, 481);
}

TEST_F(TestScreenCtrl, CustomComingWorkloadWholeAndTenSecondsAhead)
{
    // Steps of 5 s: 100, 150, 120 W.
    m_settings.WorkloadDrawMode = 2;
    auto whole = Make(Custom);
    std::vector<std::pair<double, double>> points;
    for (const ChartPoint &p : whole->Form()->FutureWorkloadSeries().Points())
        points.emplace_back(p.X, p.Y);
    const std::vector<std::pair<double, double>> expected = {
        {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {5, 150}, {6, 150}, {7, 150}, {8, 150},
        {9, 150}, {10, 150}, {10, 120}, {11, 120}, {12, 120}, {13, 120}, {14, 120}, {15, 120}};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(whole->Form()->HeadLabel()->text(), m_person.LastName + " " + m_person.FirstName + " - Hills");
    // Names come from the shared file: markup in them is shown, not obeyed.
    EXPECT_EQ(whole->Form()->HeadLabel()->textFormat(), Qt::PlainText);

    m_settings.WorkloadDrawMode = 1;
    auto ahead = Make(Custom);
    for (const ChartPoint &p : ahead->Form()->FutureWorkloadSeries().Points())
        EXPECT_LE(p.X, 10);
    EXPECT_GT(ahead->Form()->FutureWorkloadSeries().Count(), 0);
}

TEST_F(TestScreenCtrl, OxygenProtocolsShowLitresOnAxisLineAndLabel)
{
    m_settings.WorkloadDrawMode = 2;
    m_protocol.Mode = 2; // tenths of a litre
    m_protocol.Steps = {{5, 20}, {5, 30}};
    auto ctrl = Make(Custom, {Status(1, 1, 25), Status(1, 1, 25)});
    const ChartAxis &axis = ctrl->Form()->Chart().RightAxis();
    EXPECT_NEAR(axis.Minimum(), 1.8, 1e-9);
    EXPECT_NEAR(axis.Maximum(), 3.2, 1e-9);
    EXPECT_NEAR(ctrl->Form()->FutureWorkloadSeries().Points().front().Y, 2.0, 1e-9);
    ctrl->StartTest();
    ctrl->OnTick();
    ctrl->OnTick();
    EXPECT_EQ(ctrl->Form()->WorkloadLabel()->text(), QStringLiteral("2.5"));
    EXPECT_NEAR(ctrl->Form()->WorkloadSeries().Points().back().Y, 2.5, 1e-9);
}

TEST_F(TestScreenCtrl, TheReferenceLinesAndTheirLabelsAreInView)
{
    struct Case
    {
        int32_t kind;
        double line;   // the highest reference line
        size_t labels; // labels drawn
    };
    m_settings.MaxHeartRate = 186;
    m_settings.HRLimit = 170;
    const Case cases[] = {{Astrand, 186, 2}, {Who, 186, 2}, {Pwc, 170, 1}};
    for (int resolution : {1, 0}) {
        CKytSettings::Instance().Resolution = resolution;
        for (const Case &c : cases) {
            auto ctrl = Make(c.kind);
            ChartView *view = ctrl->Form()->TestChart();
            const ChartModel &chart = view->Model();
            EXPECT_GT(chart.Range(ChartAxisId::Left).Max, c.line) << c.kind;
            EXPECT_EQ(chart.Range(ChartAxisId::Left).Min, 0) << c.kind;
            const QRectF rect(view->rect());
            const auto marks = ChartRenderer::MarkBoxes(chart, rect);
            ASSERT_EQ(marks.size(), c.labels) << c.kind;
            for (size_t i = 0; i < marks.size(); ++i)
                for (size_t j = i + 1; j < marks.size(); ++j)
                    EXPECT_FALSE(marks[i].Box.intersects(marks[j].Box)) << c.kind << " at " << resolution;
        }
    }
    CKytSettings::Instance().Resolution = 1;
}

TEST_F(TestScreenCtrl, ANegativeWhoWorkloadShowsAsZero)
{
    auto ctrl = Make(Who, {Status(1, 1, -20), Status(1, 0, 0)});
    ctrl->StartTest();
    ctrl->OnTick();
    ctrl->OnTick();
    EXPECT_EQ(ctrl->Form()->WorkloadLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(ctrl->Form()->WorkloadSeries().Points().back().Y, 0);
}

TEST_F(TestScreenCtrl, StopSavesTheSamplesSoFarAndStartAfterwardsRunsAFreshTest)
{
    m_ergometer->Pulse = 120;
    m_answers = {1, 2}; // stop: OK; analysis: Cancel would leave; answer OK instead below
    m_answers = {1, 1};
    auto ctrl = Make(Manual);
    ctrl->StartTest();
    for (int i = 0; i < 20; ++i)
        ctrl->OnTick();
    ctrl->ToggleTest();
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_asked, (QStringList{T("_PromptStopTest"), T("_AnalyseTest")}));
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
    EXPECT_EQ(ctrl->Form()->TestButton()->text(), T("_StartText"));
    EXPECT_TRUE(ctrl->Form()->TimersStopped());

    ctrl->ToggleTest(); // START again
    EXPECT_TRUE(ctrl->IsRunning());
    EXPECT_FALSE(ctrl->Form()->TimersStopped());
    EXPECT_EQ(ctrl->CurrentTest()->GetSamples().size(), 1u);
    for (int i = 0; i < 10; ++i)
        ctrl->OnTick();
    // The old test is not saved again; the new one has its own samples.
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
    EXPECT_EQ(ctrl->CurrentTest()->GetSamples().size(), 6u);
}

TEST_F(TestScreenCtrl, AnEndWhileTheStopQuestionIsOpenWaitsForTheAnswer)
{
    std::unique_ptr<CKytTestCtrl> ctrl;
    auto script = std::vector<TestStatus>{Status(1), Status(1), Status(2, 14, 0)};
    m_useScript = true;
    TestScreenSeams seams = Seams(script);
    QStringList order;
    seams.Ask = [&](const QString &text) {
        order << QStringLiteral("open ") + text;
        if (text == T("_PromptStopTest")) {
            // The ticks go on while the question is open; the end comes now.
            ctrl->OnTick();
            ctrl->OnTick();
            ctrl->OnTick();
        }
        order << QStringLiteral("close ") + text;
        return text == T("_PromptStopTest") ? 2 : 1;
    };
    ctrl = std::make_unique<CKytTestCtrl>(nullptr, &m_person, Manual, m_settings, nullptr, std::move(seams));
    ctrl->StartTest();
    ctrl->ToggleTest(); // STOP, answered Cancel
    EXPECT_EQ(order, (QStringList{"open " + T("_PromptStopTest"), "close " + T("_PromptStopTest"),
                                  "open " + T("_AnalyseTest"), "close " + T("_AnalyseTest")}));
    EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
}

TEST_F(TestScreenCtrl, AnEndWhileTheHomeQuestionIsOpenWaitsForTheAnswer)
{
    struct Case
    {
        int endCode;   // 14 completes the test, 8 fails it
        int homeAnswer;
        int rows;
        bool analysisOffered;
    };
    const Case cases[] = {
        {14, 2, 1, true},  // Home cancelled: the completed test is handled as usual
        {14, 1, 1, false}, // Home confirmed: the completed test is kept, then the menu
        {8, 1, 0, false},  // Home confirmed after a failure: nothing to keep
        {8, 2, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.endCode << " answer " << c.homeAnswer);
        QStringList order;
        auto ctrl = MakeAsking(Manual, {Status(1), Status(1), Status(2, c.endCode, 0)},
                               [&](CKytTestCtrl &screen, const QString &text) {
                                   order << QStringLiteral("open ") + text;
                                   if (text == T("_GotoHome")) {
                                       for (int i = 0; i < 3; ++i)
                                           screen.OnTick();
                                   }
                                   order << QStringLiteral("close ") + text;
                                   return text == T("_GotoHome") ? c.homeAnswer : 2;
                               });
        ctrl->StartTest();
        ctrl->GoHome();
        // Never a question inside the open one.
        ASSERT_GE(order.size(), 2);
        EXPECT_EQ(order.mid(0, 2), (QStringList{"open " + T("_GotoHome"), "close " + T("_GotoHome")}));
        EXPECT_EQ(order.contains("open " + T("_AnalyseTest")), c.analysisOffered);
        EXPECT_EQ(Rows("Torvan551ManualTests"), c.rows);
        ctrl.reset();
    }
}

// An end that comes while STOP's question is open keeps its place: a failure that came first
// is a failure (STOP then saves nothing), a completed test is saved once.
TEST_F(TestScreenCtrl, AnEndWhileTheStopQuestionIsOpenIsHandledFirst)
{
    struct Case
    {
        int endCode; // 14 completes the test, 8 fails it (heart rate over its limit)
        int stopAnswer;
        int rows;
        bool analysisOffered;
        bool running;
    };
    const Case cases[] = {
        {8, 1, 0, false, false},
        {8, 2, 0, false, true}, // the failed test waits for its STOP, as with no question open
        {14, 1, 1, true, false},
        {14, 2, 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.endCode << " answer " << c.stopAnswer);
        QStringList asked;
        auto ctrl = MakeAsking(Pwc, {Status(119), Status(119), Status(120, c.endCode, 0)},
                               [&](CKytTestCtrl &screen, const QString &text) {
                                   asked << text;
                                   if (text != T("_PromptStopTest"))
                                       return 1;
                                   if (asked.count(text) > 1)
                                       return 1; // a later STOP, confirmed
                                   for (int i = 0; i < 3; ++i)
                                       screen.OnTick();
                                   return c.stopAnswer;
                               });
        ctrl->StartTest();
        ctrl->ToggleTest(); // STOP
        EXPECT_EQ(asked.count(T("_AnalyseTest")), c.analysisOffered ? 1 : 0);
        EXPECT_EQ(Rows("Torvan551PWCTests"), c.rows);
        EXPECT_EQ(ctrl->SaveCount(), c.rows);
        EXPECT_EQ(ctrl->IsRunning(), c.running);
        EXPECT_EQ(ctrl->Outcome() != nullptr, c.rows == 1);
        if (c.running) {
            ctrl->ToggleTest(); // the STOP that ends it, with no question open any more
            EXPECT_FALSE(ctrl->IsRunning());
            EXPECT_EQ(Rows("Torvan551PWCTests"), c.rows);
            EXPECT_EQ(asked.count(T("_AnalyseTest")), c.analysisOffered ? 1 : 0);
        }
        ctrl.reset();
    }
}

// STOP keeps a test once its ergometer answered in one of its seconds, second 0 included;
// before the first tick nothing was read, so nothing is kept or analysed, and the page is
// ready for START. A START after a kept test begins with nothing of it.
TEST_F(TestScreenCtrl, AStopKeepsATestOnlyOnceItsErgometerAnsweredInOneOfItsSeconds)
{
    struct Case
    {
        const char *name;
        int ticks;       // half-second ticks before STOP
        int rows;
        size_t samples;
    };
    const Case cases[] = {
        {"before the first tick", 0, 0, 0},
        {"in second 0", 1, 1, 1},
        {"in second 1", 2, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_asked.clear();
        m_ergometer->Pulse = 120;
        m_answers = {1, 1}; // stop, analysis
        auto ctrl = Make(Manual);
        ctrl->StartTest();
        for (int i = 0; i < c.ticks; ++i)
            ctrl->OnTick();
        ctrl->ToggleTest();
        EXPECT_FALSE(ctrl->IsRunning());
        EXPECT_EQ(Rows("Torvan551ManualTests"), c.rows);
        EXPECT_EQ(m_asked.contains(T("_AnalyseTest")), c.rows == 1);
        EXPECT_EQ(ctrl->Outcome() != nullptr, c.rows == 1);
        EXPECT_TRUE(m_notices.isEmpty()) << "the ergometer answers: nothing to tell";
        EXPECT_EQ(ctrl->Form()->TestButton()->text(), T("_StartText"));
        if (c.rows == 0) {
            EXPECT_FALSE(ctrl->Form()->TimersStopped()) << "the one-second probe runs on";
        } else {
            EXPECT_EQ(ctrl->Samples().size(), c.samples);
            // START again and STOP before its first tick: the kept test's last status is
            // not this one's, and nothing more is stored.
            m_asked.clear();
            m_answers = {1};
            ctrl->ToggleTest();
            ASSERT_TRUE(ctrl->IsRunning());
            ctrl->ToggleTest();
            EXPECT_EQ(Rows("Torvan551ManualTests"), 1);
            EXPECT_EQ(m_asked, QStringList{T("_PromptStopTest")});
        }

        m_asked.clear();
        m_answers = {1, 1};
        ctrl->ToggleTest(); // START runs a test that is kept
        ASSERT_TRUE(ctrl->IsRunning());
        for (int i = 0; i < 6; ++i)
            ctrl->OnTick();
        ctrl->ToggleTest();
        EXPECT_EQ(Rows("Torvan551ManualTests"), c.rows + 1);
        EXPECT_EQ(m_asked, (QStringList{T("_PromptStopTest"), T("_AnalyseTest")}));
        ctrl.reset();
    }
}

TEST_F(TestScreenCtrl, CancelAtTheAnalysisQuestionOfAOneSecondFirstStepProtocol)
{
    // Such a protocol shows its values after the tick's events; Cancel deletes the test in
    // those events, so nothing of it may be read afterwards (the address sanitizer sees it).
    m_protocol.Steps = {{1, 100}, {5, 150}};
    m_answers = {2};
    auto ctrl = Make(Custom, {Status(1), Status(1), Status(2, 7, 0), Status(2, 7, 0)});
    ctrl->StartTest();
    for (int i = 0; i < 4; ++i)
        ctrl->OnTick();
    EXPECT_EQ(m_asked, QStringList{T("_AnalyseTest")});
    EXPECT_EQ(ctrl->CurrentTest(), nullptr);
    EXPECT_EQ(Rows("Torvan551CustomTests"), 1);
}

TEST_F(TestScreenCtrl, AFailedSaveSaysSoAndStillOffersTheAnalysis)
{
    CKytBDataManager::Instance()->AttachDatabase(nullptr);
    auto ctrl = Make(Manual, {Status(1, 7, 0)});
    ctrl->StartTest();
    ctrl->OnTick();
    EXPECT_EQ(m_notices, QStringList{T("_SaveFailed")});
    EXPECT_TRUE(m_asked.contains(T("_AnalyseTest")));
    ASSERT_NE(ctrl->Outcome(), nullptr);
    EXPECT_FALSE(ctrl->Outcome()->Saved());
    EXPECT_EQ(ctrl->Outcome()->Kind(), Manual);
}

TEST_F(TestScreenCtrl, TheOutcomeCarriesTheSavedRecordPersonAndSamples)
{
    m_ergometer->Pulse = 120;
    m_answers = {1, 1};
    auto ctrl = Make(Manual);
    EXPECT_EQ(ctrl->Outcome(), nullptr);
    ctrl->StartTest();
    for (int i = 0; i < 8; ++i)
        ctrl->OnTick();
    ctrl->ToggleTest();
    const TestOutcome *outcome = ctrl->Outcome();
    ASSERT_NE(outcome, nullptr);
    EXPECT_TRUE(outcome->Saved());
    EXPECT_EQ(outcome->Person(), &m_person);
    EXPECT_EQ(outcome->Samples().size(), 5u);
    EXPECT_EQ(outcome->Record().GetData().size(), 5u);
    EXPECT_EQ(outcome->Record().GetMiscFlag(), 1);
}

TEST_F(TestScreenCtrl, HomeMidTestPutsFiftyWattsOnAndFreesTheDevice)
{
    m_ergometer->Pulse = 120;
    auto ctrl = Make(Manual);
    ctrl->StartTest();
    ctrl->OnTick();
    ctrl->OnTick();
    ASSERT_EQ(m_ergometer->LiveBikes, 1);
    ctrl->GoHome(); // OK
    EXPECT_EQ(m_asked, QStringList{T("_GotoHome")});
    EXPECT_EQ(m_ergometer->LiveBikes, 0);
    EXPECT_EQ(m_ergometer->Sent("power").back().second, 50);
    EXPECT_EQ(ctrl->CurrentTest(), nullptr);
    EXPECT_FALSE(ctrl->Form()->isVisible());
    EXPECT_EQ(Rows("Torvan551ManualTests"), 0);
    // Ticks that were already due find nothing to do.
    ctrl->OnTick();
    ctrl->OnSecondTick();
}

TEST_F(TestScreenCtrl, BackWorksOnlyWhileNoTestRuns)
{
    auto ctrl = Make(Manual);
    ctrl->ToggleTest(); // START: the back picture goes while the test runs
    ASSERT_TRUE(ctrl->IsRunning());
    EXPECT_FALSE(ctrl->Form()->BackImage()->isVisibleTo(ctrl->Form()));
    ctrl->Back();
    EXPECT_NE(ctrl->CurrentTest(), nullptr);
    m_answers = {1, 1};
    ctrl->ToggleTest(); // STOP
    EXPECT_TRUE(ctrl->Form()->BackImage()->isVisibleTo(ctrl->Form()));
    ctrl->Back();
    EXPECT_EQ(ctrl->CurrentTest(), nullptr);
}

TEST_F(TestScreenCtrl, TheHeartRatePresetComesOncePerScreen)
{
    m_settings.ManualMode = 4;
    m_ergometer->Pulse = 131;
    for (int screen = 0; screen < 2; ++screen) {
        auto ctrl = Make(Manual);
        EXPECT_EQ(ctrl->Form()->SmallStep(), 1u);
        ctrl->OnSecondTick();
        EXPECT_EQ(ctrl->Form()->Workload(), 131u) << "screen " << screen;
        m_ergometer->Pulse = 140;
        ctrl->OnSecondTick();
        EXPECT_EQ(ctrl->Form()->Workload(), 131u);
        m_ergometer->Pulse = 131;
    }
}

TEST_F(TestScreenCtrl, AstrandAutomaticLevelTwoStartsAt600)
{
    m_settings.AstrandAutomatic = true;
    m_settings.AstrandFitnessLevel = 2;
    auto ctrl = Make(Astrand);
    EXPECT_EQ(ctrl->Form()->WorkloadMinimum(), 600u);
    ctrl->StartTest();
    EXPECT_EQ(ctrl->CurrentWorkload(), 600);
    EXPECT_EQ(Instruction(*ctrl), T("_AstrandAutoStartInfo"));
}

// Pictures of a running test for a person to look at; only when TORVAN_SHOTS_DIR names a folder.
TEST_F(TestScreenCtrl, ScreenshotsOfARunningTest)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    struct Size
    {
        int resolution;
        QSize size;
    };
    for (const Size &s : {Size{1, QSize(1280, 800)}, Size{0, QSize(1024, 768)}}) {
        CKytSettings::Instance().Resolution = s.resolution;
        m_window.resize(s.size);
        m_settings.ManualMode = 0;
        m_person.LastName = QStringLiteral("Lindqvist");
        m_person.FirstName = QStringLiteral("Maria");
        std::vector<TestStatus> script;
        for (int sec = 1; sec <= 200; ++sec) {
            TestStatus st = Status(sec, 0, 0, 95 + sec / 5);
            st.Data.PedalRate = 58 + sec % 5;
            script.push_back(st);
            script.push_back(st);
        }
        auto ctrl = Make(Manual, script);
        ctrl->Form()->SetWorkload(100);
        m_window.show();
        ctrl->Show();
        ctrl->StartTest();
        for (int i = 0; i < 2 * 185; ++i) {
            if (i == 200)
                ctrl->Form()->SetWorkload(150);
            ctrl->OnTick();
        }
        ctrl->Form()->SetInstruction(T("_HrNotSteady"));
        // The page fades in first.
        QElapsedTimer fade;
        fade.start();
        while (fade.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QString file = QStringLiteral("%1/test-running-%2x%3.png").arg(dir).arg(s.size.width()).arg(s.size.height());
        EXPECT_TRUE(m_window.grab().save(file));
        m_window.hide();
    }
    CKytSettings::Instance().Resolution = 1;
}

// An Astrand test whose heart rate climbs to 168 under a maximum of 186, a PWC 170 test
// reaching its target, and an oxygen protocol ending in a cool-down at 0 W.
TEST_F(TestScreenCtrl, ScreenshotsOfTheAxesAndReferenceLines)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    m_settings.MaxHeartRate = 186;
    m_settings.HRLimit = 170;
    m_settings.WorkloadDrawMode = 2;
    m_protocol.Mode = 2;
    m_protocol.Steps = {{60, 10}, {60, 16}, {60, 22}};
    for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
        CKytSettings::Instance().Resolution = size.width() == 1280 ? 1 : 0;
        m_window.resize(size);
        for (int32_t kind : {int32_t(Astrand), int32_t(Pwc), int32_t(Custom)}) {
            std::vector<TestStatus> script;
            for (int sec = 1; sec <= 240; ++sec) {
                const int hr = kind == Pwc ? 95 + sec * 80 / 240 : 110 + int(58 * (1 - std::exp(-sec / 80.0)));
                TestStatus st = Status(sec, 0, 0, hr);
                if (kind == Custom && sec % 60 == 1) // the steps, then the cool-down at 0 W
                    st = Status(sec, 1, sec > 180 ? 0 : 10 + 6 * (sec / 60), hr);
                script.push_back(st);
                script.push_back(st);
            }
            auto ctrl = Make(kind, script);
            m_window.show();
            ctrl->Show();
            ctrl->StartTest();
            for (int i = 0; i < 2 * 240; ++i)
                ctrl->OnTick();
            QElapsedTimer fade;
            fade.start();
            while (fade.elapsed() < 1200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const QString file = QStringLiteral("%1/test-axes-kind%2-%3x%4.png")
                                     .arg(dir)
                                     .arg(kind)
                                     .arg(size.width())
                                     .arg(size.height());
            EXPECT_TRUE(m_window.grab().save(file));
            m_window.hide();
        }
    }
    CKytSettings::Instance().Resolution = 1;
}

TEST_F(TestScreenCtrl, AnInvalidProtocolLeavesNoPageBehind)
{
    m_protocol.Steps = {{0, 100}}; // a step of 0 s
    EXPECT_THROW(Make(Custom), CustomProtocol::EInvalidProtocol);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window.findChild<TTestForm *>(), nullptr);
}

TEST_F(TestScreenCtrl, TenSecondsAheadTheComingWorkloadGrowsWithEveryTick)
{
    m_settings.WorkloadDrawMode = 1;
    m_ergometer->Pulse = 110;
    auto ctrl = Make(Custom);
    ChartSeries &future = ctrl->Form()->FutureWorkloadSeries();
    ctrl->StartTest();
    ASSERT_TRUE(ctrl->IsRunning());
    const int before = future.Count();
    std::vector<double> added;
    for (int i = 0; i < 6; ++i) {
        ctrl->OnTick();
        const int second = ctrl->LastStatus().Data.Second;
        ASSERT_EQ(future.Count(), before + i + 1);
        added.push_back(future.Points().back().X - second);
    }
    // Ten seconds ahead on the first tick of a second, eleven on the second one (the shown
    // second is one less where a step's event came).
    EXPECT_EQ(std::vector<double>(added.begin() + 3, added.end()), (std::vector<double>{10, 11, 10}));
    for (double ahead : added) {
        EXPECT_GE(ahead, 10);
        EXPECT_LE(ahead, 12);
    }
}

namespace {

QString NoAnswerText()
{
    return TextCtrl::Instance().GetText(QStringLiteral("TorvanControls"), QStringLiteral("_NoAnswer"));
}

// The analysis question after a silent end says why the test ended.
QString NoAnswerQuestion()
{
    return NoAnswerText() + QLatin1Char(' ')
           + TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_AnalyseTest"));
}

} // namespace

// One second of the fake ergometer's time and the two ticks of that protocol second; the
// ergometer answers in it or not.
class SilentErgometer : public TestScreenFixture
{
protected:
    void Second(CKytTestCtrl &ctrl, bool answers)
    {
        m_answerClock->Advance(std::chrono::seconds(1));
        if (answers)
            m_ergometer->LastAnswer = m_answerClock->Now();
        ctrl.OnTick();
        ctrl.OnTick();
    }
    void Seconds(CKytTestCtrl &ctrl, int count, bool answers)
    {
        for (int i = 0; i < count; ++i)
            Second(ctrl, answers);
    }
    std::vector<TestParams::TestData> StoredSamples(const char *table) const
    {
        const int bytes = std::stoi(Scalar(std::string("SELECT length(Data) FROM ") + table));
        return std::vector<TestParams::TestData>(size_t(bytes) / sizeof(TestParams::TestData));
    }

    void SetUp() override
    {
        TestScreenFixture::SetUp();
        m_ergometer->Pulse = 128;
        m_ergometer->Rpm = 60;
        m_ergometer->LastAnswer = m_answerClock->Now();
    }
};

TEST_F(SilentErgometer, FiveSecondsWithoutAnAnswerEndTheTestAtItsLastAnsweredSecond)
{
    m_answers = {1}; // the analysis: OK (no main controller: the page stays)
    auto ctrl = Make(Astrand);
    ctrl->StartTest();
    Seconds(*ctrl, 10, true);
    // A gap of four seconds changes nothing: the held readings are kept as measured.
    Seconds(*ctrl, 4, false);
    Seconds(*ctrl, 11, true); // the last answer in second 25
    Seconds(*ctrl, 4, false);
    EXPECT_TRUE(ctrl->IsRunning());
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_EQ(ctrl->CurrentTest()->GetSamples().size(), 30u);

    m_answerClock->Advance(std::chrono::seconds(1));
    ctrl->OnTick();
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_TRUE(ctrl->Form()->TimersStopped());
    EXPECT_EQ(Instruction(*ctrl), NoAnswerText());
    EXPECT_EQ(ctrl->Form()->TestButton()->text(), T("_StartText"));
    // Saved as a stop at second 25 is saved, and the analysis is offered with the reason.
    EXPECT_EQ(m_asked, QStringList{NoAnswerQuestion()});
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_EQ(Rows("Torvan551AstrandTests"), 1);
    EXPECT_EQ(StoredSamples("Torvan551AstrandTests").size(), 26u) << "seconds 0 to 25";
    EXPECT_EQ(Scalar("SELECT AcceptedHr FROM Torvan551AstrandTests"), "0");
    ASSERT_NE(ctrl->Outcome(), nullptr);
    EXPECT_EQ(ctrl->Outcome()->Samples().back().Second, 25);
    EXPECT_EQ(ctrl->WorkloadList().size(), 25u);
    // The page shows what was kept.
    EXPECT_EQ(ctrl->Form()->TimeLabel()->text(), "00:25");
    EXPECT_EQ(ctrl->Form()->HRSeries().Points().back().X, 25);
}

TEST_F(SilentErgometer, ASteadyHeartRateTakenFromHeldReadingsIsNotStored)
{
    // The measuring part ends at 6:00 on a steady 128; the ergometer last answered at 5:57.
    struct Case
    {
        const char *name;
        int answered;   // seconds answered after 5:57
        int silent;     // then seconds without an answer, before STOP (if still running)
        const char *acceptedHr;
        size_t samples;
        QString analysisQuestion;
    };
    const Case cases[] = {
        {"answering", 6, 0, "128", 364, T("_AnalyseTest")},
        {"ended by the silence", 0, 6, "0", 358, NoAnswerQuestion()},
        {"stopped 4 s into the silence", 0, 4, "0", 358, NoAnswerQuestion()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_asked.clear();
        m_settings.Cooldown = true;
        m_answers = {1, 1}; // stop, analysis
        auto ctrl = Make(Astrand);
        ctrl->StartTest();
        Seconds(*ctrl, 357 + c.answered, true);
        Seconds(*ctrl, c.silent, false);
        if (ctrl->IsRunning())
            ctrl->ToggleTest(); // STOP in the cool-down
        ASSERT_EQ(Rows("Torvan551AstrandTests"), 1);
        EXPECT_EQ(Scalar("SELECT AcceptedHr FROM Torvan551AstrandTests"), c.acceptedHr);
        EXPECT_EQ(StoredSamples("Torvan551AstrandTests").size(), c.samples);
        EXPECT_EQ(m_asked.last(), c.analysisQuestion);
    }
}

// A test run after a kept one starts with nothing of it: its steady heart rate is its own.
TEST_F(SilentErgometer, ATestAfterAKeptOneStoresNoResultOfIt)
{
    m_settings.Cooldown = true;
    m_answers = {1, 1, 1, 1}; // stop, analysis, twice
    auto ctrl = Make(Astrand);
    ctrl->StartTest();
    Seconds(*ctrl, 363, true); // the steady rate taken at 6:00
    ctrl->ToggleTest();
    ctrl->ToggleTest(); // START again
    ASSERT_TRUE(ctrl->IsRunning());
    Seconds(*ctrl, 30, true);
    ctrl->ToggleTest();
    EXPECT_EQ(Rows("Torvan551AstrandTests"), 2);
    EXPECT_EQ(Scalar("SELECT group_concat(AcceptedHr) FROM (SELECT AcceptedHr FROM Torvan551AstrandTests ORDER BY ID)"),
              "128,0");
}

// STOP once the ergometer has not answered for 2 s: its line is gone, and the seconds after
// its last answer hold readings it never gave; they are not kept. A missed reply or two is
// no reason to drop a second.
TEST_F(SilentErgometer, AStopOnASilentLineKeepsTheTestUpToItsLastAnswer)
{
    struct Case
    {
        int silent;      // seconds without an answer before STOP
        size_t samples;
        bool noAnswer;   // the analysis question says the ergometer does not answer
        const char *time;
    };
    for (const Case &c : {Case{0, 9, false, "00:08"}, Case{1, 10, false, "00:09"}, Case{2, 9, true, "00:08"},
                          Case{4, 9, true, "00:08"}}) {
        SCOPED_TRACE(c.silent);
        TearDown();
        SetUp();
        m_asked.clear();
        m_answers = {1, 1}; // stop, analysis
        auto ctrl = Make(Manual);
        ctrl->StartTest();
        Seconds(*ctrl, 8, true);
        Seconds(*ctrl, c.silent, false);
        ctrl->ToggleTest();
        EXPECT_FALSE(ctrl->IsRunning());
        EXPECT_EQ(StoredSamples("Torvan551ManualTests").size(), c.samples);
        EXPECT_EQ(m_asked.last(), c.noAnswer ? NoAnswerQuestion() : T("_AnalyseTest"));
        EXPECT_EQ(ctrl->Form()->TimeLabel()->text(), c.time);
    }
}

// A protocol of 15 s with no cool-down ends in its second 15, while the ergometer has not
// answered since second 12: the end waits for it.
TEST_F(SilentErgometer, AnEndReachedOnHeldReadingsWaitsForTheNextAnswer)
{
    const bool cooldown = CKytSettings::Instance().Cooldown;
    CKytSettings::Instance().Cooldown = false;
    struct Case
    {
        bool answersAgain;
        size_t samples;
        QString instruction;
        QString question;
    };
    for (const Case &c : {Case{true, 16, T("_TestSuccesfull"), T("_AnalyseTest")},
                          Case{false, 13, NoAnswerText(), NoAnswerQuestion()}}) {
        SCOPED_TRACE(c.answersAgain ? "answers again" : "stays silent");
        TearDown();
        SetUp();
        m_asked.clear();
        m_answers = {1};
        auto ctrl = Make(Custom);
        ctrl->StartTest();
        Seconds(*ctrl, 12, true);
        Seconds(*ctrl, 3, false);
        Second(*ctrl, false); // 4 s of silence: nothing yet
        EXPECT_EQ(Rows("Torvan551CustomTests"), 0);
        EXPECT_TRUE(m_asked.isEmpty());
        Second(*ctrl, c.answersAgain);
        EXPECT_EQ(Instruction(*ctrl), c.instruction);
        EXPECT_EQ(Rows("Torvan551CustomTests"), 1);
        EXPECT_EQ(StoredSamples("Torvan551CustomTests").size(), c.samples);
        EXPECT_EQ(m_asked, QStringList{c.question});
    }
    CKytSettings::Instance().Cooldown = cooldown;
}

TEST_F(SilentErgometer, GoneWhileTheStopQuestionIsOpenStopsAtTheLastAnswer)
{
    std::unique_ptr<CKytTestCtrl> ctrl;
    TestScreenSeams seams = Seams({});
    seams.Ask = [&](const QString &text) {
        m_asked << text;
        // The question stays open over the rest of the silence; its ticks go on.
        if (text == T("_PromptStopTest"))
            Seconds(*ctrl, 3, false);
        return 1;
    };
    ctrl = std::make_unique<CKytTestCtrl>(nullptr, &m_person, Manual, m_settings, nullptr, std::move(seams));
    ctrl->StartTest();
    Seconds(*ctrl, 8, true);
    Seconds(*ctrl, 3, false);
    ctrl->ToggleTest();
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_asked, (QStringList{T("_PromptStopTest"), NoAnswerQuestion()}));
    EXPECT_EQ(StoredSamples("Torvan551ManualTests").size(), 9u) << "seconds 0 to 8";
}

namespace {

void SettleFor(int ms)
{
    QElapsedTimer fade;
    fade.start();
    while (fade.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The page once its fades are over, with the dialog that `show` opens drawn over its centre
// as the application shows it; saved to `path` for a person to look at.
bool SavePageWithDialog(QWidget &window, QWidget &dialog, const std::function<void()> &show, const QString &path)
{
    SettleFor(1500);
    QImage page = window.grab().toImage();
    show();
    SettleFor(800);
    const QImage shown = dialog.grab().toImage();
    QPainter(&page).drawImage((page.width() - shown.width()) / 2, (page.height() - shown.height()) / 2, shown);
    return page.save(path);
}

} // namespace

// One second of the page before START: the ergometer's time passes, the probe runs.
class SilentBeforeStart : public SilentErgometer
{
protected:
    void Idle(CKytTestCtrl &ctrl, int seconds, bool answers)
    {
        for (int i = 0; i < seconds; ++i) {
            m_answerClock->Advance(std::chrono::seconds(1));
            if (answers)
                m_ergometer->LastAnswer = m_answerClock->Now();
            ctrl.OnSecondTick();
        }
    }
    void Unplug() { m_ergometer->Unplugged = true; }
    void PlugIn()
    {
        m_ergometer->Unplugged = false;
        m_ergometer->LastAnswer = m_answerClock->Now();
    }
    std::string Labels(const CKytTestCtrl &ctrl) const
    {
        return (ctrl.Form()->HeartRateLabel()->text() + "/" + ctrl.Form()->RpmLabel()->text()).toStdString();
    }
    // START on an answering ergometer, its seconds, then STOP and the analysis, both OK.
    void RunAnsweredTest(CKytTestCtrl &ctrl, int seconds)
    {
        m_answers = {1, 1};
        ctrl.ToggleTest();
        ASSERT_TRUE(ctrl.IsRunning());
        Seconds(ctrl, seconds, true);
        ctrl.ToggleTest();
    }
};

TEST_F(SilentBeforeStart, AKeptErgometerThatFallsSilentIsNotConnectedAndStartStoresNothing)
{
    auto ctrl = Make(Astrand);
    Idle(*ctrl, 2, true);
    EXPECT_EQ(Labels(*ctrl), "128/60");

    Unplug();
    Idle(*ctrl, 4, false);
    EXPECT_EQ(Labels(*ctrl), "128/60") << "a gap shorter than the limit holds the readings";
    Idle(*ctrl, 4, false);
    EXPECT_EQ(Labels(*ctrl), "0/0");

    const size_t sent = m_ergometer->Commands.size();
    ctrl->ToggleTest(); // START, 8 s into the silence
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_notices, QStringList{T("_ErrorConnecting")});
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(m_ergometer->Commands.size(), sent) << "nothing is sent";
    EXPECT_EQ(ctrl->Form()->TestButton()->text(), T("_StartText"));
    Idle(*ctrl, 3, false);
    EXPECT_EQ(Rows("Torvan551AstrandTests"), 0);

    // It answers again: the probe finds it, and START runs the test.
    PlugIn();
    Idle(*ctrl, 2, true);
    EXPECT_EQ(Labels(*ctrl), "128/60");
    RunAnsweredTest(*ctrl, 10);
    EXPECT_EQ(Rows("Torvan551AstrandTests"), 1);
    EXPECT_EQ(StoredSamples("Torvan551AstrandTests").size(), 11u);
    EXPECT_EQ(m_notices, QStringList{T("_ErrorConnecting")});
}

// START came before the silence had lasted the limit, so the kept device started the test;
// its first ticks find it gone with no second measured. Nothing is kept, and the page is
// left as a refused START leaves it: no readings, the probe running, the stepper as it was.
TEST_F(SilentBeforeStart, ATestThatNeverHeardItsErgometerStoresNothingAndLeavesThePageIdle)
{
    auto ctrl = Make(Who);
    ctrl->Form()->SetWorkload(85);
    Idle(*ctrl, 2, true);
    Unplug();
    Idle(*ctrl, 3, false);
    ctrl->ToggleTest();
    ASSERT_TRUE(ctrl->IsRunning());
    Seconds(*ctrl, 3, false);
    EXPECT_FALSE(ctrl->IsRunning());
    EXPECT_EQ(m_notices, QStringList{T("_ErrorConnecting")});
    EXPECT_TRUE(m_asked.isEmpty()) << "no analysis of nothing";
    EXPECT_EQ(ctrl->Outcome(), nullptr);
    EXPECT_EQ(Rows("Torvan551WHOTests"), 0);
    EXPECT_EQ(ctrl->Form()->HRSeries().Count(), 0);
    EXPECT_EQ(ctrl->Form()->TimeLabel()->text(), "00:00");
    EXPECT_EQ(Labels(*ctrl), "0/0");
    EXPECT_EQ(Instruction(*ctrl), T("_WHOStartInfo"));
    EXPECT_EQ(ctrl->Form()->Workload(), 85u);
    EXPECT_EQ(ctrl->Form()->TestButton()->text(), T("_StartText"));
    EXPECT_FALSE(ctrl->Form()->TimersStopped()) << "the one-second probe runs on";
    Idle(*ctrl, 15, false);
    EXPECT_EQ(Labels(*ctrl), "0/0");

    // Switched on again at other readings: shown at the next probe.
    m_ergometer->Pulse = 95;
    m_ergometer->Rpm = 72;
    PlugIn();
    Idle(*ctrl, 1, true);
    EXPECT_EQ(Labels(*ctrl), "95/72");
    RunAnsweredTest(*ctrl, 5);
    EXPECT_EQ(Rows("Torvan551WHOTests"), 1);
    EXPECT_EQ(StoredSamples("Torvan551WHOTests").size(), 6u);
}

// The same START, stopped by the supervisor 3 s into the silence, before the limit ends it:
// the seconds on the clock ran on held readings, so nothing is kept.
TEST_F(SilentBeforeStart, AStopBeforeTheErgometerAnsweredStoresNothingAndLeavesThePageIdle)
{
    const std::pair<int, const char *> kinds[] = {
        {Manual, "Torvan551ManualTests"}, {Who, "Torvan551WHOTests"}, {Pwc, "Torvan551PWCTests"}};
    for (const auto &[kind, table] : kinds) {
        SCOPED_TRACE(table);
        TearDown();
        SetUp();
        m_asked.clear();
        m_notices.clear();
        auto ctrl = Make(kind);
        Idle(*ctrl, 2, true);
        Unplug();
        Idle(*ctrl, 1, false);
        ctrl->ToggleTest(); // START 1 s into the silence
        ASSERT_TRUE(ctrl->IsRunning());
        Seconds(*ctrl, 2, false);
        EXPECT_EQ(ctrl->Form()->TimeLabel()->text(), "00:02");
        m_answers = {1};
        ctrl->ToggleTest(); // STOP, confirmed 3 s into the silence
        EXPECT_FALSE(ctrl->IsRunning());
        EXPECT_EQ(m_asked, QStringList{T("_PromptStopTest")}) << "no analysis of nothing";
        EXPECT_EQ(m_notices, QStringList{T("_ErrorConnecting")});
        EXPECT_EQ(Rows(table), 0);
        EXPECT_EQ(ctrl->Outcome(), nullptr);
        EXPECT_EQ(Labels(*ctrl), "0/0");
        EXPECT_EQ(ctrl->Form()->TimeLabel()->text(), "00:00");
        EXPECT_FALSE(ctrl->Form()->TimersStopped());

        m_ergometer->Pulse = 95;
        PlugIn();
        Idle(*ctrl, 1, true);
        EXPECT_EQ(Labels(*ctrl), "95/60");
        m_asked.clear();
        RunAnsweredTest(*ctrl, 4);
        EXPECT_EQ(Rows(table), 1);
        EXPECT_EQ(m_asked, (QStringList{T("_PromptStopTest"), T("_AnalyseTest")}));
        ctrl.reset();
    }
}

// Pictures of the page after START on an ergometer gone silent before it, with the notice:
// START refused 6 s into the silence, and START 2 s into it with the test that then ends
// keeping nothing. For a person to look at; only when TORVAN_SHOTS_DIR names a folder.
TEST_F(SilentBeforeStart, ScreenshotsOfTheRefusedStart)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    for (const auto &[resolution, size] : {std::pair{1, QSize(1280, 800)}, std::pair{0, QSize(1024, 768)}}) {
        for (const auto &[silence, name] : {std::pair{6, "test-not-started"}, std::pair{2, "test-nothing-kept"}}) {
            CKytSettings::Instance().Resolution = resolution;
            m_window.resize(size);
            m_ergometer->Unplugged = false;
            m_ergometer->LastAnswer = m_answerClock->Now();
            m_notices.clear();
            auto ctrl = Make(Manual);
            m_window.show();
            ctrl->Show();
            Idle(*ctrl, 1, true);
            Unplug();
            Idle(*ctrl, silence, false);
            ctrl->ToggleTest();
            if (ctrl->IsRunning())
                Seconds(*ctrl, 5 - silence, false);
            ASSERT_FALSE(ctrl->IsRunning());
            ASSERT_EQ(m_notices.size(), 1);
            TNotificationForm notice(nullptr);
            const QString file =
                QStringLiteral("%1-%2x%3.png").arg(QLatin1String(name)).arg(size.width()).arg(size.height());
            EXPECT_TRUE(SavePageWithDialog(m_window, notice, [&] { notice.ShowNotification(m_notices.front()); },
                                           dir + QLatin1Char('/') + file));
            // The ergometer back at other readings, shown on the idle page.
            m_ergometer->Pulse = 95;
            m_ergometer->Rpm = 72;
            PlugIn();
            Idle(*ctrl, 1, true);
            SettleFor(300);
            EXPECT_TRUE(m_window.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("-back-")
                                             + QString::number(size.width()) + QLatin1Char('x')
                                             + QString::number(size.height()) + QStringLiteral(".png")));
            m_ergometer->Pulse = 128;
            m_ergometer->Rpm = 60;
            m_window.hide();
        }
    }
    CKytSettings::Instance().Resolution = 1;
}

// Pictures of the page and the notice after the ergometer stopped answering, for a person
// to look at; only when TORVAN_SHOTS_DIR names a folder.
TEST_F(SilentErgometer, ScreenshotsOfTheEnd)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    for (const auto &[resolution, size] : {std::pair{1, QSize(1280, 800)}, std::pair{0, QSize(1024, 768)}}) {
        CKytSettings::Instance().Resolution = resolution;
        m_window.resize(size);
        m_person.LastName = QStringLiteral("Lindqvist");
        m_person.FirstName = QStringLiteral("Maria");
        QString question;
        TestScreenSeams seams = Seams({});
        seams.Ask = [&](const QString &text) {
            question = text;
            return 1;
        };
        auto ctrl = std::make_unique<CKytTestCtrl>(nullptr, &m_person, Astrand, m_settings, nullptr, std::move(seams));
        m_window.show();
        ctrl->Show();
        ctrl->StartTest();
        for (int s = 1; s <= 25; ++s) {
            m_ergometer->Pulse = 95 + s;
            Second(*ctrl, true);
        }
        Seconds(*ctrl, 6, false);
        ASSERT_FALSE(ctrl->IsRunning());
        TPromptForm prompt(nullptr, 2);
        const QString name = QStringLiteral("test-no-answer-%1x%2.png").arg(size.width()).arg(size.height());
        EXPECT_TRUE(
            SavePageWithDialog(m_window, prompt, [&] { prompt.ShowPrompt(question); }, dir + QLatin1Char('/') + name));
        m_window.hide();
    }
    CKytSettings::Instance().Resolution = 1;
}

// The third stage's heart rate is taken at its end, second 540; a YMCA test marked as
// having passed it without that rate was evaluated through (third workload, 0 bpm).
TEST_F(SilentErgometer, YmcaPassesItsThirdStageOnlyWithThatStagesHeartRate)
{
    enum class Then { Stop, RunOn, FallSilent };
    struct Case
    {
        const char *what;
        int answered; // seconds the ergometer answers
        bool cooldown;
        Then then;
        size_t samples;
        const char *passed3;
        const char *rate3;
    };
    const Case cases[] = {
        {"stopped in second 539", 539, false, Then::Stop, 540, "0", "0"},
        {"ended in second 540", 540, false, Then::RunOn, 541, "1", "95"},
        {"stopped in second 541 of the cool-down", 541, true, Then::Stop, 542, "1", "95"},
        // Second 540 is taken on held readings and dropped with them.
        {"silent after second 539", 539, false, Then::FallSilent, 540, "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        m_ergometer->Pulse = 95; // at most 110 after stage 1: three stages
        m_settings.Cooldown = c.cooldown;
        m_answers = {1, 1}; // stop, analysis
        auto ctrl = Make(Ymca);
        ctrl->StartTest();
        Seconds(*ctrl, c.answered, true);
        if (c.then == Then::Stop)
            ctrl->ToggleTest();
        for (int i = 0; i < 10 && !ctrl->IsFinished(); ++i)
            Second(*ctrl, c.then == Then::RunOn);
        ASSERT_TRUE(ctrl->IsFinished());
        ASSERT_EQ(Rows("Torvan551YMCATests"), 1);
        EXPECT_EQ(StoredSamples("Torvan551YMCATests").size(), c.samples);
        EXPECT_EQ(Scalar("SELECT Passed3 FROM Torvan551YMCATests"), c.passed3);
        EXPECT_EQ(Scalar("SELECT Rate3 FROM Torvan551YMCATests"), c.rate3);
    }
}
