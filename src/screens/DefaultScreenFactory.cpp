#include "screens/DefaultScreenFactory.h"

#include "core/TextCtrl.h"
#include "screens/CKytTestCtrl.h"
#include "screens/CMainCtrl.h"
#include "screens/TNotificationForm.h"
#include "testengine/BackgroundBikeSource.h"
#include "testengine/CustomProtocol.h"

namespace {

class ApplicationScreens final : public ScreenFactory
{
public:
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override { return nullptr; }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                           const CKytTestSettings &settings) override
    {
        const CKytCustomProtocol *protocol = main.Selection() ? main.Selection()->ChosenProtocol() : nullptr;
        // One prober for the program's run: a screen that ends never waits for its worker.
        if (!m_prober)
            m_prober = std::make_shared<BackgroundBikeSource>();
        TestScreenSeams seams;
        seams.Prober = m_prober;
        try {
            return std::make_unique<CKytTestCtrl>(&main, person, testKind, settings, protocol, std::move(seams));
        } catch (const CustomProtocol::EInvalidProtocol &) {
            // A protocol another program stored that cannot run: the wizard stays where it is.
            TNotificationForm::Notify(
                TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_InvalidProtocol")));
            return nullptr;
        }
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &) override { return nullptr; }
    std::optional<QString> AskPassword() override { return std::nullopt; }

private:
    std::shared_ptr<BackgroundBikeSource> m_prober;
};

} // namespace

std::unique_ptr<ScreenFactory> DefaultScreenFactory()
{
    return std::make_unique<ApplicationScreens>();
}
