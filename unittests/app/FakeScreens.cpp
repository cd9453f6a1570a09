/*
 * Fake screen controllers that show nothing and only append "name.action" entries to a shared log,
 * together with the factory methods that create them and log "name.create". The Logged base writes
 * "name.deleted" from its destructor, so tests can see when screens are destroyed and in what
 * order. When BuildScreens is false, every factory method except CreateSettings returns null,
 * which makes it look as if those screens do not exist. AskPassword counts its calls and returns
 * whatever answer the test has set.
 */
#include "FakeScreens.h"

namespace {

// Shared base that tags each log entry with the screen's name; the log is shared, so entries still
// land after the factory is gone.
class Logged
{
public:
    Logged(std::shared_ptr<ScreenLog> log, std::string name) : m_log(std::move(log)), m_name(std::move(name)) {}
    // The base destructor runs after the derived one, so a FakeSettings save entry always comes
    // before its deleted entry.
    virtual ~Logged() { Note("deleted"); }
    void Note(const std::string &what) const { m_log->push_back(m_name + "." + what); }

private:
    std::shared_ptr<ScreenLog> m_log;
    std::string m_name;
};

class FakeSettings final : public SettingsScreen, Logged
{
public:
    using Logged::Logged;
    // Like the real controller, its end writes the file unless discarded.
    ~FakeSettings() override
    {
        if (!m_discarded)
            Note("save");
    }
    bool Save() override { Note("save"); return true; }
    // Returns false as if the dialog were cancelled, and logs only that it was shown.
    bool ShowSettingsDialog() override { Note("dialog"); return false; }
    void DiscardWithoutSaving() override
    {
        Note("discard");
        m_discarded = true;
    }

private:
    bool m_discarded = false;
};

class FakeSelection final : public SelectionScreen, Logged
{
public:
    using Logged::Logged;
    void Show() override { Note("show"); }
    void Hide() override { Note("hide"); }
    void ShowProceedHideSkip() override { Note("proceed"); }
    CKytPerson *ChosenPerson() const override { return nullptr; }
    // The fixed kind 2 and 60 RPM are what CreateTest logs as "test.create kind=2 rpm=60" when the
    // controller passes the selection on.
    int32_t ChosenTestKind() const override { return 2; }
    CKytTestSettings ChosenTestSettings() const override
    {
        CKytTestSettings settings;
        settings.SetRPM(60);
        return settings;
    }
    CKytCustomProtocol *ChosenCustomProtocol() const override { return nullptr; }
};

class FakeTest final : public TestScreen, Logged
{
public:
    using Logged::Logged;
    void Show() override { Note("show"); }
    void Hide() override { Note("hide"); }
};

class FakeAnalysis final : public AnalysisScreen, Logged
{
public:
    using Logged::Logged;
    void Show() override { Note("show"); }
    void Hide() override { Note("hide"); }
};

class FakeTraining final : public TrainingScreen, Logged
{
public:
    using Logged::Logged;
    void Show() override { Note("show"); }
};

} // namespace

// The settings screen is created even when BuildScreens is false.
std::unique_ptr<SettingsScreen> FakeScreens::CreateSettings(const QString &)
{
    m_log->push_back("settings.create");
    return std::make_unique<FakeSettings>(m_log, "settings");
}

std::unique_ptr<SelectionScreen> FakeScreens::CreateSelection(CMainCtrl &)
{
    if (!BuildScreens)
        return nullptr;
    m_log->push_back("selection.create");
    return std::make_unique<FakeSelection>(m_log, "selection");
}

std::unique_ptr<TestScreen> FakeScreens::CreateTest(CMainCtrl &, CKytPerson *, int32_t testKind,
                                                    const CKytTestSettings &settings)
{
    if (!BuildScreens)
        return nullptr;
    // Logs the kind and RPM it receives, so tests can see what the controller carried over from
    // the selection.
    m_log->push_back("test.create kind=" + std::to_string(testKind) + " rpm=" + std::to_string(settings.RPM));
    return std::make_unique<FakeTest>(m_log, "test");
}

std::unique_ptr<AnalysisScreen> FakeScreens::CreateAnalysis(CMainCtrl &)
{
    if (!BuildScreens)
        return nullptr;
    m_log->push_back("analysis.create");
    return std::make_unique<FakeAnalysis>(m_log, "analysis");
}

std::unique_ptr<TrainingScreen> FakeScreens::CreateTraining(CMainCtrl &)
{
    if (!BuildScreens)
        return nullptr;
    m_log->push_back("training.create");
    return std::make_unique<FakeTraining>(m_log, "training");
}

std::optional<QString> FakeScreens::AskPassword()
{
    // The counter is shared, so a test holding a copy can still read it after the factory has been
    // handed to the controller.
    ++*PasswordRequests;
    return Password;
}
