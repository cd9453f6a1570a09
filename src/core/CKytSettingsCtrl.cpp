/*
 * Maps the settings record to and from the INI file through IniFile, one key at a time.
 * Construction reads at once, and ReadFrom fills every field, each key having its own default for
 * a missing key or an unparsable number. Save and SaveUntold both run Write, which reloads the
 * file, overlays the record's keys and saves, so lines it does not own survive; only Save hands
 * the failure text to Report.
 */
#include "core/CKytSettingsCtrl.h"

#include "core/AnsiText.h"
#include "core/CKytSettings.h"
#include "core/IniFile.h"
#include "core/TextCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <optional>

namespace {

constexpr QByteArrayView kSettings = "Settings";
constexpr QByteArrayView kDatabase = "Database";
constexpr QByteArrayView kPreviousUser = "PreviousUser";
constexpr QByteArrayView kPreviousTraining = "PreviousTraining";

// Blanks are trimmed before a base-10 parse; a missing key, or text that is not wholly a decimal
// int, gives nullopt, so callers take their fallback instead of 0.
std::optional<int32_t> ParseInt(const std::optional<QByteArray> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    const int number = value->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int32_t>(number) : std::nullopt;
}

int32_t ReadInt(const IniFile &ini, QByteArrayView section, QByteArrayView key, int32_t fallback)
{
    return ParseInt(ini.Value(section, key)).value_or(fallback);
}

bool ReadBool(const IniFile &ini, QByteArrayView section, QByteArrayView key, bool fallback)
{
    // The fallback travels as 1 or 0, so a missing key gives it back unchanged; any parsed
    // nonzero, such as 2 or -1, reads as true.
    return ReadInt(ini, section, key, fallback ? 1 : 0) != 0;
}

QString ReadText(const IniFile &ini, QByteArrayView section, QByteArrayView key, const QString &fallback)
{
    // Only a missing key takes the fallback; a present value is decoded through AnsiText, not as
    // plain UTF-8.
    const std::optional<QByteArray> value = ini.Value(section, key);
    if (!value)
        return fallback;
    return AnsiText::ToQString(std::string_view(value->constData(), size_t(value->size())));
}

QByteArray Number(int32_t value)
{
    return QByteArray::number(value);
}

QByteArray Flag(bool value)
{
    return value ? QByteArray("1") : QByteArray("0");
}

QString WriteFailedText(const QString &fileName, const QString &reason)
{
    QString text;
    try {
        // Only a missing context is caught; an empty text from GetText also falls to the English
        // line below.
        text = TextCtrl::Instance().GetText(QStringLiteral("SettingsCtrl"), QStringLiteral("_SettingsNotSaved"));
    } catch (const TextCtrl::EContextNotFound &) {
        // An older language file without the context; the English text follows.
    }
    if (text.isEmpty())
        text = QStringLiteral("The settings could not be saved.");
    // The program names its file without a folder; the user needs to know which one.
    const QString path = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // The message, a blank line, the absolute native path, then the reason on a line of its own.
    return text + QStringLiteral("\n\n") + path + QStringLiteral("\n") + reason;
}

} // namespace

CKytSettingsCtrl::CKytSettingsCtrl(QString fileName, CKytSettings *record)
    : m_fileName(std::move(fileName)), m_record(record)
{
    // The record holds the file's values or the defaults before the constructor returns.
    Read();
}

QString CKytSettingsCtrl::DefaultFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Settings.ini"));
}

QString CKytSettingsCtrl::DefaultDatabasePath()
{
    QString folder;
    const char *common = std::getenv("COMMONPROGRAMFILES");
    if (common && *common) {
        folder = QString::fromLocal8Bit(common);
    } else {
        const char *xdg = std::getenv("XDG_DATA_HOME");
        folder = xdg && *xdg ? QString::fromLocal8Bit(xdg) : QDir::homePath() + QStringLiteral("/.local/share");
    }
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("/KytDB30/kyt.s3db");
}

void CKytSettingsCtrl::Read()
{
    ReadFrom(IniFile::Load(m_fileName));
}

void CKytSettingsCtrl::ReadFrom(const IniFile &ini)
{
    CKytSettings &s = *m_record;
    // A stored path also gets its backslashes turned into slashes, like the default.
    QString path = ReadText(ini, kDatabase, "Optional Path", DefaultDatabasePath());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.SetDatabasePath(path);
    s.SetSounds(ReadBool(ini, kSettings, "Sounds", true));
    s.SetUnits(ReadBool(ini, kSettings, "Units", true));
    s.SetGraphics(ReadInt(ini, kSettings, "Graphics", 0));
    s.SetLanguage(ReadText(ini, kSettings, "Language", QStringLiteral("English.xml")));
    // A mode outside 0 to 2, such as 5, is refused and leaves the old value, so it is set to 0
    // explicitly.
    if (!s.SetEncryption(ReadInt(ini, kDatabase, "Encryption", 0)))
        s.SetEncryption(0);
    s.SetSerialPort(ReadText(ini, kSettings, "SerialPort", QStringLiteral("COM1")));
    s.PreviousUserID = ReadInt(ini, kPreviousUser, "ID", -1);
    s.PreviousProtocol = ReadInt(ini, kPreviousUser, "Protocol", -1);
    s.Cooldown = ReadBool(ini, kSettings, "Cooldown", false);
    s.AstrandAutomatic = ReadBool(ini, kSettings, "AstrandAutomatic", false);
    // A missing key gives 1 here, not the record's own default of 0.
    s.Resolution = ReadInt(ini, kSettings, "Resolution", 1);
    s.TrainingMode = ReadInt(ini, kPreviousTraining, "Mode", 0);
}

bool CKytSettingsCtrl::Save()
{
    QString failure;
    if (Write(&failure))
        return true;
    Report(failure);
    return false;
}

bool CKytSettingsCtrl::SaveUntold()
{
    QString failure;
    return Write(&failure);
}

bool CKytSettingsCtrl::Write(QString *failure) const
{
    const CKytSettings &s = *m_record;
    bool exists = false;
    // Reloading before each write keeps lines changed by others since the last read.
    IniFile ini = IniFile::Load(m_fileName, &exists);
    if (!exists && QFileInfo::exists(m_fileName)) {
        // Writing now would drop every line of the file this program does not own.
        *failure = WriteFailedText(m_fileName, QStringLiteral("The file cannot be read."));
        return false;
    }
    ini.SetValue(kSettings, "Sounds", Flag(s.Sounds));
    ini.SetValue(kSettings, "Units", Flag(s.Units));
    ini.SetValue(kDatabase, "Optional Path", s.DatabasePath.toUtf8());
    ini.SetValue(kSettings, "Graphics", Number(s.GetGraphics()));
    ini.SetValue(kSettings, "Language", s.Language.toUtf8());
    ini.SetValue(kDatabase, "Encryption", Number(s.GetEncryption()));
    ini.SetValue(kSettings, "SerialPort", s.SerialPort.toUtf8());
    ini.SetValue(kPreviousUser, "ID", Number(s.PreviousUserID));
    ini.SetValue(kPreviousUser, "Protocol", Number(s.PreviousProtocol));
    ini.SetValue(kSettings, "Cooldown", Flag(s.Cooldown));
    ini.SetValue(kSettings, "AstrandAutomatic", Flag(s.AstrandAutomatic));
    ini.SetValue(kSettings, "Resolution", Number(s.Resolution));
    ini.SetValue(kPreviousTraining, "Mode", Number(s.TrainingMode));

    QString reason;
    if (ini.Save(m_fileName, &reason))
        return true;
    *failure = WriteFailedText(m_fileName, reason);
    return false;
}

void CKytSettingsCtrl::Report(const QString &message) const
{
    // Without a reporter the message still goes out as a Qt warning.
    if (m_reporter)
        m_reporter(message);
    else
        qWarning("%s", qPrintable(message));
}
