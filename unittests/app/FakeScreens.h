#pragma once

#include "screens/ScreenControllers.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the fake screens did, in order ("selection.show", "test.create kind=2", ...).
using ScreenLog = std::vector<std::string>;

// Screens that only write down what the main controller asks of them.
class FakeScreens final : public ScreenFactory
{
public:
    explicit FakeScreens(std::shared_ptr<ScreenLog> log) : m_log(std::move(log)) {}

    std::unique_ptr<SettingsScreen> CreateSettings(const QString &fileName) override;
    std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &main) override;
    std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                           const CKytTestSettings &settings) override;
    std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &main) override;
    std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &main) override;
    std::optional<QString> AskPassword() override;

    // The typed password (none: cancelled) and how often it was asked for.
    std::optional<QString> Password;
    std::shared_ptr<int> PasswordRequests = std::make_shared<int>(0);
    // False: the screens of the test road and training do not exist yet.
    bool BuildScreens = true;

private:
    std::shared_ptr<ScreenLog> m_log;
};
