// The analysis page on the real evaluations, the shipped tables, the English texts and a
// database with earlier tests of the person, reached the way the program reaches it: the
// main controller's road of one test with a test page that hands over a finished test.
#include "datamanager/DataManagerFixture.h"

#include "charts/ChartRenderer.h"
#include "charts/ChartView.h"
#include "core/CKytCustomProtocol.h"
#include "core/CKytPerson.h"
#include "core/CKytSettings.h"
#include "core/DayNumber.h"
#include "core/TestRecords.h"
#include "core/TextCtrl.h"
#include "reports/ReportDocument.h"
#include "screens/CKytAnalyzeCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/DefaultScreenFactory.h"
#include "screens/TAnalyzeForm.h"
#include "screens/TMainMenuForm.h"
#include "support/RecordingMessageBoxes.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TFadeThread.h"
#include "widgets/TImageButton.h"

#include <QImage>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A finished test as the test page hands it on.
class FakeOutcome final : public TestOutcome
{
public:
    // The samples in the order they were taken; the saved record holds them newest first.
    FakeOutcome(std::unique_ptr<CKytBaseTest> record, CKytPerson *person, int32_t kind,
                std::vector<TestParams::TestData> samples)
        : m_record(std::move(record)), m_person(person), m_kind(kind), m_samples(std::move(samples))
    {
    }
    // Dereferences the owned record without a check, so an outcome must always be built with a
    // record; the reference stays valid only while this outcome lives.
    const CKytBaseTest &Record() const override { return *m_record; }
    CKytPerson *Person() const override { return m_person; }
    int32_t Kind() const override { return m_kind; }
    // Returns a copy on each call, so callers may keep or reorder the samples without touching the
    // stored list.
    std::vector<TestParams::TestData> Samples() const override { return m_samples; }
    // Reports the public flag rather than anything in the database, so a test can claim the record
    // was not stored even though the record itself is complete.
    bool Saved() const override { return saved; }

    // Starts true; Open overwrites it with its own save argument, so the two always agree for
    // outcomes made there.
    bool saved = true;

private:
    // The outcome owns the record, and the pages see it only through Record(), which hands out a
    // const reference.
    std::unique_ptr<CKytBaseTest> m_record;
    // Not owned here: it is the person the fixture looked up in the data manager, and must outlive
    // the outcome.
    CKytPerson *m_person;
    int32_t m_kind;
    // Kept apart from the record because Open copies the samples before the record is moved in, so
    // the page can be given both the record and the samples as taken.
    std::vector<TestParams::TestData> m_samples;
};

// Shows nothing and chooses nothing: no person, kind 0, default settings and no protocol;
// AnalysisRoad only counts how many of these are made.
class FakeSelection final : public SelectionScreen
{
public:
    void Show() override {}
    void Hide() override {}
    void ShowProceedHideSkip() override {}
    // AnalysisRoad::CreateTest ignores the chosen person, kind and settings, so these empty
    // answers do not shape the test page it builds.
    CKytPerson *ChosenPerson() const override { return nullptr; }
    int32_t ChosenTestKind() const override { return 0; }
    CKytTestSettings ChosenTestSettings() const override { return {}; }
    CKytCustomProtocol *ChosenCustomProtocol() const override { return nullptr; }
};

// Stands in for the test page; its only job is to hand the controller the finished test it was
// built with.
class FakeTestPage final : public TestScreen
{
public:
    // Takes a share of the outcome, so the outcome stays alive for as long as this page or the
    // fixture's road still holds it.
    explicit FakeTestPage(std::shared_ptr<TestOutcome> outcome) : m_outcome(std::move(outcome)) {}
    void Show() override {}
    void Hide() override {}
    // A raw pointer into the shared outcome; it is valid only while some share of that outcome is
    // still held.
    const TestOutcome *Outcome() const override { return m_outcome.get(); }

private:
    std::shared_ptr<TestOutcome> m_outcome;
};

// Fake selection and test pages; the program's own analysis page.
class AnalysisRoad final : public ScreenFactory
{
public:
    // Every test page this road creates hands over this same outcome.
    explicit AnalysisRoad(std::shared_ptr<TestOutcome> outcome) : m_outcome(std::move(outcome)) {}
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override { return nullptr; }
    // Each call makes a fresh selection page and adds one to the shared count, which is how
    // NewTestLeavesNoPageBehind sees that a new selection was opened.
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &) override
    {
        // Counts through a shared pointer because the road itself is moved into CMainCtrl; the
        // fixture keeps its own share of the counter and reads it after the move.
        ++*Selections;
        return std::make_unique<FakeSelection>();
    }
    // Person, kind and settings are ignored: the page's outcome fixes all of them, whatever the
    // selection answered.
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &, CKytPerson *, int32_t, const CKytTestSettings &) override
    {
        return std::make_unique<FakeTestPage>(m_outcome);
    }
    // The only real page on this road: it is built by the program's own factory, so the analysis
    // page under test is the one the program would show.
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &main) override
    {
        return m_program->CreateAnalysis(main);
    }
    // Settings and training pages are never wanted here, and the password prompt always answers
    // with nothing.
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &) override { return nullptr; }
    std::optional<QString> AskPassword() override { return std::nullopt; }

    // Starts at zero for each road; Open copies this pointer into the fixture before the road
    // moves into the controller.
    std::shared_ptr<int> Selections = std::make_shared<int>(0);

private:
    std::shared_ptr<TestOutcome> m_outcome;
    // Each road makes its own default factory, used only for the analysis page.
    std::unique_ptr<ScreenFactory> m_program = DefaultScreenFactory();
};

// Writes every report to one PDF file.
class FileOutput final : public ReportOutputDialogs
{
public:
    // Sends the output to the file at the path and returns true so that the report is written; the
    // document itself is not looked at.
    bool ChooseOutput(const ReportDocument &, ReportOutputOptions &options, bool, QWidget *) override
    {
        options.destination = ReportOutputOptions::Destination::File;
        options.filePath = path;
        return true;
    }
    // Printer set-up is refused; this helper only routes reports to a file.
    bool SetUpPrinter(QPrinter &, QWidget *) override { return false; }
    // Must be set before printing; the screenshot test points it at a PDF name in the shots
    // folder.
    QString path;
};

// Records the reports asked for and cancels their output.
class CancelledOutput final : public ReportOutputDialogs
{
public:
    // Keeps a copy of each document and returns false, which cancels its output, so tests can
    // count and inspect reports without writing anything.
    bool ChooseOutput(const ReportDocument &document, ReportOutputOptions &, bool, QWidget *) override
    {
        seen.push_back(document);
        return false;
    }
    bool SetUpPrinter(QPrinter &, QWidget *) override { return false; }
    // One entry per print request that reached the output choice; an empty list means printing
    // stopped before any report was made.
    std::vector<ReportDocument> seen;
};

using SampleList = std::vector<TestParams::TestData>;

// Seconds 0..last, oldest first as a test makes them.
SampleList TestRun(int32_t last, const std::function<int32_t(int32_t)> &hr, int32_t power = 100)
{
    // Makes last + 1 samples, seconds 0 to last inclusive: TestRun(540, ...) gives 541, the size
    // of the WHO power series. A negative last gives none, which is how Manual with no values
    // makes a test without samples.
    SampleList samples;
    for (int32_t s = 0; s <= last; ++s)
        samples.push_back({s, hr(s), power, 0, 60});
    // Each sample is {second, heart rate, power, 0, 60}; the fourth field is the braking force, as
    // in the unit cases of TheTestChartsPowerInTheUnitOfItsAxis.
    return samples;
}

// The watts the ergometer is given for an oxygen uptake in tenths of a litre.
int32_t OxygenWatts(int32_t tenths)
{
    // Truncates towards zero: 10 tenths gives 4000 / 57 = 70.18, so 70 W; 20 gives 140 W and 30
    // gives 210 W, the steps of CustomWithCooldown.
    return int32_t(tenths * 400.0 / 57.0);
}

double Day(int y, int m, int d)
{
    // Returns the date's day number plus half a day; NewRecord stamps every record with the same
    // one, so all the records a test stores share a creation day.
    return DayNumber::FromDate(QDate(y, m, d)) + 0.5;
}

} // namespace

// Each test gets fresh settings at 1280x800, the English texts, a database holding one person, and
// a recorder for message boxes; the controller it opens is torn down before the recorder is
// detached.
class AnalyzeScreen : public DataManagerFixture
{
protected:
    // Order matters: the settings are reset before anything reads them, the database is attached
    // before the person is looked up, and the message-box recorder is installed last, before any
    // page can show a box.
    void SetUp() override
    {
        CKytSettings::Instance() = CKytSettings();
        CKytSettings::Instance().Resolution = 1;
        ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
        // The database file holds one person with id 1, the id looked up just below.
        m_path = MakeFile("kyt.s3db", {{1, 1, "Lindqvist", 100.0, "M", DayNumber::FromDate(QDate(1970, 6, 15))}});
        CKytBDataManager::Instance()->AttachDatabase(OpenFile(m_path));
        m_person = CKytBDataManager::Instance()->FindPersonById(1);
        // A fatal failure in SetUp keeps the test body from running with a null person.
        ASSERT_NE(m_person, nullptr);
        MessageBoxes::SetCurrent(&m_boxes);
    }

    // The controller is destroyed first, while the window and the message-box recorder it may use
    // are still in place; the locale and settings are then restored because some tests switch the
    // process-wide defaults to German or change the resolution.
    void TearDown() override
    {
        m_main.reset();
        MessageBoxes::SetCurrent(nullptr);
        QLocale::setDefault(QLocale::c());
        CKytSettings::Instance() = CKytSettings();
    }

    // Every record gets the same creation day, the given weight and a maximal heart rate of 190.
    // The WHO line is anchored at 190, while YMCA and Astrand set their own maximum afterwards.
    template <class Record>
    std::unique_ptr<Record> NewRecord(double weight = 75.0)
    {
        auto record = std::make_unique<Record>(m_person);
        record->SetCreated(Day(2014, 3, 5));
        record->SetPersonWeight(weight);
        record->SetMaxHeartRate(190);
        record->SetMiscFlag(1);
        return record;
    }

    // 50/100/150 W at 100/120/140 bpm, maximal 190: 48.65 ml/kg/min at 75 kg, 275 W.
    std::unique_ptr<CKytWHO> WHO(double weight = 75.0, float p2 = 100)
    {
        auto r = NewRecord<CKytWHO>(weight);
        r->SetPower1(50);
        // Only the second stage's power moves; with 250 W the first two stages average (50 + 250)
        // / 2 = 150 W, the third stage's power, and that is what leaves
        // WHOWithEqualStageMeansDrawsNoLine without a slope.
        r->SetPower2(p2);
        r->SetPower3(150);
        r->SetRate1(100);
        r->SetRate2(120);
        r->SetRate3(140);
        // 541 samples at 100 W, with the heart rate rising one beat every 12 s, from 95 at 0 s to
        // 140 at 540 s.
        r->SetData(TestRun(540, [](int32_t s) { return 95 + s / 12; }, 100));
        return r;
    }

    // A man's three stages, 450/600 kpm/min at 100/120/135 bpm, maximal `maxHr`, 80 kg:
    // 2.53 l/min and 1100 kpm/min at 185.
    std::unique_ptr<CKytYMCA> YMCA(int32_t maxHr = 185, float w2 = 450, float w3 = 600, int32_t r1 = 100,
                                   int32_t r2 = 120, int32_t r3 = 135)
    {
        // The weight is always 80 kg whatever the other arguments are: 2.53 l/min then reads as
        // 2533 / 80 = 31.67 ml/kg/min, shown as 31,7 in the German test.
        auto r = NewRecord<CKytYMCA>(80.0);
        // Replaces the 190 from NewRecord; YMCAAtTheTableEdgesShowsPointsWithoutLine passes 100
        // and 1900 here.
        r->SetMaxHeartRate(maxHr);
        r->SetPassed3(true);
        r->SetWorkload2(w2);
        r->SetWorkload3(w3);
        r->SetRate1(r1);
        r->SetRate2(r2);
        r->SetRate3(r3);
        // The samples carry 75 W; the test chart shows that as 75 x 6 = 450 kpm/min, the first
        // power point the YMCA test expects.
        r->SetData(TestRun(540, [](int32_t s) { return 90 + s / 12; }, 75));
        return r;
    }

    // Stopped in its second stage, at 300 s: the heart rates of stages 2 and 3 were never
    // taken (0) and the third workload never set.
    std::unique_ptr<CKytWHO> WHOStoppedInStage2()
    {
        auto r = WHO();
        // The stage values are cleared after WHO() has set them, so the record keeps stage 1 (50
        // W, 100 bpm) and the 190 maximum.
        r->SetPower3(0);
        r->SetRate2(0);
        r->SetRate3(0);
        // Only 301 samples, seconds 0 to 300.
        r->SetData(TestRun(300, [](int32_t s) { return 95 + s / 12; }, 100));
        return r;
    }

    // Stopped in second 539, marked as three stages without the third one's heart rate:
    // 108 bpm at 300 kpm/min, 128 at 600, none at 900; maximal 180. Stages 1 and 2 give
    // 3.26 l/min at 1379 kpm/min.
    std::unique_ptr<CKytYMCA> YMCAStoppedIn539()
    {
        // Arguments in order: maximal 180, workloads 600 and 900, rates 108, 128 and 0; the zero
        // third rate is what keeps stage 3 off the chart.
        auto r = YMCA(180, 600, 900, 108, 128, 0);
        // 540 samples, seconds 0 to 539, one fewer than a full YMCA run.
        r->SetData(TestRun(539, [](int32_t s) { return 90 + s / 12; }, 75));
        return r;
    }

    // Six and a half minutes at 600 kpm/min.
    std::unique_ptr<CKytAstrand> Astrand()
    {
        auto r = NewRecord<CKytAstrand>();
        r->SetMaxHeartRate(180);
        r->SetWorkload(600);
        r->SetAcceptedHr(140);
        // The rate climbs from 100 by one beat every 4 s up to 129 at 119 s, then stays at 140,
        // the accepted rate set just above.
        r->SetData(TestRun(390, [](int32_t s) { return s < 120 ? 100 + s / 4 : 140; }, 100));
        // One workload per sample: 391 entries for seconds 0 to 390, matching the 391 points the
        // Astrand workload series must hold.
        r->SetWorkloadInfo(std::vector<int32_t>(391, 600));
        return r;
    }

    // Stages of 120 s from 50 W by 25 W, limit 150: 125 bpm at 240 s and 140 at 360 s
    // put the limit at 116.67 W, 1.56 W/kg.
    std::unique_ptr<CKytPWC> PWC(int32_t period = 120)
    {
        auto r = NewRecord<CKytPWC>();
        r->SetStartWatt(50);
        r->SetIncreaseWatt(25);
        r->SetHRLimit(150);
        r->SetTimePeriod(period);
        // The rates are pinned at 240 s and 360 s, the two stage ends the limit is worked from:
        // 125 bpm at 75 W and 140 at 100 W rise 15 bpm per 25 W, so 150 bpm is reached at 75 + 25
        // x 25 / 15 = 116.67 W, and 116.67 / 75 = 1.56 W/kg.
        r->SetData(TestRun(360, [](int32_t s) { return s == 360 ? 140 : s == 240 ? 125 : 100 + s / 10; }, 100));
        return r;
    }

    std::unique_ptr<CKytCustom> Custom()
    {
        // The protocol is a fixture member because the record keeps only its address; each call
        // rewrites the same object, so every custom record of a test shares it.
        m_protocol.Name = QStringLiteral("Oxygen ramp");
        m_protocol.Mode = CKytCustomProtocol::OxygenTenthsLitre;
        // Each step lasts 120 s at 10, 20 and 30 tenths of a litre, so the steps read 1.0, 2.0 and
        // 3.0 l/min on the chart.
        m_protocol.Steps = {{120, 10}, {120, 20}, {120, 30}};
        auto r = NewRecord<CKytCustom>();
        r->SetProtocol(&m_protocol);
        // A constant 120 W and a rate of 90 + s / 8 over 361 samples, seconds 0 to 360.
        r->SetData(TestRun(360, [](int32_t s) { return 90 + s / 8; }, 120));
        return r;
    }

    // Steps of 1.0, 2.0 and 3.0 l/min (70, 140, 210 W on the ergometer), then a minute's
    // cool-down at 0 W.
    std::unique_ptr<CKytCustom> CustomWithCooldown()
    {
        auto record = Custom();
        SampleList samples;
        for (int32_t s = 0; s <= 420; ++s)
            samples.push_back({s, 100 + s / 8, s >= 360 ? 0 : OxygenWatts(10 + 10 * (s / 120)), 0, 60});
        record->SetData(samples);
        return record;
    }

    std::unique_ptr<CKytManual> Manual(int32_t mode, std::vector<int32_t> values)
    {
        // The values are the manual test's workload information; the heart rate and the constant
        // 80 W come from TestRun, and there is one sample per value.
        auto r = NewRecord<CKytManual>();
        r->SetMode(mode);
        // An empty list gives TestRun(-1, ...), so there are no samples at all, which
        // AnUnknownKindShowsTheNameAlone relies on.
        r->SetData(TestRun(int32_t(values.size()) - 1, [](int32_t s) { return 100 + s / 6; }, 80));
        r->SetWorkloadInfo(std::move(values));
        return r;
    }

    // Saves the test as the test page does, then opens the analysis page on it.
    template <class Record>
    CKytAnalyzeCtrl &Open(std::unique_ptr<Record> record, int32_t kind, bool save = true)
    {
        // Copied before the record is moved into the outcome, because the record is unusable here
        // after the move.
        std::vector<TestParams::TestData> taken = record->GetData();
        // Storing first puts this test among the person's stored tests; when save is false the
        // stored list lacks it, which ATestWhoseSaveFailedShowsNoPreviousResult checks.
        if (save)
            Save(*record);
        auto outcome = std::make_shared<FakeOutcome>(std::move(record), m_person, kind, std::move(taken));
        outcome->saved = save;
        auto road = std::make_unique<AnalysisRoad>(outcome);
        // Takes a share of the counter while the road is still reachable; after the move only the
        // controller holds the road.
        m_selections = road->Selections;
        // Resolution 0 means 1024x768 and any other value means 1280x800, so tests that loop over
        // resolutions get both window sizes.
        const QSize size = CKytSettings::Instance().Resolution == 0 ? QSize(1024, 768) : QSize(1280, 800);
        m_window.resize(size);
        m_window.show();
        // The new controller is made before the old one in m_main is released, so tests that open
        // twice reset m_main first to avoid having two controllers on the window at once.
        m_main = std::make_unique<CMainCtrl>(&m_window, std::move(road));
        // The controller's own sequence is followed: a screen, the aerobic test start, then two
        // steps. With this road the controller ends on the real analysis page, which the cast
        // below checks.
        m_main->ShowScreen(1);
        m_main->StartAerobicTest();
        m_main->NextStep();
        m_main->NextStep();
        // dynamic_cast gives null unless the controller's analysis page is the program's
        // CKytAnalyzeCtrl.
        auto *ctrl = dynamic_cast<CKytAnalyzeCtrl *>(m_main->Analysis());
        EXPECT_NE(ctrl, nullptr);
        return *ctrl;
    }

    // One overload per record type, each calling the data manager's matching add method; Open's
    // template picks the right one from the record's static type.
    void Save(CKytAstrand &r) { ASSERT_TRUE(CKytBDataManager::Instance()->AddAstrandTest(r, true)); }
    void Save(CKytYMCA &r) { ASSERT_TRUE(CKytBDataManager::Instance()->AddYMCATest(r, true)); }
    void Save(CKytWHO &r) { ASSERT_TRUE(CKytBDataManager::Instance()->AddWHOTest(r, true)); }
    void Save(CKytPWC &r) { ASSERT_TRUE(CKytBDataManager::Instance()->AddPWCTest(r, true)); }
    void Save(CKytCustom &r) { ASSERT_TRUE(CKytBDataManager::Instance()->AddCustomTest(r, true)); }
    void Save(CKytManual &r) { ASSERT_TRUE(CKytBDataManager::Instance()->AddManualTest(r, true)); }

    // Flattens a named series into (x, y) pairs, so a whole series can be compared with EXPECT_EQ
    // against a literal list.
    static std::vector<std::pair<double, double>> Points(ChartView *chart, const char *series)
    {
        std::vector<std::pair<double, double>> points;
        for (const ChartPoint &p : TAnalyzeForm::Series(chart, series).Points())
            points.emplace_back(p.X, p.Y);
        return points;
    }

    // Uses the widget's own hidden flag rather than isVisible, so the answer does not depend on
    // whether a parent window is on screen.
    static bool Shown(QWidget *w) { return !w->isHidden(); }

    // Declared before m_main, so it is destroyed after the controller that draws into it.
    QWidget m_window;
    std::unique_ptr<CMainCtrl> m_main;
    // Shares the count from the current road; it is replaced on each Open.
    std::shared_ptr<int> m_selections;
    CKytPerson *m_person = nullptr;
    // Outlives every custom record made in a test, since the records point at it.
    CKytCustomProtocol m_protocol;
    // Collects every message box shown while it is current; several tests expect it to stay empty.
    RecordingMessageBoxes m_boxes;
};

TEST_F(AnalyzeScreen, WHOShowsItsValuesClassPreviousResultAndLine)
{
    // Two earlier tests give the same curve at other weights, so their per-kilogram results
    // differ: 48.65 x 75 / 60 = 60.81 and 48.65 x 75 / 70 = 52.13.
    Save(*WHO(60.0));
    Save(*WHO(70.0));
    CKytAnalyzeCtrl &ctrl = Open(WHO(), 2);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.objectName(), "AnalyzeForm");
    EXPECT_EQ(form.HeadLabel()->text(), "Lindqvist Eva - WHO test");
    // 48.65 ml/kg/min x 75 kg = 3.649 l/min, shown with one decimal as 3.6; the per-kilogram value
    // rounds to 48.7.
    EXPECT_EQ(form.MaximalVO2lminEdit()->text(), "3.6");
    EXPECT_EQ(form.MaximalVO2mlminkgEdit()->text(), "48.7");
    EXPECT_EQ(form.MaximalVO2lminLabel()->text(), "Max. oxygen uptake (l/min)");
    // The newest earlier test: 48.65 x 75 / 70.
    EXPECT_EQ(form.PreviousResultEdit()->text().left(8), "52.13 - ");
    EXPECT_FALSE(form.ClassificationEdit()->text().isEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{form.MaximalVO2lminLabel(), form.MaximalVO2lminEdit(),
                                                        form.MaximalVO2mlminkgLabel(), form.MaximalVO2mlminkgEdit(),
                                                        form.ClassificationLabel(), form.ClassificationEdit(),
                                                        form.PreviousResultLabel(), form.PreviousResultEdit(),
                                                        form.PrintImage()})
        EXPECT_TRUE(Shown(w)) << w->objectName().toStdString();

    // Slope 30 / 75 through (275 W, 190 bpm), from 20 W below the first stage to 20 W beyond.
    ChartView *who = form.WHOAnalyzeChart();
    EXPECT_EQ(form.KindChart(), who);
    const auto line = Points(who, "WHOHRLineSeries");
    ASSERT_EQ(line.size(), 2u);
    // At 0.4 bpm per watt the line passes 190 bpm at 275 W: at 30 W that gives 190 - 0.4 x 245 =
    // 92, and at 295 W it gives 190 + 0.4 x 20 = 198.
    EXPECT_DOUBLE_EQ(line[0].first, 30);
    EXPECT_DOUBLE_EQ(line[0].second, 92);
    EXPECT_DOUBLE_EQ(line[1].first, 295);
    EXPECT_DOUBLE_EQ(line[1].second, 198);
    EXPECT_EQ(Points(who, "WHOHRPointsSeries"),
              (std::vector<std::pair<double, double>>{{50, 100}, {100, 120}, {150, 140}}));
    EXPECT_EQ(who->Model().Range(ChartAxisId::Bottom), (ChartRange{0, 500}));
    const ChartModel &test = form.TestChart()->Model();
    EXPECT_EQ(test.Range(ChartAxisId::Right), (ChartRange{0, 800}));
    EXPECT_EQ(test.Range(ChartAxisId::Bottom), (ChartRange{0, 540}));
    EXPECT_EQ(test.RightAxis().Title(), "Workload (W)");
    // The samples oldest first, power as measured; the lines' middle at 540 / 5.
    const auto power = Points(form.TestChart(), "PowerSeries");
    // One point per sample: seconds 0 to 540 give 541.
    ASSERT_EQ(power.size(), 541u);
    EXPECT_EQ(power.front(), (std::pair<double, double>{0, 100}));
    EXPECT_EQ(Points(form.TestChart(), "TMaxHRSeries"),
              (std::vector<std::pair<double, double>>{{0, 190}, {108, 190}, {540, 190}}));
    // 75 percent of the 190 maximum is 142.5; this line has the same three x values as the maximal
    // one.
    EXPECT_EQ(Points(form.TestChart(), "TSeventyFiveMaxHRSeries"),
              (std::vector<std::pair<double, double>>{{0, 142.5}, {108, 142.5}, {540, 142.5}}));
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(AnalyzeScreen, ATestWhoseSaveFailedShowsNoPreviousResult)
{
    // The stored list lacks this test: its second-newest is not the previous one.
    Save(*WHO(60.0));
    Save(*WHO(70.0));
    CKytAnalyzeCtrl &ctrl = Open(WHO(), 2, false);
    // Both the value and its caption are hidden, not just left empty.
    EXPECT_FALSE(Shown(ctrl.Form()->PreviousResultEdit()));
    EXPECT_FALSE(Shown(ctrl.Form()->PreviousResultLabel()));
    EXPECT_EQ(ctrl.Form()->MaximalVO2lminEdit()->text(), "3.6");
    // Only the test chart zooms.
    EXPECT_TRUE(ctrl.Form()->TestChart()->ZoomEnabled());
    EXPECT_FALSE(ctrl.Form()->WHOAnalyzeChart()->ZoomEnabled());
}

TEST_F(AnalyzeScreen, TheTestChartZoomsAndTheResultPanelTakesTouches)
{
    // Not stored, so no previous result is involved; only the gestures on the page are checked.
    CKytAnalyzeCtrl &ctrl = Open(WHO(), 2, false);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_TRUE(form.VO2ResultsPanel()->testAttribute(Qt::WA_AcceptTouchEvents));
    // A rectangle dragged towards the lower right zooms the test chart, animated.
    for (ChartView *chart : {form.TestChart(), form.WHOAnalyzeChart()}) {
        const QPoint from(chart->width() / 3, chart->height() / 4);
        const QPoint to(chart->width() * 2 / 3, chart->height() / 2);
        QTest::mousePress(chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(chart, to);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
        // Waits at most 100 x 5 ms = 0.5 s for the zoom animation before reading the model.
        for (int i = 0; i < 100 && chart->Animating(); ++i)
            QTest::qWait(5);
        // The same drag zooms the test chart but leaves the WHO chart as it was.
        EXPECT_EQ(chart->Model().Zoomed(), chart == form.TestChart()) << chart->objectName().toStdString();
    }
    const ChartRange zoomed = form.TestChart()->Model().Range(ChartAxisId::Bottom);
    // The zoomed window lies strictly inside the full 0 to 540 s.
    EXPECT_GT(zoomed.Min, 0);
    EXPECT_LT(zoomed.Max, 540);
}

TEST_F(AnalyzeScreen, WHOWithEqualStageMeansDrawsNoLine)
{
    // Stages 1 and 2 average to stage 3: no slope.
    CKytAnalyzeCtrl &ctrl = Open(WHO(75.0, 250), 2);
    // The three measured points are still drawn even though there is no line.
    EXPECT_EQ(TAnalyzeForm::Series(ctrl.Form()->WHOAnalyzeChart(), "WHOHRLineSeries").Count(), 0);
    EXPECT_EQ(TAnalyzeForm::Series(ctrl.Form()->WHOAnalyzeChart(), "WHOHRPointsSeries").Count(), 3);
}

TEST_F(AnalyzeScreen, YMCAInTheGermanLocale)
{
    // Set before any page exists, so every number on the page is formatted with a decimal comma;
    // TearDown restores the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Two earlier identical tests at 80 kg, so the previous result shows the same 31,67.
    Save(*YMCA());
    Save(*YMCA());
    CKytAnalyzeCtrl &ctrl = Open(YMCA(), 1);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.HeadLabel()->text(), "Lindqvist Eva - YMCA test");
    EXPECT_EQ(form.MaximalVO2lminEdit()->text(), "2,5");
    EXPECT_EQ(form.MaximalVO2mlminkgEdit()->text(), "31,7");
    EXPECT_EQ(form.PreviousResultEdit()->text().left(8), "31,67 - ");

    // The line from stage 1 through stage 2 to the maximal workload, and the vertical.
    ChartView *ymca = form.YMCAAnalyzeChart();
    EXPECT_EQ(Points(ymca, "YMCAMeasPointSeries"),
              (std::vector<std::pair<double, double>>{{300, 100}, {450, 120}, {600, 135}}));
    EXPECT_EQ(Points(ymca, "YMCAHRLineSeries"),
              (std::vector<std::pair<double, double>>{{300, 100}, {450, 120}, {1100, 185}}));
    EXPECT_EQ(Points(ymca, "YMCAVerticalSeries"), (std::vector<std::pair<double, double>>{{1100, 185}, {1100, 0}}));
    EXPECT_EQ(ymca->Model().Range(ChartAxisId::Bottom), (ChartRange{300, 2100}));
    // Watts shown in kpm/min under the kpm/min title.
    EXPECT_EQ(form.TestChart()->Model().RightAxis().Title(), "Workload (kpm/min)");
    // 75 W x 6 gives 450 kpm/min.
    EXPECT_EQ(Points(form.TestChart(), "PowerSeries").front().second, 450);
}

TEST_F(AnalyzeScreen, YMCAAtTheTableEdgesShowsPointsWithoutLine)
{
    // Stages 2 and 3 at (300, 100) and (400, 200): the maximal workload is maximal rate + 200.
    for (int32_t maxHr : {100, 1900}) {
        // With rates 100 and 200 at 300 and 400 kpm/min, the maximal workload is maxHr + 200: 300
        // for a maximum of 100 and 2100 for 1900. The page is expected to draw only the measured
        // points in both cases.
        CKytAnalyzeCtrl &ctrl = Open(YMCA(maxHr, 300, 400, 90, 100, 200), 1, false);
        ChartView *ymca = ctrl.Form()->YMCAAnalyzeChart();
        EXPECT_EQ(TAnalyzeForm::Series(ymca, "YMCAMeasPointSeries").Count(), 3) << maxHr;
        EXPECT_EQ(TAnalyzeForm::Series(ymca, "YMCAHRLineSeries").Count(), 0) << maxHr;
        EXPECT_EQ(TAnalyzeForm::Series(ymca, "YMCAVerticalSeries").Count(), 0) << maxHr;
        // Destroys this page before the next Open builds another.
        m_main.reset();
    }
}

TEST_F(AnalyzeScreen, AstrandTimeAxisKeepsEverySecond)
{
    CKytAnalyzeCtrl &ctrl = Open(Astrand(), 0);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.HeadLabel()->text(), QString::fromUtf8("Lindqvist Eva - \u00C5strand test"));
    EXPECT_TRUE(Shown(form.MaximalVO2lminEdit()));
    // The database holds no earlier test here, so there is nothing to show.
    EXPECT_FALSE(Shown(form.PreviousResultEdit())) << "no earlier test";
    // 6 min 30 s: the axis ends at 390, not 60 x 6.30.
    const ChartModel &test = form.TestChart()->Model();
    EXPECT_EQ(test.Range(ChartAxisId::Bottom), (ChartRange{0, 390}));
    // The middle point of the maximal line sits at a fifth of 390 s.
    EXPECT_EQ(Points(form.TestChart(), "TMaxHRSeries")[1], (std::pair<double, double>{78, 180}));
    EXPECT_EQ(test.Range(ChartAxisId::Right), (ChartRange{0, 1600}));
    // Unlike YMCA, 600 is taken from the sample as it stands: the Astrand samples carry 100 W, and
    // 600 is the unit test's kpm/min value for 100 W.
    EXPECT_EQ(Points(form.TestChart(), "PowerSeries").back(), (std::pair<double, double>{390, 600}));
    ChartView *astrand = form.AstrandAnalyzeChart();
    // One point per sample, seconds 0 to 390.
    EXPECT_EQ(TAnalyzeForm::Series(astrand, "AstrandWorkloadSeries").Count(), 391);
    EXPECT_EQ(TAnalyzeForm::Series(astrand, "AstrandHRSeries").Count(), 391);
    EXPECT_EQ(TAnalyzeForm::Series(astrand, "AstrandAverageHRSeries").Count(), 79);
    EXPECT_EQ(astrand->Model().Range(ChartAxisId::Bottom).Max, 390);
}

TEST_F(AnalyzeScreen, PWCShowsItsProfileOneLabelAndItsOwnCaptions)
{
    // Two identical earlier tests, so the previous result is the same 1.56 W/kg.
    Save(*PWC());
    Save(*PWC());
    CKytAnalyzeCtrl &ctrl = Open(PWC(), 4);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.HeadLabel()->text(), "Lindqvist Eva - PWC test");
    EXPECT_EQ(form.MaximalVO2lminLabel()->text(), "PWC (W)");
    EXPECT_EQ(form.MaximalVO2mlminkgLabel()->text(), "PWC (W/kg)");
    EXPECT_EQ(form.PreviousResultLabel()->text(), "Previous PWC (W/kg)");
    // 116.67 W rounds to 116.7, and 1.556 W/kg rounds to 1.6.
    EXPECT_EQ(form.MaximalVO2lminEdit()->text(), "116.7");
    EXPECT_EQ(form.MaximalVO2mlminkgEdit()->text(), "1.6");
    // Nothing follows the dash because a PWC test has no classification, as the hidden
    // classification fields show.
    EXPECT_EQ(form.PreviousResultEdit()->text(), "1.56 - ");
    EXPECT_FALSE(Shown(form.ClassificationEdit()));
    EXPECT_FALSE(Shown(form.ClassificationLabel()));

    ChartView *pwc = form.PWCAnalyzeChart();
    const auto profile = Points(pwc, "PWCWorkloadSeries");
    ASSERT_EQ(profile.size(), 361u);
    for (const auto &[s, w] : profile)
        EXPECT_EQ(w, s < 120 ? 50 : s < 240 ? 75 : s < 360 ? 100 : 125) << s;
    ChartSeries &limit = TAnalyzeForm::Series(pwc, "PWCLimitSeries");
    // The middle point lies at a fifth of 360 s; only that point carries the label checked below.
    EXPECT_EQ(Points(pwc, "PWCLimitSeries"), (std::vector<std::pair<double, double>>{{0, 150}, {72, 150}, {370, 150}}));
    QStringList labels;
    for (int i = 0; i < limit.Count(); ++i)
        labels << limit.MarkText(i);
    EXPECT_EQ(labels, (QStringList{"", "PWC 150", ""}));
    EXPECT_EQ(pwc->Model().Range(ChartAxisId::Bottom), (ChartRange{0, 360}));
    // The heart rate of the test chart, and its average over ten points.
    EXPECT_EQ(TAnalyzeForm::Series(pwc, "PWCHRSeries").Count(), 361);
    // 361 samples averaged ten at a time give 37 points, the last group holding a single sample.
    EXPECT_EQ(TAnalyzeForm::Series(pwc, "PWCAverageHRSeries").Count(), 37);
    // The test chart's power in watts, like the profile and its title.
    EXPECT_EQ(Points(form.TestChart(), "PowerSeries").front().second, 100);
    EXPECT_EQ(form.TestChart()->Model().RightAxis().Title(), "Workload (W)");
}

TEST_F(AnalyzeScreen, PWCWithoutStageLengthHasNoProfile)
{
    CKytAnalyzeCtrl &ctrl = Open(PWC(0), 4, false);
    EXPECT_EQ(TAnalyzeForm::Series(ctrl.Form()->PWCAnalyzeChart(), "PWCWorkloadSeries").Count(), 0);
    EXPECT_TRUE(Shown(ctrl.Form()->MaximalVO2lminEdit()));
}

TEST_F(AnalyzeScreen, CustomProtocolShowsOnlyThePrinterAndScalesOxygen)
{
    CKytAnalyzeCtrl &ctrl = Open(Custom(), 3);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.HeadLabel()->text(), "Lindqvist Eva - Oxygen ramp");
    // The protocol name is user data, so the label must show it as plain text rather than parse
    // it.
    EXPECT_EQ(form.HeadLabel()->textFormat(), Qt::PlainText); // stored names are never markup
    for (QWidget *w : form.VO2ResultsPanel()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(Shown(w), w == form.PrintImage()) << w->objectName().toStdString();
    ChartView *custom = form.CustomProtocolChart();
    const ChartRange right = custom->Model().Range(ChartAxisId::Right);
    EXPECT_DOUBLE_EQ(right.Min, 0.6);
    EXPECT_DOUBLE_EQ(right.Max, 3.4);
    // The test chart uses the same litre range as the protocol chart, so its power is drawn in
    // l/min too.
    EXPECT_EQ(form.TestChart()->Model().Range(ChartAxisId::Right), right);
    const auto steps = Points(custom, "CustomWorkloadSeries");
    // One point at the start of each step plus one closing the last step at 360 s.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0], (std::pair<double, double>{0, 1.0}));
    EXPECT_EQ(steps[1].first, 120);
    EXPECT_DOUBLE_EQ(steps[1].second, 2.0);
    EXPECT_EQ(steps[3].first, 360);
    EXPECT_DOUBLE_EQ(steps[3].second, 3.0);
    EXPECT_EQ(TAnalyzeForm::Series(custom, "CustomWorkloadSeries").Title(), "VO2 (l/min)");
    EXPECT_EQ(custom->Model().RightAxis().Title(), "VO2 (l/min)");
    EXPECT_EQ(TAnalyzeForm::Series(custom, "CustomHRSeries").Count(), 361);
}

TEST_F(AnalyzeScreen, ManualAxesAndAllZeroValues)
{
    std::vector<int32_t> values(120, 10);
    // In mode 3 the values are tenths of a litre: most are 1.0 l/min, and the one at index 60 is
    // 2.5.
    values[60] = 25;
    CKytAnalyzeCtrl &ctrl = Open(Manual(3, values), 5);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.HeadLabel()->text(), "Lindqvist Eva - Manual test");
    EXPECT_FALSE(Shown(form.MaximalVO2lminEdit()));
    EXPECT_FALSE(Shown(form.PreviousResultEdit()));
    ChartModel &manual = form.ManualAnalyzeChart()->Model();
    EXPECT_DOUBLE_EQ(manual.Range(ChartAxisId::Right).Min, -0.5);
    EXPECT_DOUBLE_EQ(manual.Range(ChartAxisId::Right).Max, 3.0);
    // The test chart's axis in l/min too, as its title says.
    EXPECT_DOUBLE_EQ(form.TestChart()->Model().Range(ChartAxisId::Right).Max, 2.75);
    EXPECT_EQ(manual.RightAxis().Title(), "VO2 (l/min)");
    EXPECT_DOUBLE_EQ(Points(form.ManualAnalyzeChart(), "ManualWorkloadSeries")[60].second, 2.5);
    // The heart rate under the kind chart's heart-rate axis comes from the samples.
    EXPECT_EQ(TAnalyzeForm::Series(form.ManualAnalyzeChart(), "ManualHRSeries").Count(),
              TAnalyzeForm::Series(form.TestChart(), "HeartRateSeries").Count());
    EXPECT_GT(TAnalyzeForm::Series(form.ManualAnalyzeChart(), "ManualHRSeries").Count(), 0);
    // Releases the first page before the all-zero manual test is opened on the same window.
    m_main.reset();

    // Mode 0 with zeros only: the right range collapses to zero width, which the page must still
    // draw.
    CKytAnalyzeCtrl &zero = Open(Manual(0, std::vector<int32_t>(60, 0)), 5);
    ChartView *chart = zero.Form()->ManualAnalyzeChart();
    EXPECT_EQ(chart->Model().Range(ChartAxisId::Right), (ChartRange{0, 0}));
    // The test chart's axis still holds the power measured (80 W).
    EXPECT_EQ(zero.Form()->TestChart()->Model().Range(ChartAxisId::Right).Min, 0);
    EXPECT_GT(zero.Form()->TestChart()->Model().Range(ChartAxisId::Right).Max, 80);
    EXPECT_FALSE(zero.Form()->grab().isNull()); // drawn without a division by zero
}

TEST_F(AnalyzeScreen, AnUnknownKindShowsTheNameAlone)
{
    // Kind 9 matches no chart, and the record has no samples.
    CKytAnalyzeCtrl &ctrl = Open(Manual(0, {}), 9, false);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.HeadLabel()->text(), "Lindqvist Eva");
    EXPECT_EQ(form.KindChart(), nullptr);
    // With no kind chart, the test chart fills its parent's full height.
    EXPECT_EQ(form.TestChart()->geometry().height(), form.TestChart()->parentWidget()->height());
    EXPECT_FALSE(Shown(form.MaximalVO2lminEdit()));
    // Printing does nothing.
    CancelledOutput output;
    form.RaveSystem().SetDialogs(&output);
    QTest::mouseClick(form.PrintImage(), Qt::LeftButton);
    // No report document is even offered to the output choice.
    EXPECT_TRUE(output.seen.empty());

    // A record that is not of its kind counts the same.
    m_main.reset();
    // A manual record opened as kind 2: the page reports kind -1 and shows only the name.
    CKytAnalyzeCtrl &wrong = Open(Manual(0, {}), 2, false);
    EXPECT_EQ(wrong.Kind(), -1);
    EXPECT_EQ(wrong.Form()->HeadLabel()->text(), "Lindqvist Eva");
}

TEST_F(AnalyzeScreen, WithoutSamplesTheLinesRunToTen)
{
    auto record = WHO();
    // An empty sample list gives a zero-length time axis, and the reference lines then fall back
    // to a length of 10 with their middle at 2.
    record->SetData({});
    CKytAnalyzeCtrl &ctrl = Open(std::move(record), 2, false);
    EXPECT_EQ(ctrl.Form()->TestChart()->Model().Range(ChartAxisId::Bottom), (ChartRange{0, 0}));
    EXPECT_EQ(Points(ctrl.Form()->TestChart(), "TMaxHRSeries"),
              (std::vector<std::pair<double, double>>{{0, 190}, {2, 190}, {10, 190}}));
}

TEST_F(AnalyzeScreen, PrintSendsTheKindsReportWithBothCharts)
{
    struct Case { int32_t kind; const char *report; const char *first; const char *second; };
    const Case cases[] = {
        {0, "AstrandReport", "AstrandAnalyzeChart", "AnalyzeChart"},
        {2, "WHOReport", "WHOAnalyzeChart", "AnalyzeChart"},
        {5, "ManualReport", "MAChart", "AChart"},
    };
    for (const Case &c : cases) {
        // Each case opens its own unsaved record, so there is no previous result.
        CKytAnalyzeCtrl &ctrl = c.kind == 0   ? Open(Astrand(), 0, false)
                                : c.kind == 2 ? Open(WHO(), 2, false)
                                              : Open(Manual(1, std::vector<int32_t>(60, 300)), 5, false);
        CancelledOutput output;
        ctrl.Form()->RaveSystem().SetDialogs(&output);
        QTest::mouseClick(ctrl.Form()->PrintImage(), Qt::LeftButton);
        // A second click makes a second report, so the two clicks together must give exactly two.
        QTest::mouseClick(ctrl.Form()->PrintImage(), Qt::LeftButton); // any number of times
        ASSERT_EQ(output.seen.size(), 2u) << c.report;
        const ReportDocument &doc = output.seen[0];
        EXPECT_EQ(doc.Name(), c.report);
        EXPECT_EQ(doc.Param("LastName"), "Lindqvist");
        EXPECT_EQ(doc.pictures.count(c.first), 1u) << c.report;
        EXPECT_EQ(doc.pictures.count(c.second), 1u) << c.report;
        // The pictures are drawn on white; the page's charts keep their own background.
        const QColor page(0xD6, 0xE3, 0xF4);
        EXPECT_EQ(ctrl.Form()->TestChart()->Model().Colour(), page) << c.report;
        EXPECT_EQ(ctrl.Form()->KindChart()->Model().Colour(), page) << c.report;
        const QImage shown = ctrl.Form()->TestChart()->grab().toImage();
        // A pixel near the top-right corner of the grabbed chart still shows the page colour after
        // the report pictures were drawn on white.
        EXPECT_EQ(shown.pixelColor(shown.width() - 3, 3), page) << c.report;
        if (c.kind == 5) { // kpm/min on both charts' right axes
            // The manual values of 300 in mode 1 do not matter here; the sample's 80 W are shown
            // as 80 x 6 = 480 kpm/min.
            EXPECT_EQ(Points(ctrl.Form()->TestChart(), "PowerSeries").front().second, 480);
            EXPECT_EQ(ctrl.Form()->TestChart()->Model().RightAxis().Title(), "Workload (kpm/min)");
        }
        m_main.reset();
    }
}

TEST_F(AnalyzeScreen, FormatAxisLabelOnTheTimeAxes)
{
    struct Case { const char *text; const char *label; };
    // Minutes are cut down, not rounded: 59.99 s is still 0. Text that is not a number, or is
    // negative, gives an empty label.
    const Case cases[] = {{"0", "0"}, {"59.99", "0"}, {"60", "1"}, {"120", "2"}, {"600", "10"},
                          {"x", ""},  {"-5", ""},     {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(CKytAnalyzeCtrl::MinutesLabel(QLatin1String(c.text)), QLatin1String(c.label)) << c.text;
    // Between whole minutes (a short test): minutes and seconds.
    const Case between[] = {{"0", "0:00"}, {"5", "0:05"}, {"65", "1:05"}, {"119.6", "2:00"}, {"x", ""}, {"-5", ""}};
    for (const Case &c : between)
        EXPECT_EQ(CKytAnalyzeCtrl::MinutesSecondsLabel(QLatin1String(c.text)), QLatin1String(c.label)) << c.text;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Under the German locale the test expects both a comma and a dot to be read as the decimal
    // separator.
    EXPECT_EQ(CKytAnalyzeCtrl::MinutesLabel(QStringLiteral("59,99")), "0");
    EXPECT_EQ(CKytAnalyzeCtrl::MinutesLabel(QStringLiteral("179.5")), "2");

    // A PWC test of six minutes: whole minutes on its time axes.
    CKytAnalyzeCtrl &ctrl = Open(PWC(), 4, false);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.TestChart()->Model().AxisLabel(ChartAxisId::Bottom, 120), "2");
    EXPECT_EQ(form.PWCAnalyzeChart()->Model().AxisLabel(ChartAxisId::Bottom, 180), "3");
    EXPECT_EQ(form.TestChart()->Model().AxisLabel(ChartAxisId::Left, 120), "120");
    // The workload axes are no time axes.
    EXPECT_EQ(form.WHOAnalyzeChart()->Model().AxisLabel(ChartAxisId::Bottom, 120), "120");
    EXPECT_EQ(form.YMCAAnalyzeChart()->Model().AxisLabel(ChartAxisId::Bottom, 600), "600");
}

TEST(AnalyzeScreenUnits, TheTestChartsPowerInTheUnitOfItsAxis)
{
    struct Case
    {
        const char *what;
        int32_t kind, mode;
        int32_t power, force;
        double weight;
        double value;
    };
    const Case cases[] = {
        {"Astrand, kpm/min", 0, 0, 100, 30, 75, 600},
        {"YMCA, kpm/min", 1, 0, 100, 30, 75, 600},
        {"WHO, W", 2, 0, 100, 30, 75, 100},
        {"PWC, W", 4, 0, 100, 30, 75, 100},
        {"custom in W", 3, 0, 120, 30, 75, 120},
        {"custom in N: the braking force", 3, 1, 120, 35, 75, 35},
        // The watts an oxygen step asks for (x 400 / 57 a tenth of a litre), back in l/min.
        {"custom in l/min", 3, 2, 70, 30, 75, 70 * 57.0 / 4000},
        {"custom in l/min, 154 W", 3, 2, 154, 30, 75, 154 * 57.0 / 4000},
        {"custom in ml/kg/min", 3, 3, 120, 30, 75, 120 * 57.0 / (4 * 75.0)},
        {"manual in W", 5, 0, 100, 30, 75, 100},
        {"manual in kpm/min", 5, 1, 100, 30, 75, 600},
        {"manual in N", 5, 2, 100, 35, 75, 35},
        // The manual test brakes by force for an oxygen uptake: that force, back in l/min.
        {"manual in l/min", 5, 3, 154, 140, 75, 140 * 57.0 / 4000},
        {"manual in heart-rate mode: watts", 5, 4, 100, 30, 75, 100},
        {"a cool-down at 0 W in l/min", 3, 2, 0, 0, 75, 0},
    };
    for (const Case &c : cases) {
        const TestParams::TestData sample{60, 120, c.power, c.force, 60};
        EXPECT_NEAR(CKytAnalyzeCtrl::WorkloadAxisValue(c.kind, c.mode, sample, c.weight), c.value, 1e-9) << c.what;
    }
    // Per kilogram without a weight: nothing to draw.
    EXPECT_TRUE(std::isnan(CKytAnalyzeCtrl::WorkloadAxisValue(3, 3, {60, 120, 120, 0, 60}, 0)));
}

TEST_F(AnalyzeScreen, AnOxygenProtocolsPowerIsDrawnInLitresWithinItsAxis)
{
    // Stored, so the saved record and the samples as taken are both in play.
    CKytAnalyzeCtrl &ctrl = Open(CustomWithCooldown(), 3);
    const ChartModel &test = ctrl.Form()->TestChart()->Model();
    const ChartRange right = test.Range(ChartAxisId::Right);
    EXPECT_LE(right.Min, 0.6);
    EXPECT_GE(right.Max, 3.4);
    const auto power = Points(ctrl.Form()->TestChart(), "PowerSeries");
    ASSERT_EQ(power.size(), 421u);
    // Sample 60 lies in the first step at 70 W, which is 0.9975 l/min; sample 300 at 210 W is
    // 2.9925 l/min.
    EXPECT_NEAR(power[60].second, 1.0, 0.01);
    EXPECT_NEAR(power[300].second, 3.0, 0.01);
    for (const auto &[s, v] : power) {
        // The cool-down samples give 0 l/min, so this loop also requires the axis to reach down to
        // 0.
        EXPECT_GE(v, right.Min) << s;
        EXPECT_LE(v, right.Max) << s;
    }
}

TEST_F(AnalyzeScreen, AHeartRateManualTestDrawsItsPowerOnAWattAxis)
{
    // Targets of 120 to 150 bpm; the ergometer gave 80 W. Watts do not go on a bpm axis.
    std::vector<int32_t> targets;
    // 301 targets, rising one beat every 10 s from 120 to 150.
    for (int32_t s = 0; s <= 300; ++s)
        targets.push_back(120 + s / 10);
    CKytAnalyzeCtrl &ctrl = Open(Manual(4, targets), 5, false);
    const ChartModel &test = ctrl.Form()->TestChart()->Model();
    EXPECT_EQ(test.RightAxis().Title(), "Workload (W)");
    // The last sample's 80 W is drawn as watts, not on the heart-rate scale.
    EXPECT_EQ(Points(ctrl.Form()->TestChart(), "PowerSeries").back().second, 80);
    EXPECT_EQ(test.Range(ChartAxisId::Right).Min, 0);
    EXPECT_GT(test.Range(ChartAxisId::Right).Max, 80);
    // The kind chart keeps the targets on their own axis.
    EXPECT_EQ(ctrl.Form()->ManualAnalyzeChart()->Model().RightAxis().Title(), "Target heart rate (bpm)");
}

TEST_F(AnalyzeScreen, EveryTimeAxisShowsAtLeastThreeLabels)
{
    struct Case
    {
        int32_t seconds;
        QStringList some; // labels that must be among those shown
    };
    const Case cases[] = {
        {40, {"0:00", "0:20", "0:40"}},
        {90, {"0:00", "1:00"}},
        {390, {"0", "6"}},
    };
    // Both window sizes, so the tick spacing is checked for each chart width.
    for (int resolution : {1, 0}) {
        CKytSettings::Instance().Resolution = resolution;
        for (const Case &c : cases) {
            // c.seconds + 1 values give samples from 0 to c.seconds.
            CKytAnalyzeCtrl &ctrl = Open(Manual(0, std::vector<int32_t>(size_t(c.seconds) + 1, 50)), 5, false);
            for (ChartView *view : {ctrl.Form()->TestChart(), ctrl.Form()->ManualAnalyzeChart()}) {
                const ChartModel &chart = view->Model();
                // Ticks are worked out for the view's current size, the same way the chart is
                // drawn.
                const ChartRenderer::Layout layout = ChartRenderer::ComputeLayout(chart, QRectF(view->rect()));
                QStringList labels;
                for (double v : layout.BottomTicks) {
                    const QString label = chart.AxisLabel(ChartAxisId::Bottom, v);
                    // Ticks can share a label: whole minutes are cut down, so ticks at 60 s and 90
                    // s would both read 1. Only distinct, non-empty labels are counted.
                    if (!label.isEmpty() && !labels.contains(label))
                        labels << label;
                }
                EXPECT_GE(labels.size(), 3) << c.seconds << " s: " << labels.join(' ').toStdString();
                for (const QString &label : c.some)
                    EXPECT_TRUE(labels.contains(label)) << c.seconds << " s: " << labels.join(' ').toStdString();
            }
            m_main.reset();
        }
    }
}

TEST_F(AnalyzeScreen, EveryTextOfThePageIsInTheLanguageFile)
{
    // Each kind sets its own captions and titles; none may come out empty.
    for (int32_t kind : {0, 1, 2, 3, 4, 5}) {
        CKytAnalyzeCtrl &ctrl = kind == 0   ? Open(Astrand(), 0, false)
                                : kind == 1 ? Open(YMCA(), 1, false)
                                : kind == 2 ? Open(WHO(), 2, false)
                                : kind == 3 ? Open(Custom(), 3, false)
                                : kind == 4 ? Open(PWC(), 4, false)
                                            : Open(Manual(4, std::vector<int32_t>(60, 120)), 5, false);
        TAnalyzeForm &form = *ctrl.Form();
        for (QLabel *label : {form.MaximalVO2lminLabel(), form.MaximalVO2mlminkgLabel(), form.ClassificationLabel(),
                              form.PreviousResultLabel()})
            EXPECT_FALSE(label->text().isEmpty()) << kind << " " << label->objectName().toStdString();
        EXPECT_EQ(form.TestButton()->text(), "Main menu");
        EXPECT_EQ(form.NewTestButton()->text(), "New test");
        for (ChartView *chart : {form.TestChart(), form.KindChart()}) {
            EXPECT_FALSE(chart->Model().LeftAxis().Title().isEmpty()) << kind;
            EXPECT_FALSE(chart->Model().BottomAxis().Title().isEmpty()) << kind;
            // A right-axis title is only required when the chart uses that axis.
            if (chart->Model().UsesRightAxis()) {
                EXPECT_FALSE(chart->Model().RightAxis().Title().isEmpty())
                    << kind << " " << chart->objectName().toStdString();
            }
        }
        m_main.reset();
    }
    EXPECT_TRUE(m_boxes.shown.empty());
}

TEST_F(AnalyzeScreen, AMissingContextIsShownAndThePageGoesOn)
{
    // A language file without the page's contexts.
    TempDir dir;
    QFile file(dir.File("Small.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has a single context for another form, so every text the analysis page asks for is
    // missing.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TorvanQX9Translation language=\"x\">\n"
               "<Control name=\"MainMenuForm\"><FunctionLabel>F</FunctionLabel></Control>\n"
               "</TorvanQX9Translation>\n");
    file.close();
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(dir.File("Small.xml")));
    // No samples, and no controller: the page is built directly around this outcome.
    FakeOutcome outcome(WHO(), m_person, 2, {});
    {
        // Built with no parent; it is destroyed at the end of the block, before the English texts
        // are loaded again.
        CKytAnalyzeCtrl page(nullptr, &outcome); // a page of its own, shown at once
        // Exactly one critical box, however many texts were missing.
        ASSERT_EQ(m_boxes.shown.size(), 1u);
        EXPECT_EQ(m_boxes.shown[0].icon, MessageBoxes::Icon::Critical);
        EXPECT_TRUE(page.Form()->isVisible());
        EXPECT_EQ(page.Form()->NewTestButton()->text(), "New test"); // the same in every language
        // The evaluation did not run: printing does nothing.
        CancelledOutput output;
        page.Form()->RaveSystem().SetDialogs(&output);
        page.Print();
        EXPECT_TRUE(output.seen.empty());
    }
    // The text controller is shared by the whole process, so later tests need the English file
    // again.
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
}

TEST_F(AnalyzeScreen, NewTestLeavesNoPageBehind)
{
    CKytAnalyzeCtrl &ctrl = Open(WHO(), 2, false);
    // Read after Open, so only the selection made by the click is counted.
    const int before = *m_selections;
    QTest::mouseClick(ctrl.Form()->NewTestButton(), Qt::LeftButton);
    // Lets queued events, such as deferred deletions, run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(m_main->Analysis(), nullptr);
    EXPECT_EQ(m_window.findChild<TAnalyzeForm *>(), nullptr);
    EXPECT_EQ(*m_selections, before + 1);
    EXPECT_NE(m_main->Selection(), nullptr);
    // The controller is back at its first step, with a fresh selection page.
    EXPECT_EQ(m_main->WizardStep(), 0);
}

TEST_F(AnalyzeScreen, FinishReturnsToTheMenu)
{
    CKytAnalyzeCtrl &ctrl = Open(PWC(), 4, false);
    // The test button leads back to the main menu; every page of the test is expected to be gone.
    QTest::mouseClick(ctrl.Form()->TestButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(m_main->Analysis(), nullptr);
    EXPECT_EQ(m_main->Test(), nullptr);
    EXPECT_EQ(m_main->Selection(), nullptr);
    EXPECT_EQ(m_window.findChild<TAnalyzeForm *>(), nullptr);
    ASSERT_NE(m_main->MenuPage(), nullptr);
    EXPECT_TRUE(m_main->MenuPage()->isVisible());
}

// Pictures of the page for each kind at both sizes, for a person to look at; only when
// TORVAN_SHOTS_DIR names a folder.
TEST_F(AnalyzeScreen, Screenshots)
{
    const QString dir = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    // Skipped unless the shots variable names a folder, so ordinary runs write no files.
    if (dir.isEmpty())
        GTEST_SKIP() << "TORVAN_SHOTS_DIR not set";
    // Earlier tests for WHO and YMCA, so their pictures show a previous result.
    Save(*WHO(60.0));
    Save(*WHO(70.0));
    Save(*YMCA());
    Save(*YMCA());
    for (int resolution : {1, 0}) {
        CKytSettings::Instance().Resolution = resolution;
        // 6: a manual test stopped at 40 s; 7: an oxygen protocol with its cool-down; 10: a
        // WHO test stopped in its second stage; 11: a YMCA test stopped in second 539.
        for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}) {
            CKytAnalyzeCtrl &ctrl = kind == 0    ? Open(Astrand(), 0)
                                    : kind == 1  ? Open(YMCA(), 1)
                                    : kind == 2  ? Open(WHO(), 2)
                                    : kind == 3  ? Open(Custom(), 3)
                                    : kind == 4  ? Open(PWC(), 4)
                                    : kind == 5  ? Open(Manual(1, [] {
                                                       std::vector<int32_t> v;
                                                       for (int s = 0; s <= 420; ++s)
                                                           v.push_back(300 + 150 * (s / 120));
                                                       return v;
                                                   }()),
                                                   5)
                                    : kind == 6  ? Open(Manual(0, std::vector<int32_t>(41, 50)), 5, false)
                                    : kind == 7  ? Open(CustomWithCooldown(), 3, false)
                                    : kind == 10 ? Open(WHOStoppedInStage2(), 2, false)
                                    : kind == 11 ? Open(YMCAStoppedIn539(), 1, false)
                                                 : Open(Manual(0, {}), 9, false);
            // Waits at most 200 x 2 ms for the page's fade to finish before grabbing it.
            for (int i = 0; i < 200 && !ctrl.Form()->Fade()->Done; ++i)
                QTest::qWait(2);
            const QString name = QStringLiteral("analysis_kind%1_%2.png")
                                     .arg(kind)
                                     .arg(resolution == 0 ? QStringLiteral("1024x768") : QStringLiteral("1280x800"));
            EXPECT_TRUE(m_window.grab().save(QDir(dir).filePath(name)));
            // Reports are written only at 1280x800 and only for kinds 0 to 5.
            if (resolution == 1 && kind < 6) { // the report with this page's charts
                FileOutput output;
                output.path = QDir(dir).filePath(QStringLiteral("analysis_report_kind%1.pdf").arg(kind));
                ctrl.Form()->RaveSystem().SetDialogs(&output);
                ctrl.Print();
                EXPECT_TRUE(QFile::exists(output.path));
            }
            // Each page is destroyed before the next kind opens.
            m_main.reset();
        }
    }
}

TEST_F(AnalyzeScreen, AWHOTestStoppedBeforeItsLastStageShowsNoUptakeAnywhere)
{
    // Two stored tests stopped the same way, so the previous result also has no uptake.
    Save(*WHOStoppedInStage2());
    Save(*WHOStoppedInStage2());
    CKytAnalyzeCtrl &ctrl = Open(WHOStoppedInStage2(), 2);
    TAnalyzeForm &form = *ctrl.Form();
    EXPECT_EQ(form.MaximalVO2lminEdit()->text(), "0.0");
    EXPECT_EQ(form.MaximalVO2mlminkgEdit()->text(), "0.0");
    EXPECT_EQ(form.ClassificationEdit()->text(), "Not classified");
    // The previous result reads zero and is not classified, like the current one.
    EXPECT_EQ(form.PreviousResultEdit()->text(), "0.00 - Not classified");
    // Only the stage whose heart rate was taken, and no line.
    ChartView *who = form.WHOAnalyzeChart();
    EXPECT_EQ(Points(who, "WHOHRPointsSeries"), (std::vector<std::pair<double, double>>{{50, 100}}));
    EXPECT_EQ(TAnalyzeForm::Series(who, "WHOHRLineSeries").Count(), 0);

    CancelledOutput output;
    form.RaveSystem().SetDialogs(&output);
    QTest::mouseClick(form.PrintImage(), Qt::LeftButton);
    ASSERT_EQ(output.seen.size(), 1u);
    // The report carries the zeros with two decimals, while the page shows one.
    EXPECT_EQ(output.seen[0].Param("MaximalO2lmin"), "0.00");
    EXPECT_EQ(output.seen[0].Param("MaximalO2mlkgmin"), "0.00");
    EXPECT_EQ(output.seen[0].Param("Classification"), "Not classified");
}

TEST_F(AnalyzeScreen, AYMCAStageWithoutItsHeartRateStaysOffTheChart)
{
    CKytAnalyzeCtrl &ctrl = Open(YMCAStoppedIn539(), 1, false);
    TAnalyzeForm &form = *ctrl.Form();
    // 3.26 l/min rounds to 3.3.
    EXPECT_EQ(form.MaximalVO2lminEdit()->text(), "3.3");
    ChartView *ymca = form.YMCAAnalyzeChart();
    EXPECT_EQ(Points(ymca, "YMCAMeasPointSeries"), (std::vector<std::pair<double, double>>{{300, 108}, {600, 128}}));
    // The line still ends at the maximal rate, at the workload worked out from stages 1 and 2.
    EXPECT_EQ(Points(ymca, "YMCAHRLineSeries").back(), (std::pair<double, double>{1379, 180}));
    m_main.reset();

    // Three stages without the first one's rate: the line leaves out (300, 0) as well.
    CKytAnalyzeCtrl &noFirst = Open(YMCA(185, 600, 750, 0, 170, 180), 1, false);
    ymca = noFirst.Form()->YMCAAnalyzeChart();
    EXPECT_EQ(Points(ymca, "YMCAMeasPointSeries"), (std::vector<std::pair<double, double>>{{600, 170}, {750, 180}}));
    EXPECT_EQ(Points(ymca, "YMCAHRLineSeries"), (std::vector<std::pair<double, double>>{{600, 170}, {824, 185}}));
}

// A test stopped in its second 0, once its ergometer had answered, is kept with the one
// all-zero sample it starts with and nothing else: every kind shows, saves and prints it
// without an uptake.
TEST_F(AnalyzeScreen, ATestOfSecondZeroAloneShowsAndPrintsNoResult)
{
    // Generic lambda, so records of every type pass through the same Open and Save overloads.
    const auto check = [&](auto record, int32_t kind) {
        SCOPED_TRACE(kind);
        // A single value-initialized sample replaces whatever the helper set, so every field is
        // zero.
        record->SetData(SampleList{TestParams::TestData{}});
        CKytAnalyzeCtrl &ctrl = Open(std::move(record), kind);
        TAnalyzeForm &form = *ctrl.Form();
        // Only Astrand, YMCA and WHO show an uptake edit that must read 0.0.
        if (kind == 0 || kind == 1 || kind == 2)
            EXPECT_EQ(form.MaximalVO2lminEdit()->text(), "0.0");
        CancelledOutput output;
        form.RaveSystem().SetDialogs(&output);
        QTest::mouseClick(form.PrintImage(), Qt::LeftButton);
        // One click must give exactly one report, even with no result.
        EXPECT_EQ(output.seen.size(), 1u);
        EXPECT_FALSE(form.grab().isNull());
        m_main.reset();
    };
    check(NewRecord<CKytAstrand>(), 0);
    check(NewRecord<CKytYMCA>(), 1);
    check(NewRecord<CKytWHO>(), 2);
    // Custom and PWC keep their protocol and stage settings; only their samples are replaced.
    check(Custom(), 3);
    check(PWC(), 4);
    check(NewRecord<CKytManual>(), 5);
}
