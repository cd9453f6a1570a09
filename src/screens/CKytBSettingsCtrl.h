#pragma once

#include "core/CKytSettingsCtrl.h"
#include "database/DatabaseKeySequence.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBaseKytDataManager;
class ComSearchThread;
class TSettingsForm;

// The settings of the process-wide record: "Settings.ini", the settings dialog with its
// serial-port search, and the switch to another database file. User-interface thread.
//
//   CKytBSettingsCtrl settings(CKytSettingsCtrl::DefaultFileName()); // reads the file
//   settings.Save();                // writes it; a failure shows one message box
//   if (settings.ShowSettingsDialog()) ... // modal; true when confirmed
//   TEnterPasswordForm::AskPassword is the password prompt of the start-up's key sequence.
class CKytBSettingsCtrl : public CKytSettingsCtrl
{
public:
    // Asked before a database switch; true refuses the switch (an import is running).
    // Unset: the data manager's own IsImporting.
    using BusyQuery = std::function<bool()>;
    // Shows the restart notice; TNotificationForm unless a test records it.
    using Notifier = std::function<void(const QString &text)>;
    // Chooses a database file; nullopt when the user cancelled.
    using FileChooser = std::function<std::optional<QString>()>;

    // Reads the file into CKytSettings::Instance(). The manager (not owned) is the one
    // the database switch attaches to; null means CKytBDataManager::Instance().
    explicit CKytBSettingsCtrl(const QString &fileName, CBaseKytDataManager *manager = nullptr);
    // Ends a running search, deletes the dialog and writes the file (unless discarded).
    ~CKytBSettingsCtrl() override;

    // The destructor leaves the file as it is (the way out that does not save).
    void DiscardWithoutSaving() { m_saveOnDestruction = false; }

    bool ShowSettingsDialog();
    void TranslateForm();

    // The names of the regular files "*.xml" (any letter case) in the folder, sorted
    // without regard to letter case.
    static QStringList ListLanguageFiles(const QString &folder);

    void ChooseDatabaseFile();
    // Opens the file through the key sequence and attaches it; on any failure a message
    // with the reason, and the database attached before stays attached and untouched.
    bool SwitchDatabase(const QString &path);
    // The opening alone: attaches on success, touches nothing otherwise.
    DatabaseKeySequence::Result OpenDatabase(const QString &path);

    void StartSerialSearch();
    void PollSerialSearch();
    void StopSerialSearch();

    // Null until the first ShowSettingsDialog.
    TSettingsForm *Form() const { return m_form.get(); }
    ComSearchThread *SearchThread() const { return m_search.get(); }
    int SearchTicks() const { return m_ticks; }

    // Seams, set by the application and by tests.
    void SetLanguageFolder(const QString &folder) { m_languageFolder = folder; }
    const QString &LanguageFolder() const { return m_languageFolder; }
    void SetBusyQuery(BusyQuery query) { m_busy = std::move(query); }
    void SetNotifier(Notifier notifier) { m_notifier = std::move(notifier); }
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void SetPasswordPrompt(DatabaseKeySequence::PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }
    // How long the opening waits for a file another program has locked.
    void SetLockWaitMs(int ms) { m_lockWaitMs = ms; }
    // False: the destructor leaves the file as it is (the program's close picture ends
    // it without writing the settings).
    void SetSaveOnDestruction(bool save) { m_saveOnDestruction = save; }

    // The longest a database switch waits for a locked file by default.
    static constexpr int kDefaultLockWaitMs = 2000;

private:
    void FillForm();
    void TakeOverForm();
    // The language file is loaded into a scratch TextCtrl first; false (with a message)
    // when it cannot be read or is no language file.
    bool LoadLanguage(const QString &fileName);
    QString CurrentDatabaseFile() const;
    void EndSearchThread();

    CBaseKytDataManager *m_manager;
    std::unique_ptr<TSettingsForm> m_form;
    std::unique_ptr<ComSearchThread> m_search;
    std::vector<int32_t> m_shownPorts;
    int m_ticks = 0;

    QString m_languageFolder = QStringLiteral("Languages");
    BusyQuery m_busy;
    Notifier m_notifier;
    FileChooser m_chooser;
    DatabaseKeySequence::PasswordPrompt m_passwordPrompt;
    int m_lockWaitMs = kDefaultLockWaitMs;
    bool m_saveOnDestruction = true;
};
