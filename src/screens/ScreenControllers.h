#pragma once

#include "core/CKytTestSettings.h"
#include "core/TestParams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CKytBaseTest;
class CKytCustomProtocol;
class CKytPerson;
class CMainCtrl;

// What the main controller needs of each screen it creates, shows, hides and deletes.
// The screen controllers implement these; tests drive the navigation with fakes.

// The selection wizard (protocol, person, test settings).
class SelectionScreen
{
public:
    virtual ~SelectionScreen() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Back from the test page: the wizard's proceed picture shows, the skip button not.
    virtual void ShowProceedHideSkip() = 0;
    // The wizard's choices, read when the test screen is made.
    virtual CKytPerson *ChosenPerson() const = 0;
    virtual int32_t ChosenTestKind() const = 0;
    virtual CKytTestSettings ChosenTestSettings() const = 0;
    // The custom protocol of a custom test (an element of the data manager's list), else null.
    virtual CKytCustomProtocol *ChosenCustomProtocol() const = 0;
};

// What the analysis screen reads of a finished test from the test screen: the record as
// it was saved (or would have been, should the save have failed), the person, the kind
// 0..5 and the samples in the order they were taken.
class TestOutcome
{
public:
    virtual ~TestOutcome() = default;
    virtual const CKytBaseTest &Record() const = 0;
    virtual CKytPerson *Person() const = 0;
    virtual int32_t Kind() const = 0;
    virtual std::vector<TestParams::TestData> Samples() const = 0;
    // False when the data manager refused the record.
    virtual bool Saved() const = 0;
};

// The test page; stays alive, hidden, while the analysis shows.
class TestScreen
{
public:
    virtual ~TestScreen() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The finished test, once there is one; null before.
    virtual const TestOutcome *Outcome() const { return nullptr; }
};

class AnalysisScreen
{
public:
    virtual ~AnalysisScreen() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class TrainingScreen
{
public:
    virtual ~TrainingScreen() = default;
    virtual void Show() = 0;
};

// The settings controller: it read "Settings.ini" into the settings record when it was
// made; it writes the file and runs the modal settings dialog.
class SettingsScreen
{
public:
    virtual ~SettingsScreen() = default;
    virtual bool Save() = 0;
    // True when the dialog was confirmed.
    virtual bool ShowSettingsDialog() = 0;
    // Ends the controller without the write its destructor would do (the close
    // picture's way out leaves the file as it is).
    virtual void DiscardWithoutSaving() = 0;
};

// Makes the screens. A screen that does not exist yet comes back null; the main
// controller then stays on the menu.
class ScreenFactory
{
public:
    virtual ~ScreenFactory() = default;
    virtual std::unique_ptr<SettingsScreen> CreateSettings(const QString &fileName) = 0;
    virtual std::unique_ptr<SelectionScreen> CreateSelection(CMainCtrl &main) = 0;
    virtual std::unique_ptr<TestScreen> CreateTest(CMainCtrl &main, CKytPerson *person, int32_t testKind,
                                                   const CKytTestSettings &settings) = 0;
    virtual std::unique_ptr<AnalysisScreen> CreateAnalysis(CMainCtrl &main) = 0;
    virtual std::unique_ptr<TrainingScreen> CreateTraining(CMainCtrl &main) = 0;
    // The modal password dialog of the database opening; no value when cancelled.
    virtual std::optional<QString> AskPassword() = 0;
};
