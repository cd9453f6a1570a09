#include "screens/DefaultScreenFactory.h"

#include "core/CKytSettings.h"
#include "core/CKytSettingsCtrl.h"
#include "screens/MessageBoxes.h"

#include <QCoreApplication>
#include "core/TextCtrl.h"
#include "screens/CKytTestCtrl.h"
#include "screens/CKytTrainerCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/TNotificationForm.h"
#include "testengine/CustomProtocol.h"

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
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                           const CKytTestSettings &settings) override
    {
        const CKytCustomProtocol *protocol = main.Selection() ? main.Selection()->ChosenProtocol() : nullptr;
        try {
            return std::make_unique<CKytTestCtrl>(&main, person, testKind, settings, protocol);
        } catch (const CustomProtocol::EInvalidProtocol &) {
            // A protocol another program stored that cannot run: the wizard stays where it is.
            TNotificationForm::Notify(
                TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_InvalidProtocol")));
            return nullptr;
        }
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &main) override
    {
        return std::make_unique<CKytTrainerCtrl>(&main);
    }
    std::optional<QString> AskPassword() override { return std::nullopt; }
};

} // namespace

std::unique_ptr<ScreenFactory> DefaultScreenFactory()
{
    return std::make_unique<ApplicationScreens>();
}
