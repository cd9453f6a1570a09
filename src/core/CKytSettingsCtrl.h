#pragma once

#include <QString>

#include <functional>

class CKytSettings;
class IniFile;

// Reads "Settings.ini" into a settings record and writes the record back.
//
//   [Settings]          Sounds, Units, Graphics, Language, SerialPort, Cooldown,
//                       AstrandAutomatic, Resolution
//   [Database]          Optional Path, Encryption
//   [PreviousUser]      ID, Protocol
//   [PreviousTraining]  Mode
//
// Booleans are "1"/"0" and read as numbers (not zero is true); a number that does
// not parse reads as the key's default. Texts are written as UTF-8 and read as UTF-8,
// or as Windows-1252 when an older program left other bytes; a file an editor saved
// as UTF-16 ("Unicode", either byte order) stays UTF-16. Writing replaces the file
// atomically (in place when the folder takes no new file) and keeps every line it
// does not own.
class CKytSettingsCtrl
{
public:
    // Told once per failed write, with a text for the user.
    using Reporter = std::function<void(const QString &message)>;

    // Reads the file into the record (not owned).
    CKytSettingsCtrl(QString fileName, CKytSettings *record);
    virtual ~CKytSettingsCtrl() = default;

    CKytSettingsCtrl(const CKytSettingsCtrl &) = delete;
    CKytSettingsCtrl &operator=(const CKytSettingsCtrl &) = delete;

    // Reads every key again; a missing file or key gives the key's default.
    void Read();
    // Writes every key from the record. On failure the old file stays as it was,
    // the reporter is told and the result is false.
    bool Save();
    // The same write with its failure left untold: for a write that another write
    // follows at once, which tells it.
    bool SaveUntold();

    void SetReporter(Reporter reporter) { m_reporter = std::move(reporter); }

    const QString &FileName() const { return m_fileName; }
    CKytSettings &Record() const { return *m_record; }

    // "Settings.ini" in the folder of the executable.
    static QString DefaultFileName();
    // $COMMONPROGRAMFILES/KytDB30/kyt.s3db, the user's data folder
    // ($XDG_DATA_HOME, else ~/.local/share) standing in when it is not set.
    static QString DefaultDatabasePath();

private:
    void ReadFrom(const IniFile &ini);
    // False with the text for the user when the file was not written.
    bool Write(QString *failure) const;
    void Report(const QString &message) const;

    QString m_fileName;
    CKytSettings *m_record;
    Reporter m_reporter;
};
