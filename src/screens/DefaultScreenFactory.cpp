/*
 * Builds the application's real screens for CMainCtrl: a settings screen around CKytBSettingsCtrl,
 * the selection, test, analysis and training controllers, and the password prompt. The factory
 * keeps one BackgroundBikeSource, made when the first test or training screen is built and handed
 * to each later one through its seams, so those screens share one prober. A test whose custom
 * protocol cannot run gives a notice and a null screen, which CMainCtrl answers by leaving the
 * wizard at the selection.
 */
#include "screens/DefaultScreenFactory.h"

#include "core/CKytSettings.h"
#include "core/CKytSettingsCtrl.h"
#include "core/CKytTouchCtrl.h"
#include "core/TextCtrl.h"
#include "screens/CKytAnalyzeCtrl.h"
#include "screens/CKytBSettingsCtrl.h"
#include "screens/CKytSelectionCtrl.h"
#include "screens/CKytTestCtrl.h"
#include "screens/CKytTrainerCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/TEnterPasswordForm.h"
#include "testengine/BackgroundBikeSource.h"
#include "testengine/CustomProtocol.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TNotificationForm.h"

#include <QFrame>

namespace {

// The settings screen: "Settings.ini" read at construction, written on request and at
// its end, and the settings dialog.
class SettingsDialog final : public SettingsScreen
{
public:
    explicit SettingsDialog(const QString &fileName)
        : m_ctrl(fileName)
    {
        // Settings notices open a notification form whose front panel is registered with the touch
        // controller; when no form comes back, nothing is registered.
        m_ctrl.SetNotifier([](const QString &text) {
            if (TNotificationForm *notice = TNotificationForm::Notify(text))
                CKytTouchCtrl::Instance().RegisterWindow(notice->FrontPanel(), 0);
        });
    }

    bool Save() override { return m_ctrl.Save(); }
    bool ShowSettingsDialog() override { return m_ctrl.ShowSettingsDialog(); }
    // Turns off the settings controller's write at destruction; CMainCtrl uses this when it ends
    // without saving.
    void DiscardWithoutSaving() override { m_ctrl.SetSaveOnDestruction(false); }

private:
    CKytBSettingsCtrl m_ctrl;
};

class ApplicationScreens final : public ScreenFactory
{
public:
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &fileName) override
    {
        return std::make_unique<SettingsDialog>(fileName);
    }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &main) override
    {
        return std::make_unique<CKytSelectionCtrl>(main, main.MainWindow());
    }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                           const CKytTestSettings &settings) override
    {
        // The custom protocol comes from the current selection; with no selection it is null.
        const CKytCustomProtocol *protocol = main.Selection() ? main.Selection()->ChosenCustomProtocol() : nullptr;
        // One prober for the program's run: a screen that ends never waits for its worker.
        if (!m_prober)
            m_prober = std::make_shared<BackgroundBikeSource>();
        TestScreenSeams seams;
        // The prober is copied into the seams, so the factory and the screen both hold it.
        seams.Prober = m_prober;
        try {
            return std::make_unique<CKytTestCtrl>(&main, person, testKind, settings, protocol, std::move(seams));
        } catch (const CustomProtocol::EInvalidProtocol &) {
            // A protocol another program stored that cannot run: the wizard stays where it is.
            TNotificationForm::Notify(
                TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_InvalidProtocol")));
            // The null result makes NextStep put the wizard back at step 0.
            return nullptr;
        }
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &main) override
    {
        // The test page stays alive, hidden, as long as the analysis of its test.
        const TestOutcome *outcome = main.Test() ? main.Test()->Outcome() : nullptr;
        return std::make_unique<CKytAnalyzeCtrl>(&main, outcome);
    }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &main) override
    {
        if (!m_prober)
            m_prober = std::make_shared<BackgroundBikeSource>();
        TrainerScreenSeams seams;
        seams.Prober = m_prober;
        return std::make_unique<CKytTrainerCtrl>(&main, std::move(seams));
    }
    std::optional<QString> AskPassword() override { return TEnterPasswordForm::AskPassword(); }

private:
    std::shared_ptr<BackgroundBikeSource> m_prober;
};

} // namespace

std::unique_ptr<ScreenFactory> DefaultScreenFactory()
{
    // Each call returns a new factory with its own prober, made on first need.
    return std::make_unique<ApplicationScreens>();
}
