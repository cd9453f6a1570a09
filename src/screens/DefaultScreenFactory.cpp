#include "screens/DefaultScreenFactory.h"

namespace {

class ApplicationScreens final : public ScreenFactory
{
public:
    std::unique_ptr<SettingsScreen> CreateSettings(const QString &) override { return nullptr; }
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &, CKytPerson *, int32_t, const CKytTestSettings &) override
    {
        return nullptr;
    }
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &) override { return nullptr; }
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &) override { return nullptr; }
    std::optional<QString> AskPassword() override { return std::nullopt; }
};

} // namespace

std::unique_ptr<ScreenFactory> DefaultScreenFactory()
{
    return std::make_unique<ApplicationScreens>();
}
