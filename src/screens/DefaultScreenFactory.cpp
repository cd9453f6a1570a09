#include "screens/DefaultScreenFactory.h"

#include "core/CKytSettings.h"
#include "core/CKytSettingsCtrl.h"
#include "screens/CKytAnalyzeCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/MessageBoxes.h"

#include <QCoreApplication>

namespace {

// "Settings.ini" read at construction and written on request. The settings dialog
// comes with the settings screen.
class SettingsFile final : public SettingsScreen
{
public:
    explicit SettingsFile(const QString &fileName)
        : m_ctrl(fileName, &CKytSettings::Instance())
    {
        m_ctrl.SetReporter([](const QString &message) {
            MessageBoxes::Current().Show(nullptr, MessageBoxes::Icon::Warning,
                                         QCoreApplication::applicationName(), message, QMessageBox::Ok);
        });
    }

    bool Save() override { return m_ctrl.Save(); }
    bool ShowSettingsDialog() override { return false; }
    void DiscardWithoutSaving() override {}

private:
    CKytSettingsCtrl m_ctrl;
};

class ApplicationScreens final : public ScreenFactory
{
public:
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &fileName) override
    {
        return std::make_unique<SettingsFile>(fileName);
    }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &, CKytPerson *, int32_t, const CKytTestSettings &) override
    {
        return nullptr;
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &main) override
    {
        // The test page stays alive, hidden, as long as the analysis of its test.
        const TestOutcome *outcome = main.Test() ? main.Test()->Outcome() : nullptr;
        return std::make_unique<CKytAnalyzeCtrl>(&main, outcome);
    }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &) override { return nullptr; }
    std::optional<QString> AskPassword() override { return std::nullopt; }
};

} // namespace

std::unique_ptr<ScreenFactory> DefaultScreenFactory()
{
    return std::make_unique<ApplicationScreens>();
}
