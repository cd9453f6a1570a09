#pragma once

#include "core/CKytTestSettings.h"
#include "core/CKytTimer.h"
#include "core/TestParams.h"
#include "core/TestRecords.h"
#include "screens/ScreenControllers.h"
#include "screens/TTestForm.h"
#include "testengine/TestEnvironment.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AstrandTest;
class CKytCustomProtocol;
class CKytPerson;
class CMainCtrl;
class CustomProtocol;
class ManualTest;
class PWCTest;
class QWidget;
class Test;
class WHOTest;
class YMCATest;

class BackgroundBikeSource;

// What the test controller reaches outside itself. Tests replace the dialogs, the test
// objects and the clock; the application leaves the defaults (prompt and notification
// dialogs, the real test kinds on the process environment, the steady clock).
struct TestScreenSeams
{
    // What a test object of a kind is made from (the person's and settings' values).
    struct TestArgs
    {
        std::string PortName;
        int32_t RPM = 0;
        int32_t Female = 0;
        int32_t Age = 0;
        int32_t WeightKg = 0;
        int32_t HeightCm = 0;
        CKytTestSettings Settings;
        CKytCustom *CustomRecord = nullptr;
        TestEnvironment Environment;
    };

    // OK/Cancel question, polled while messages are processed; 1 OK, 2 Cancel.
    std::function<int(const QString &text)> Ask;
    // A message with OK that the caller does not wait for.
    std::function<void(const QString &text)> Notify;
    // A test object of the kind; null: the real one.
    std::function<std::unique_ptr<Test>(int32_t kind, const TestArgs &args)> MakeTest;
    // The devices, prompt and tools of the test objects; null members: the process's.
    TestEnvironment Environment;
    // The application's background device prober; used when Environment.Bikes is null (the
    // screen makes one of its own when this is null too).
    std::shared_ptr<BackgroundBikeSource> Prober;
    std::shared_ptr<CKytTimer::Clock> Clock = CKytTimer::SteadyClock();
    // The parent of the page; null: the main controller's main window.
    QWidget *Owner = nullptr;
};

// The test screen: builds the test object of the chosen kind, runs it from START to the
// saved result and hands over to the analysis. One owner: the main controller, which
// deletes the controller (and its page) once the click that ended the screen is done.
class CKytTestCtrl final : public TestScreen, public TestOutcome, private TTestFormController
{
public:
    // protocol: the custom protocol chosen in the wizard (kind 3 only; may be null).
    CKytTestCtrl(CMainCtrl *mainCtrl, CKytPerson *person, int32_t kind, const CKytTestSettings &settings,
                 const CKytCustomProtocol *protocol = nullptr, TestScreenSeams seams = {});
    ~CKytTestCtrl() override;

    CKytTestCtrl(const CKytTestCtrl &) = delete;
    CKytTestCtrl &operator=(const CKytTestCtrl &) = delete;

    // TestScreen
    void Show() override;
    void Hide() override;
    const TestOutcome *Outcome() const override { return m_saved || m_finishedOk ? this : nullptr; }

    // TestOutcome: what the analysis reads of the finished test.
    const CKytBaseTest &Record() const override;
    CKytPerson *Person() const override { return m_person; }
    int32_t Kind() const override { return m_kind; }
    std::vector<TestParams::TestData> Samples() const override { return m_samples; }
    bool Saved() const override { return m_saved; }

    // The operations of the page (public for tests that drive them by hand).
    void SetupForm() override;
    void ToggleTest() override;
    void OnTick() override;
    void OnSecondTick() override;
    void Back() override;
    void GoHome() override;
    void StartTest();
    void StopTest();
    void FinishTest(bool success, bool offerAnalysis = true);

    static QString FormatTime(int32_t seconds);

    TTestForm *Form() const { return m_form; }
    Test *CurrentTest() const { return m_test.get(); }
    bool IsRunning() const { return m_running; }
    bool IsFinished() const { return m_finished; }
    int32_t CurrentWorkload() const { return m_workload; }
    const std::vector<int32_t> &WorkloadList() const { return m_workloadList; }
    const TestStatus &LastStatus() const { return m_status; }
    // How many times a test of this screen was offered to the data manager.
    int SaveCount() const { return m_saveCount; }
    // The device probe's background worker (null when the seams bring their own devices).
    BackgroundBikeSource *Prober() const { return m_prober.get(); }

private:
    void TranslateForm();
    void SetUpTest();
    void SetUpManualAxis();
    void SetUpCustomAxis();
    void DrawReferenceLines();
    void DrawFutureWorkload();
    void AddFutureWorkloadPoint(int32_t value, int32_t second);
    void ShowValues(const TestStatus &status, int32_t displayType);
    void AddChartPoints(const TestStatus &status, int32_t displayType);
    void NotStarted();
    void HandleEvent(TestStatus &status);
    bool HoldEndOnHeldReadings(TestStatus &status);
    void EndSilent();
    void ClearRun();
    void EndWithNothingKept(bool noErgometer);
    QString NoAnswerText() const;
    // The run is over (STOP confirmed, or the ergometer gone): the timers stop, START is back.
    void EndRun();
    void SaveTest();
    void OfferAnalysis();
    void DeleteTests();
    void LeaveToMenu();
    bool SetKindWorkload(int32_t workload);
    int32_t DisplayType() const;
    QString T(const char *key) const;
    int Ask(const QString &text);
    void Notify(const QString &text);

    AstrandTest *AsAstrand() const;
    YMCATest *AsYMCA() const;
    WHOTest *AsWHO() const;
    PWCTest *AsPWC() const;
    ManualTest *AsManual() const;
    CustomProtocol *AsCustom() const;

    CMainCtrl *m_mainCtrl;
    TestScreenSeams m_seams;
    QPointer<TTestForm> m_form;
    CKytPerson *m_person;
    int32_t m_kind;
    const CKytCustomProtocol *m_protocol;
    std::shared_ptr<BackgroundBikeSource> m_prober;
    uint64_t m_proberOpened = 0;

    bool m_running = false;
    bool m_halfTick = false;
    bool m_finished = false;
    bool m_finishedOk = false;
    bool m_saved = false;
    bool m_started = false;     // a test of this object has been started once
    bool m_inPrompt = false;    // a question of this screen is open
    bool m_starting = false;    // START waits for the device
    bool m_endPending = false;  // an end that came while a question was open
    bool m_endSuccess = false;
    bool m_leaving = false;     // Home or Cancel: the page is going
    bool m_hrPresetDone = false;
    bool m_endHeld = false;     // an end reached on held readings waits for an answer
    bool m_ergometerGone = false; // the test ended on the ergometer's silence
    bool m_ticked = false;        // the running test has been ticked
    uint32_t m_idleWorkload = 0;  // the stepper at START
    QString m_endNotice;          // said with the analysis question
    int32_t m_heldCode = 0;
    int32_t m_heldValue = 0;
    int m_saveCount = 0;

    std::unique_ptr<Test> m_test;
    CKytAstrand m_astrand;
    CKytWHO m_who;
    CKytYMCA m_ymca;
    CKytPWC m_pwc;
    CKytManual m_manual;
    CKytCustom m_custom;
    CKytTestSettings m_settings;
    std::vector<TestParams::TestData> m_samples;

    int32_t m_workload = 0;
    int32_t m_keptWhoWorkload = 0;
    int32_t m_resultValue = 0;
    int32_t m_resultSecond = 0; // the status second that gave the result value
    int32_t m_lastFutureSecond = -1;
    std::vector<int32_t> m_workloadList;
    TestStatus m_status;
    bool m_female = false;
    int32_t m_bikeHeartRate = 0;
    int32_t m_bikePedalRate = 0;
    bool m_bikeConnected = false;
    // The idle page's readings as the debug console was last told them.
    std::optional<std::pair<int32_t, int32_t>> m_loggedReadings;
};
