/*
 * Backs the settings dialog: fills the form from the settings record, writes the user's choices
 * back and saves them, switches the attached database, and fills the serial-port list from a
 * background search. ShowSettingsDialog fixes the order: FillForm, the modal exec,
 * StopSerialSearch, then TakeOverForm only on OK. A new language is parsed into a separate text
 * table and copied over the shared one only when it loaded. The search is started by
 * StartSerialSearch; PollSerialSearch creates the search thread on its first call and reads found
 * ports on later calls until its limit stops it.
 */
#include "screens/CKytBSettingsCtrl.h"

#include "core/CKytSettings.h"
#include "core/CKytTouchCtrl.h"
#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "datamanager/CKytBDataManager.h"
#include "ergometer/ComSearchThread.h"
#include "screens/TDirectorySelectionForm.h"
#include "screens/TEnterPasswordForm.h"
#include "screens/TSettingsForm.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TNotificationForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// Reading polls allowed per search, counted from 0: after the creating call, ticks 0..10 read
// ports and tick 11 stops the search, so at the 1000 ms timer interval a search lasts about twelve
// seconds.
constexpr int kMaxSearchPolls = 11;

// Texts come from the "SettingsCtrl" context; a language without that context yields an empty
// string, which TextOr turns into the English fallback.
QString Text(const char *key)
{
    try {
        return TextCtrl::Instance().GetText(QStringLiteral("SettingsCtrl"), QString::fromLatin1(key));
    } catch (const TextCtrl::EContextNotFound &) {
        return QString();
    }
}

// A translated text, or the English one when the loaded language lacks it.
QString TextOr(const char *key, const char *english)
{
    const QString text = Text(key);
    return text.isEmpty() ? QString::fromUtf8(english) : text;
}

void ShowError(const QString &text)
{
    MessageBoxes::Current().Show(nullptr, MessageBoxes::Icon::Critical, QCoreApplication::applicationName(), text,
                                 QMessageBox::Ok);
}

// Builds the message in a fixed order: the reason, the path in native separators, the driver's
// error detail (left out for a cancelled prompt), then a note that the old database stays
// attached. For WrongPassword with Error "bad key", the result is the wrong-password line, a blank
// line, the path, "bad key", a blank line and the note.
QString SwitchFailedText(const DatabaseKeySequence::Result &result, const QString &path)
{
    using DatabaseKeySequence::Outcome;
    QString text;
    switch (result.Status) {
    case Outcome::WrongPassword:
        text = TextOr("_WrongPassword", "The password is wrong.");
        break;
    case Outcome::Cancelled:
        text = TextOr("_NoPassword", "No password was given.");
        break;
    default:
        text = TextOr("_DatabaseNotOpened", "The database file could not be opened.");
        break;
    }
    text += QStringLiteral("\n\n") + QDir::toNativeSeparators(path);
    if (!result.Error.empty() && result.Status != Outcome::Cancelled)
        text += QStringLiteral("\n") + QString::fromStdString(result.Error);
    return text + QStringLiteral("\n\n") + TextOr("_DatabaseKept", "The database in use stays open.");
}

} // namespace

// A null manager falls back to the shared data manager, so m_manager is non-null unless that
// instance is null; errors from the base class are reported in a critical message box.
CKytBSettingsCtrl::CKytBSettingsCtrl(const QString &fileName, CBaseKytDataManager *manager)
    : CKytSettingsCtrl(fileName, &CKytSettings::Instance()),
      m_manager(manager ? manager : CKytBDataManager::Instance())
{
    SetReporter([](const QString &message) { ShowError(message); });
}

CKytBSettingsCtrl::~CKytBSettingsCtrl()
{
    // The search is stopped while the form still exists, so its timer is halted and the button
    // re-enabled before the form is destroyed; the settings are saved last.
    StopSerialSearch();
    m_form.reset();
    if (m_saveOnDestruction)
        Save();
}

QStringList CKytBSettingsCtrl::ListLanguageFiles(const QString &folder)
{
    QStringList names;
    // Hidden and system files are listed too; only names ending in ".xml", in any letter case, are
    // kept.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && entry.fileName().endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            names.append(entry.fileName());
    }
    // Case-insensitive order, with ties broken case-sensitively so equal-looking names keep a
    // fixed order: "A.xml" sorts before "a.xml".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

QString CKytBSettingsCtrl::CurrentDatabaseFile() const
{
    // Empty when there is no manager or no attached database.
    const CaKytDatabase *db = m_manager ? m_manager->GetDatabase() : nullptr;
    return db ? QString::fromStdString(db->GetFileName()) : QString();
}

void CKytBSettingsCtrl::TranslateForm()
{
    if (!m_form)
        return;
    const QString context = QStringLiteral("SettingsForm");
    TextCtrl &texts = TextCtrl::Instance();
    // One catch covers the whole list: all captions use the same context, so if it is missing none
    // of them is translated.
    try {
        texts.TranslateControl(context, m_form->HeadLabel);
        texts.TranslateControl(context, m_form->UnitsLabel);
        texts.TranslateControl(context, m_form->LanguageLabel);
        texts.TranslateControl(context, m_form->SerialLabel);
        texts.TranslateControl(context, m_form->SerialSearchButton);
        texts.TranslateControl(context, m_form->DatabaseLocationLabel);
        texts.TranslateControl(context, m_form->DBSpeedButton);
        texts.TranslateControl(context, m_form->SaveButton);
        texts.TranslateControl(context, m_form->CancelButton);
        texts.TranslateControl(context, m_form->SISpeedButton);
        texts.TranslateControl(context, m_form->USSpeedButton);
        texts.TranslateControl(context, m_form->MaxResolutionSpeedButton);
        texts.TranslateControl(context, m_form->ResolutionLabel);
    } catch (const TextCtrl::EContextNotFound &) {
        // A language file without this form keeps the captions it had.
    }
}

void CKytBSettingsCtrl::FillForm()
{
    // Needs m_form to exist; ShowSettingsDialog creates it before calling.
    const CKytSettings &s = Record();
    TSettingsForm &f = *m_form;

    f.LanguageComboBox->clear();
    f.LanguageComboBox->addItems(ListLanguageFiles(m_languageFolder));
    // Letter case counts, as it does in the file name.
    f.LanguageComboBox->setCurrentIndex(f.LanguageComboBox->findText(s.Language, Qt::MatchFixedString | Qt::MatchCaseSensitive));

    (s.Units ? f.SISpeedButton : f.USSpeedButton)->setChecked(true);
    // A stored resolution outside 0..2 checks no button; TakeOverForm then reads it back as 2.
    switch (s.Resolution) {
    case 0: f.LoResSpeedButton->setChecked(true); break;
    case 1: f.HiResSpeedButton->setChecked(true); break;
    case 2: f.MaxResolutionSpeedButton->setChecked(true); break;
    default: break;
    }

    f.DBComboBox->clear();
    const QString current = CurrentDatabaseFile();
    if (!current.isEmpty()) {
        f.DBComboBox->addItem(current);
        f.DBComboBox->setCurrentIndex(0);
    }
    f.DBComboBox->setToolTip(current);

    f.SerialComboBox->clear();
    // The list starts with only the stored port; clearing m_shownPorts makes any non-empty search
    // result replace it.
    f.SerialComboBox->addItem(s.SerialPort);
    m_shownPorts.clear(); // what the list shows now
    f.SerialComboBox->setCurrentIndex(0);
    f.SerialSearchButton->setEnabled(true);
}

bool CKytBSettingsCtrl::ShowSettingsDialog()
{
    if (!m_form)
        m_form = std::make_unique<TSettingsForm>(nullptr, this);
    FillForm();
    // The modal loop blocks here; the search is stopped whatever the result, so no thread outlives
    // the dialog.
    const int result = m_form->exec();
    StopSerialSearch();
    if (result != TSettingsForm::ResultOk)
        return false;
    TakeOverForm();
    return true;
}

void CKytBSettingsCtrl::TakeOverForm()
{
    CKytSettings &s = Record();
    TSettingsForm &f = *m_form;

    // No entry selected (the setting matches no file exactly) keeps the language in use.
    const QString chosen = f.LanguageComboBox->currentIndex() >= 0 ? f.LanguageComboBox->currentText() : s.Language;
    const bool languageChanged = chosen != s.Language;
    s.SetUnits(f.SISpeedButton->isChecked());
    // No database attached: the path of the settings stays as it was.
    if (!f.DBComboBox->currentText().isEmpty())
        s.SetDatabasePath(f.DBComboBox->currentText());
    if (f.SerialComboBox->currentIndex() >= 0)
        s.SetSerialPort(f.SerialComboBox->currentText());
    // Neither low nor high checked counts as maximum resolution, 2.
    const int resolution = f.LoResSpeedButton->isChecked() ? 0 : f.HiResSpeedButton->isChecked() ? 1 : 2;
    const bool resolutionChanged = resolution != s.Resolution;
    s.Resolution = resolution;

    // A file that is not a language file must not reach the settings: the next start
    // would end on it.
    if (!languageChanged || LoadLanguage(chosen))
        s.SetLanguage(chosen);
    Save();

    if (resolutionChanged) {
        const QString text = TextOr("_RestartProgram", "The new resolution takes effect when the program is started again.");
        if (m_notifier)
            m_notifier(text);
        else
            TNotificationForm::Notify(text); // registered for touch with its front panel
    }
}

bool CKytBSettingsCtrl::LoadLanguage(const QString &fileName)
{
    const QString path = QDir(m_languageFolder).filePath(fileName);
    // Parsing into a local table leaves the shared one untouched when the file is rejected; the
    // assignment then replaces the whole shared table.
    TextCtrl candidate;
    bool loaded = false;
    try {
        loaded = candidate.LoadFile(path);
    } catch (const TextCtrl::EInvalidFile &) {
        loaded = false;
    }
    if (!loaded) {
        ShowError(TextOr("_LanguageNotLoaded", "This file is not a language file of the program; the language stays as it was.")
                  + QStringLiteral("\n\n") + QDir::toNativeSeparators(path));
        return false;
    }
    TextCtrl::Instance() = candidate;
    return true;
}

void CKytBSettingsCtrl::ChooseDatabaseFile()
{
    std::optional<QString> path;
    if (m_chooser) {
        path = m_chooser();
    } else {
        TDirectorySelectionForm browser(nullptr);
        if (browser.exec() == TDirectorySelectionForm::ResultOk)
            path = browser.ChosenFile();
    }
    if (path && !path->isEmpty())
        SwitchDatabase(*path);
}

DatabaseKeySequence::Result CKytBSettingsCtrl::OpenDatabase(const QString &path)
{
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    // A file another program holds locked fails after a short wait, not the default
    // long one meant for shared writes: the user-interface thread waits here.
    db->SetBusyRetryLimit(m_lockWaitMs);
    const DatabaseKeySequence::PasswordPrompt prompt
        = m_passwordPrompt ? m_passwordPrompt : DatabaseKeySequence::PasswordPrompt(&TEnterPasswordForm::AskPassword);
    DatabaseKeySequence::Result result = DatabaseKeySequence::Open(*db, path.toStdString(), prompt);
    // On failure the new database is destroyed here and the one in use stays attached.
    if (!result.Ok())
        return result;
    // The short lock wait only covers opening; the attached database goes back to the default
    // retry limit.
    db->SetBusyRetryLimit(CKytDatabase_SQLite::kDefaultBusyRetryLimit);
    Record().SetEncryption(result.Encryption);
    // The manager takes ownership; the encryption the key sequence found is recorded in the
    // settings first.
    m_manager->AttachDatabase(std::move(db));
    return result;
}

bool CKytBSettingsCtrl::SwitchDatabase(const QString &path)
{
    // An import holds pointers into the loaded groups; a new attachment would pull them
    // from under it.
    const auto *dataManager = dynamic_cast<const CKytBDataManager *>(m_manager);
    // An injected busy check wins; without one, only a CKytBDataManager can report an import, and
    // any other manager never counts as busy.
    const bool busy = m_busy ? m_busy() : dataManager && dataManager->IsImporting();
    if (busy) {
        ShowError(TextOr("_ImportRunning", "An import is running. The database can be changed when it has finished."));
        return false;
    }
    DatabaseKeySequence::Result result;
    // Exceptions from opening become OpenFailed with their message, so they reach the user as the
    // same error box.
    try {
        result = OpenDatabase(path);
    } catch (const std::exception &e) {
        result.Status = DatabaseKeySequence::Outcome::OpenFailed;
        result.Error = e.what();
    }
    if (!result.Ok()) {
        ShowError(SwitchFailedText(result, path));
        return false;
    }
    if (m_form) {
        const QString current = CurrentDatabaseFile();
        // The list is empty when no database was attached before; otherwise its single entry is
        // replaced.
        if (m_form->DBComboBox->count() == 0)
            m_form->DBComboBox->addItem(current);
        else
            m_form->DBComboBox->setItemText(0, current);
        m_form->DBComboBox->setCurrentIndex(0);
        m_form->DBComboBox->setToolTip(current);
    }
    return true;
}

void CKytBSettingsCtrl::StartSerialSearch()
{
    if (!m_form)
        return;
    // Disabling the button keeps a second start from overlapping until StopSerialSearch re-enables
    // it.
    m_form->SerialConnectionTimer->start(1000);
    m_form->SerialSearchButton->setEnabled(false);
}

void CKytBSettingsCtrl::PollSerialSearch()
{
    // The thread is created on the first call only; ports are read from the next call on, and that
    // call does not count against the limit.
    if (!m_search) {
        m_search = std::make_unique<ComSearchThread>(false);
        return;
    }
    const int tick = m_ticks++;
    if (tick >= kMaxSearchPolls) {
        StopSerialSearch();
        return;
    }
    const std::vector<int32_t> found = m_search->GetPortNumbers();
    // The list is rewritten only for a non-empty result that differs from the last one; ports {3,
    // 4} give "COM3" and "COM4" with COM3 selected.
    if (!found.empty() && found != m_shownPorts && m_form) {
        QComboBox *list = m_form->SerialComboBox;
        list->clear();
        for (const int32_t port : found)
            list->addItem(QStringLiteral("COM%1").arg(port));
        list->setCurrentIndex(0);
    }
    // Stored even when empty, so a later result equal to the last shown one is drawn again after
    // an empty poll.
    m_shownPorts = found;
}

void CKytBSettingsCtrl::StopSerialSearch()
{
    if (m_form) {
        m_form->SerialConnectionTimer->stop();
        m_form->SerialSearchButton->setEnabled(true);
    }
    // Resetting the counter gives the next search its full number of polls.
    m_ticks = 0;
    EndSearchThread();
}

void CKytBSettingsCtrl::EndSearchThread()
{
    if (!m_search)
        return;
    // The thread is told to stop before the object is destroyed.
    m_search->Stop();
    m_search.reset();
}
