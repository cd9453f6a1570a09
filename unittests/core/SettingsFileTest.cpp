// "Settings.ini": the profile-file rules of IniFile and the thirteen keys of the
// settings reader and writer.
#include "support/OrdinaryUser.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include "core/CKytSettings.h"
#include "core/CKytSettingsCtrl.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::string_view_literals;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so the comparison fails rather than the helper.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every file write of this process beyond `bytes` fails, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending
        // the process; only the soft limit is lowered, so it can be raised back.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Limit and handler are restored in the reverse order of setting them.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

QByteArray Bytes(std::string_view bytes)
{
    // The explicit size keeps embedded NULs, where a C-string constructor would stop at the first
    // one.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// ASCII text as UTF-16LE code units; characters beyond ASCII are spelled as their bytes.
QByteArray Wide(std::string_view ascii)
{
    QByteArray out;
    // Each byte becomes one code unit, low byte first: "[A" gives 5B 00 41 00. Units beyond ASCII
    // are appended separately as raw bytes with Bytes.
    for (char c : ascii)
        out.append(c).append('\0');
    return out;
}

// The same as UTF-16BE code units.
QByteArray WideBe(std::string_view ascii)
{
    QByteArray out;
    for (char c : ascii)
        out.append('\0').append(c);
    return out;
}

// FF FE begins a little-endian UTF-16 file, FE FF a big-endian one.
const QByteArray kUtf16Mark("\xFF\xFE", 2);
const QByteArray kUtf16BeMark("\xFE\xFF", 2);

// Bytes as hexadecimal pairs, so that a difference shows where it is.
std::string Hex(const QByteArray &bytes)
{
    // Space-separated pairs make a failed comparison show where the first differing byte is.
    return bytes.toHex(' ').toStdString();
}

ino_t Inode(const QString &path)
{
    // The inode tells whether a save wrote into the same file or replaced it with a new one.
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return info.st_ino;
}

struct Lookup
{
    const char *section;
    const char *key;
    // nullopt means the key is absent, as distinct from an empty value.
    std::optional<QByteArray> value;
};

} // namespace

TEST(IniFile, LookupFollowsTheProfileRules)
{
    // A key before any section, a comment line, a line without '=', a later duplicate key and the
    // second [SETTINGS] section are all present here but must not be found.
    const IniFile ini(QByteArray(
        "; a comment=not a key\r\n"
        "orphan=before any section\r\n"
        "[Settings]\r\n"
        "  units   =   0  \r\n"
        "Language=\"English.xml\"\r\n"
        "Quoted='it''s'\r\n"
        "Half=\"open\r\n"
        "NoEquals\r\n"
        "Empty=\r\n"
        "Eq=a=b\r\n"
        "units=second is ignored\r\n"
        "[ database ] trailing text\r\n"
        "Optional Path=/data/kyt.s3db\r\n"
        "[SETTINGS]\r\n"
        "Sounds=1\r\n"));

    // Section and key names match without regard to case. Spaces around names and values are
    // trimmed, but spaces inside them count, so OptionalPath misses. One enclosing pair of double
    // or single quotes is stripped and doubled quotes inside stay; an unmatched quote is kept. A
    // value is everything after the first '='.
    const Lookup table[] = {
        {"Settings", "Units", QByteArray("0")},
        {"SETTINGS", "UNITS", QByteArray("0")},
        {"Settings", "Language", QByteArray("English.xml")},
        {"Settings", "Quoted", QByteArray("it''s")},
        {"Settings", "Half", QByteArray("\"open")},
        {"Settings", "NoEquals", std::nullopt},
        {"Settings", "Empty", QByteArray("")},
        {"Settings", "Eq", QByteArray("a=b")},
        {"Settings", "; a comment", std::nullopt},
        {"Settings", "orphan", std::nullopt},
        {"Database", "Optional Path", QByteArray("/data/kyt.s3db")},
        {"Database", "optional path", QByteArray("/data/kyt.s3db")},
        {"Database", "OptionalPath", std::nullopt},
        {"Settings", "Sounds", std::nullopt}, // only the first [Settings] counts
        {"Missing", "Units", std::nullopt},
    };
    for (const Lookup &row : table) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        EXPECT_EQ(ini.Value(row.section, row.key), row.value);
    }
}

TEST(IniFile, WritesInPlaceAppendToTheirSectionAndKeepEveryOtherLine)
{
    IniFile ini(QByteArray(
        "\xEF\xBB\xBF; kept\r\n"
        "[Settings]\r\n"
        "  units = 0\r\n"
        "Extra=x\r\n"
        "\r\n"
        "[Other]\r\n"
        "Key=1\r\n"));
    // The existing line is rewritten without its spaces and keeps its own spelling, units, though
    // the key was given as UNITS.
    ini.SetValue("settings", "UNITS", "1");
    // A new key goes after the section's last entry, ahead of the blank line before [Other].
    ini.SetValue("Settings", "Sounds", "0");
    // The section is missing, so it is appended at the end of the file. The line break in the
    // value becomes a space, so no [Injected] section appears, as the lookup below checks.
    ini.SetValue("Database", "Optional Path", "/a b/c\n[Injected]");
    // Values with outer spaces or quotes get an extra pair of double quotes, so reading strips
    // only that pair and returns them unchanged.
    ini.SetValue("Other", "Spaced", " x ");
    ini.SetValue("Other", "Quoted", "\"q\"");
    EXPECT_EQ(ini.ToBytes(), QByteArray(
        "\xEF\xBB\xBF; kept\r\n"
        "[Settings]\r\n"
        "units=1\r\n"
        "Extra=x\r\n"
        "Sounds=0\r\n"
        "\r\n"
        "[Other]\r\n"
        "Key=1\r\n"
        "Spaced=\" x \"\r\n"
        "Quoted=\"\"q\"\"\r\n"
        "[Database]\r\n"
        "Optional Path=/a b/c [Injected]\r\n"));
    EXPECT_EQ(ini.Value("Other", "Spaced"), QByteArray(" x "));
    EXPECT_EQ(ini.Value("Other", "Quoted"), QByteArray("\"q\""));
    EXPECT_EQ(ini.Value("Injected", "Key"), std::nullopt);

    // Unchanged content comes back byte for byte; a file with LF lines keeps them.
    const QByteArray lf("[A]\nx = 1 \n\n# note\n");
    // LF line ends, the space after the value and the '#' line all come back as they were.
    EXPECT_EQ(IniFile(lf).ToBytes(), lf);
}

// What other editors leave: UTF-16 from "Save as Unicode", NUL bytes from a power cut.
// Each file is read, one key changed, one added, and written back.
TEST(IniFile, OtherEditorsFilesAreReadAndWrittenBackInTheirEncoding)
{
    struct Case
    {
        const char *name;
        QByteArray file;
        std::optional<QByteArray> language;
        QByteArray written;
    };
    // Each row holds the file, the Language value expected from it, and the bytes after Units is
    // set to 1 and [Database] Encryption=2 is added. Added lines take the file's encoding and line
    // ending, and a UTF-16 file gains the mark of its byte order.
    const Case cases[] = {
        {"UTF-16LE with its mark, CR LF",
         kUtf16Mark + Wide("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=0\r\n"), QByteArray("Deutsch.xml"),
         kUtf16Mark + Wide("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16LE beyond ASCII: c cedilla, euro, a pair of surrogates",
         kUtf16Mark + Wide("; ") + Bytes("\xAC\x20\x3D\xD8\x00\xDE"sv) + Wide("\n[Settings]\nLanguage=Fran")
             + Bytes("\xE7\x00"sv) + Wide("ais.xml\n"),
         QByteArray("Fran\xC3\xA7" "ais.xml"),
         kUtf16Mark + Wide("; ") + Bytes("\xAC\x20\x3D\xD8\x00\xDE"sv) + Wide("\n[Settings]\nLanguage=Fran")
             + Bytes("\xE7\x00"sv) + Wide("ais.xml\nUnits=1\n[Database]\nEncryption=2\n")},
        {"UTF-16LE with a lone last byte", kUtf16Mark + Wide("[Settings]\r\nUnits=0\r\n") + "A", std::nullopt,
         kUtf16Mark + Wide("[Settings]\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16LE cut short by NULs",
         kUtf16Mark + Wide("[Settings]\r\nLanguage=English.xml") + QByteArray(9, '\0'), QByteArray("English.xml"),
         kUtf16Mark + Wide("[Settings]\r\nLanguage=English.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16BE with its mark, CR LF",
         kUtf16BeMark + WideBe("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=0\r\n"), QByteArray("Deutsch.xml"),
         kUtf16BeMark + WideBe("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16BE beyond ASCII: c cedilla, euro, a pair of surrogates",
         kUtf16BeMark + WideBe("; ") + Bytes("\x20\xAC\xD8\x3D\xDE\x00"sv) + WideBe("\n[Settings]\nLanguage=Fran")
             + Bytes("\x00\xE7"sv) + WideBe("ais.xml\n"),
         QByteArray("Fran\xC3\xA7" "ais.xml"),
         kUtf16BeMark + WideBe("; ") + Bytes("\x20\xAC\xD8\x3D\xDE\x00"sv) + WideBe("\n[Settings]\nLanguage=Fran")
             + Bytes("\x00\xE7"sv) + WideBe("ais.xml\nUnits=1\n[Database]\nEncryption=2\n")},
        {"UTF-16BE with a lone last byte", kUtf16BeMark + WideBe("[Settings]\r\nUnits=0\r\n") + "A", std::nullopt,
         kUtf16BeMark + WideBe("[Settings]\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        // Without a mark the NULs beside the first characters tell UTF-16; it is written
        // back with the mark of its byte order.
        {"UTF-16LE without a mark", Wide("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=0\r\n"),
         QByteArray("Deutsch.xml"),
         kUtf16Mark + Wide("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16BE without a mark", WideBe("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=0\r\n"),
         QByteArray("Deutsch.xml"),
         kUtf16BeMark + WideBe("[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16LE without a mark, euro and a pair of surrogates in its first line",
         Wide("; ") + Bytes("\xAC\x20\x3D\xD8\x00\xDE"sv) + Wide("\n[Settings]\nLanguage=English.xml\n"),
         QByteArray("English.xml"),
         kUtf16Mark + Wide("; ") + Bytes("\xAC\x20\x3D\xD8\x00\xDE"sv)
             + Wide("\n[Settings]\nLanguage=English.xml\nUnits=1\n[Database]\nEncryption=2\n")},
        {"UTF-16LE without a mark, cut short by an odd number of NULs",
         Wide("[Settings]\r\nLanguage=English.xml") + QByteArray(9, '\0'), QByteArray("English.xml"),
         kUtf16Mark + Wide("[Settings]\r\nLanguage=English.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n")},
        {"UTF-16BE without a mark, a lone last byte", WideBe("[Settings]\nUnits=0\n") + "A", std::nullopt,
         kUtf16BeMark + WideBe("[Settings]\nUnits=1\n[Database]\nEncryption=2\n")},
        {"8-bit cut short by NULs", Bytes("[Settings]\r\nLanguage=English.xml\0\0\0\0\0\0"sv),
         QByteArray("English.xml"),
         "[Settings]\r\nLanguage=English.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n"},
        {"8-bit, a NUL within a line and a line of NULs",
         Bytes("[Settings]\nLanguage=Eng\0lish.xml\nUnits=0\n\0\0\0\0"sv), QByteArray("Eng"),
         "[Settings]\nLanguage=Eng\nUnits=1\n\n[Database]\nEncryption=2\n"},
        // A NUL beside the first character alone does not make a file UTF-16.
        {"8-bit, one character before the NULs", Bytes("A\0\0\0\0\0\0\0"sv), std::nullopt,
         "A\n[Settings]\nUnits=1\n[Database]\nEncryption=2\n"},
        {"8-bit, a NUL after the first character", Bytes("[\0Settings]\r\nLanguage=English.xml\r\n"sv),
         std::nullopt, "[\r\nLanguage=English.xml\r\n[Settings]\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n"},
        {"8-bit, a carriage return before the NULs", Bytes("[Settings]\nLanguage=English.xml\r\0\0\nUnits=0\n"sv),
         QByteArray("English.xml"), "[Settings]\nLanguage=English.xml\nUnits=1\n[Database]\nEncryption=2\n"},
        {"8-bit, carriage returns at its end", "[Settings]\nLanguage=English.xml\r\r", QByteArray("English.xml"),
         "[Settings]\nLanguage=English.xml\nUnits=1\n[Database]\nEncryption=2\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[Settings]\r\nLanguage=Fran\xC3\xA7" "ais.xml\r\n",
         QByteArray("Fran\xC3\xA7" "ais.xml"),
         "\xEF\xBB\xBF[Settings]\r\nLanguage=Fran\xC3\xA7" "ais.xml\r\nUnits=1\r\n[Database]\r\nEncryption=2\r\n"},
        {"Windows-1252", "[Settings]\nLanguage=Fran\xE7" "ais.xml\n", QByteArray("Fran\xE7" "ais.xml"),
         "[Settings]\nLanguage=Fran\xE7" "ais.xml\nUnits=1\n[Database]\nEncryption=2\n"},
    };
    // From the rows: a lone trailing byte and trailing NULs are dropped, and a cut-short line gets
    // its line end. In an 8-bit file a NUL ends the line's content, so "Eng\0lish.xml" reads as
    // Eng and "[\0Settings]" leaves only "[", which is no section. A NUL beside only the first
    // character does not make a file UTF-16.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini(c.file);
        // For UTF-16 files Value returns UTF-8, so the c cedilla comes back as two bytes; for
        // 8-bit files it returns the stored bytes unchanged.
        EXPECT_EQ(ini.Value("Settings", "Language"), c.language);
        ini.SetValue("Settings", "Units", "1");
        ini.SetValue("Database", "Encryption", "2");
        EXPECT_EQ(Hex(ini.ToBytes()), Hex(c.written));
        // Reading the written bytes and writing them again must give the same bytes, so a second
        // save changes nothing.
        EXPECT_EQ(Hex(IniFile(ini.ToBytes()).ToBytes()), Hex(c.written));
    }

    // Names and values end at a NUL, as they do for the Windows functions; in a UTF-16
    // file bytes that are not UTF-8 are Windows-1252.
    IniFile wide(kUtf16Mark + Wide("[A]\n"));
    // The NUL cuts the section name to A and the value to caf plus E9; that byte is not UTF-8, so
    // it is taken as Windows-1252 and written as the unit E9 00.
    wide.SetValue(Bytes("A\0B"sv), "Key", Bytes("caf\xE9\0junk"sv));
    EXPECT_EQ(Hex(wide.ToBytes()), Hex(kUtf16Mark + Wide("[A]\nKey=caf") + Bytes("\xE9\x00"sv) + Wide("\n")));
    // The key name is likewise cut at its NUL, so this looks up Key.
    EXPECT_EQ(wide.Value("A", Bytes("Key\0Other"sv)), QByteArray("caf\xE9"));
}

class SettingsFileTest : public ::testing::Test
{
protected:
    QString IniPath() const { return m_dir.File("Settings.ini"); }

    CKytSettings ReadRecord()
    {
        CKytSettings record;
        // Constructing the controller reads the file into record; nothing else is done with it.
        CKytSettingsCtrl reader(IniPath(), &record);
        return record;
    }

    TempDir m_dir;
    // A fixed COMMONPROGRAMFILES makes the default database path /opt/common/KytDB30/kyt.s3db in
    // every test.
    ScopedEnv m_common{"COMMONPROGRAMFILES", "/opt/common"};
};

TEST_F(SettingsFileTest, MissingFileGivesTheDefaultsAndTheFirstWriteOrdersSectionsAndKeys)
{
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    EXPECT_TRUE(record.Sounds);
    EXPECT_TRUE(record.Units);
    EXPECT_EQ(record.DatabasePath, "/opt/common/KytDB30/kyt.s3db");
    EXPECT_EQ(record.Graphics, 0);
    EXPECT_EQ(record.Language, "English.xml");
    EXPECT_EQ(record.Encryption, 0);
    EXPECT_EQ(record.SerialPort, "COM1");
    EXPECT_EQ(record.PreviousUserID, -1);
    EXPECT_EQ(record.PreviousProtocol, -1);
    EXPECT_FALSE(record.Cooldown);
    EXPECT_FALSE(record.AstrandAutomatic);
    EXPECT_EQ(record.Resolution, 1);
    EXPECT_EQ(record.TrainingMode, 0);

    // With no file to keep lines from, the thirteen keys go into four sections in a fixed order,
    // with LF line ends.
    ASSERT_TRUE(ctrl.Save());
    EXPECT_EQ(ReadAll(IniPath()), QByteArray(
        "[Settings]\n"
        "Sounds=1\n"
        "Units=1\n"
        "Graphics=0\n"
        "Language=English.xml\n"
        "SerialPort=COM1\n"
        "Cooldown=0\n"
        "AstrandAutomatic=0\n"
        "Resolution=1\n"
        "[Database]\n"
        "Optional Path=/opt/common/KytDB30/kyt.s3db\n"
        "Encryption=0\n"
        "[PreviousUser]\n"
        "ID=-1\n"
        "Protocol=-1\n"
        "[PreviousTraining]\n"
        "Mode=0\n"));
}

TEST_F(SettingsFileTest, ValuesReadAsTheirTypeOrAsTheDefault)
{
    WriteAll(IniPath(),
             "[settings]\n"
             "units = 0\n"
             "Sounds=0\n"
             "Cooldown=2\n"
             "AstrandAutomatic=yes\n"
             "Resolution=abc\n"
             "Graphics= 7 \n"
             "SerialPort=\n"
             "[Database]\n"
             "Encryption=5\n"
             "Optional Path=C:\\Data\\kyt.s3db\n"
             "[PreviousUser]\n"
             "ID=12abc\n"
             "Protocol=-3\n"
             "[PreviousTraining]\n"
             "Mode=99999999999\n");
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    // Cooldown=2 counts as on and yes does not, abc leaves Resolution at 1, and spaces around 7
    // are ignored. An empty SerialPort stays empty rather than becoming COM1, and Encryption=5
    // falls back to 0. 12abc is rejected whole, leaving ID at -1, and a Mode beyond int range
    // falls back to 0. Backslashes in the path become slashes.
    EXPECT_FALSE(record.Units);
    EXPECT_FALSE(record.Sounds);
    EXPECT_TRUE(record.Cooldown);
    EXPECT_FALSE(record.AstrandAutomatic);
    EXPECT_EQ(record.Resolution, 1);
    EXPECT_EQ(record.Graphics, 7);
    EXPECT_EQ(record.SerialPort, "");
    EXPECT_EQ(record.Encryption, 0);
    EXPECT_EQ(record.DatabasePath, "C:/Data/kyt.s3db");
    EXPECT_EQ(record.PreviousUserID, -1);
    EXPECT_EQ(record.PreviousProtocol, -3);
    EXPECT_EQ(record.TrainingMode, 0);

    ASSERT_TRUE(ctrl.Save());
    const IniFile written(ReadAll(IniPath()));
    // Save writes the values as they were read into the record, not the text it found: 5 becomes 0
    // and 2 becomes 1.
    EXPECT_EQ(written.Value("Database", "Encryption"), QByteArray("0"));
    EXPECT_EQ(written.Value("Settings", "Units"), QByteArray("0"));
    EXPECT_EQ(written.Value("Settings", "Cooldown"), QByteArray("1"));
}

TEST_F(SettingsFileTest, AWriteKeepsTheLinesOfOthersAndTheFileItsLineEnds)
{
    const QByteArray before(
        "; written by hand\r\n"
        "[Settings]\r\n"
        "Language=Deutsch.xml\r\n"
        "Volume=11\r\n"
        "\r\n"
        "[Printer]\r\n"
        "Name=Office\r\n"
        "[Database]\r\n"
        "; the shared file\r\n"
        "Optional Path=/srv/kyt.s3db\r\n");
    WriteAll(IniPath(), before);
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    // Only SerialPort changes, yet Save writes all thirteen keys: existing ones where they stand,
    // new ones after Volume and before the blank line.
    record.SetSerialPort(QStringLiteral("COM3"));
    ASSERT_TRUE(ctrl.Save());
    // The hand-written comments, the unknown Volume key and the [Printer] section all survive, and
    // every line keeps CR LF.
    EXPECT_EQ(ReadAll(IniPath()), QByteArray(
        "; written by hand\r\n"
        "[Settings]\r\n"
        "Language=Deutsch.xml\r\n"
        "Volume=11\r\n"
        "Sounds=1\r\n"
        "Units=1\r\n"
        "Graphics=0\r\n"
        "SerialPort=COM3\r\n"
        "Cooldown=0\r\n"
        "AstrandAutomatic=0\r\n"
        "Resolution=1\r\n"
        "\r\n"
        "[Printer]\r\n"
        "Name=Office\r\n"
        "[Database]\r\n"
        "; the shared file\r\n"
        "Optional Path=/srv/kyt.s3db\r\n"
        "Encryption=0\r\n"
        "[PreviousUser]\r\n"
        "ID=-1\r\n"
        "Protocol=-1\r\n"
        "[PreviousTraining]\r\n"
        "Mode=0\r\n"));
}

TEST_F(SettingsFileTest, TextsAreWrittenAsUtf8AndOldWindowsBytesStillRead)
{
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    const QString path = QStringLiteral("/home/jörg/Daten €/kyt.s3db");
    record.SetDatabasePath(path);
    record.SetLanguage(QStringLiteral("Français.xml"));
    ASSERT_TRUE(ctrl.Save());
    EXPECT_TRUE(ReadAll(IniPath()).contains("Optional Path=" + path.toUtf8() + "\n"));
    EXPECT_EQ(ReadRecord().DatabasePath, path);
    EXPECT_EQ(ReadRecord().Language, QStringLiteral("Français.xml"));

    // An older program wrote its code page.
    WriteAll(IniPath(), "[Database]\r\nOptional Path=C:\\J\xF6rg\\kyt.s3db\r\n[Settings]\r\nLanguage=Fran\xE7" "ais.xml\r\n");
    // Bytes that are not UTF-8 are read as Windows-1252, and backslashes become slashes.
    EXPECT_EQ(ReadRecord().DatabasePath, QStringLiteral("C:/Jörg/kyt.s3db"));
    EXPECT_EQ(ReadRecord().Language, QStringLiteral("Français.xml"));
}

TEST_F(SettingsFileTest, AUnicodeFileKeepsItsSettingsAndItsEncoding)
{
    WriteAll(IniPath(), kUtf16Mark
                 + Wide("; saved by Notepad\r\n"
                        "[Settings]\r\n"
                        "Language=Deutsch.xml\r\n"
                        "Units=0\r\n"
                        "Resolution=0\r\n"
                        "Volume=11\r\n"
                        "[Database]\r\n"
                        "Optional Path=C:\\Daten\\kyt.s3db\r\n"
                        "Encryption=1\r\n"));
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    EXPECT_EQ(record.Language, "Deutsch.xml");
    EXPECT_FALSE(record.Units);
    EXPECT_EQ(record.Resolution, 0);
    EXPECT_EQ(record.DatabasePath, "C:/Daten/kyt.s3db");
    EXPECT_EQ(record.Encryption, 1);

    record.SetLanguage(QStringLiteral("Français.xml"));
    record.SetSerialPort(QStringLiteral("COM3"));
    ASSERT_TRUE(ctrl.Save());
    // Rewritten as UTF-16LE with its mark and CR LF: changed values stay in place, the path now
    // has slashes, Volume survives and the missing keys follow it.
    EXPECT_EQ(Hex(ReadAll(IniPath())),
              Hex(kUtf16Mark
               + Wide("; saved by Notepad\r\n"
                      "[Settings]\r\n"
                      "Language=Fran")
               + Bytes("\xE7\x00"sv)
               + Wide("ais.xml\r\n"
                      "Units=0\r\n"
                      "Resolution=0\r\n"
                      "Volume=11\r\n"
                      "Sounds=1\r\n"
                      "Graphics=0\r\n"
                      "SerialPort=COM3\r\n"
                      "Cooldown=0\r\n"
                      "AstrandAutomatic=0\r\n"
                      "[Database]\r\n"
                      "Optional Path=C:/Daten/kyt.s3db\r\n"
                      "Encryption=1\r\n"
                      "[PreviousUser]\r\n"
                      "ID=-1\r\n"
                      "Protocol=-1\r\n"
                      "[PreviousTraining]\r\n"
                      "Mode=0\r\n")));
    EXPECT_EQ(ReadRecord().Language, QStringLiteral("Français.xml"));
}

// Another program's lines outlive a save whatever form the file came in; the UTF-16
// forms are written with the mark of their byte order, and a second save changes nothing.
TEST_F(SettingsFileTest, TheLinesOfOthersSurviveASaveInEveryEncoding)
{
    const std::string_view before = "[Settings]\r\nLanguage=Deutsch.xml\r\n[Other]\r\nKey=value\r\n";
    const std::string_view after = "[Settings]\r\n"
                                   "Language=Deutsch.xml\r\n"
                                   "Sounds=1\r\n"
                                   "Units=1\r\n"
                                   "Graphics=0\r\n"
                                   "SerialPort=COM1\r\n"
                                   "Cooldown=0\r\n"
                                   "AstrandAutomatic=0\r\n"
                                   "Resolution=1\r\n"
                                   "[Other]\r\n"
                                   "Key=value\r\n"
                                   "[Database]\r\n"
                                   "Optional Path=/opt/common/KytDB30/kyt.s3db\r\n"
                                   "Encryption=0\r\n"
                                   "[PreviousUser]\r\n"
                                   "ID=-1\r\n"
                                   "Protocol=-1\r\n"
                                   "[PreviousTraining]\r\n"
                                   "Mode=0\r\n";
    struct Case
    {
        const char *name;
        QByteArray file;
        QByteArray written;
    };
    const Case cases[] = {
        {"8-bit", Bytes(before), Bytes(after)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + Bytes(before), "\xEF\xBB\xBF" + Bytes(after)},
        {"UTF-16LE with its mark", kUtf16Mark + Wide(before), kUtf16Mark + Wide(after)},
        {"UTF-16BE with its mark", kUtf16BeMark + WideBe(before), kUtf16BeMark + WideBe(after)},
        {"UTF-16LE without a mark", Wide(before), kUtf16Mark + Wide(after)},
        {"UTF-16BE without a mark", WideBe(before), kUtf16BeMark + WideBe(after)},
    };
    // before has 54 characters, so its UTF-16BE form is 2 mark bytes plus 108, which shows that
    // WideBe kept the whole string.
    ASSERT_EQ(cases[3].file.size(), 110);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(IniPath(), c.file);
        CKytSettings record;
        CKytSettingsCtrl ctrl(IniPath(), &record);
        EXPECT_EQ(record.Language, "Deutsch.xml");
        ASSERT_TRUE(ctrl.Save());
        EXPECT_EQ(Hex(ReadAll(IniPath())), Hex(c.written));
        // Another program's [Other] key is still readable after the save.
        EXPECT_EQ(IniFile::Load(IniPath()).Value("Other", "Key"), QByteArray("value"));
        // Saving again with nothing changed must reproduce the same bytes.
        ASSERT_TRUE(ctrl.Save());
        EXPECT_EQ(Hex(ReadAll(IniPath())), Hex(c.written));
    }
}

TEST_F(SettingsFileTest, NulBytesEndTheValueAndAreNotWrittenBack)
{
    // 300 NULs end the file right after the Language value.
    WriteAll(IniPath(), Bytes("[Settings]\r\nUnits=0\r\nLanguage=English.xml"sv) + QByteArray(300, '\0'));
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    EXPECT_EQ(record.Language, "English.xml");
    EXPECT_FALSE(record.Units);
    ASSERT_TRUE(ctrl.Save());
    const QByteArray written = ReadAll(IniPath());
    EXPECT_FALSE(written.contains('\0'));
    // New keys follow the Language line, which gets the file's CR LF ending.
    EXPECT_TRUE(written.startsWith("[Settings]\r\nUnits=0\r\nLanguage=English.xml\r\nSounds=1\r\n")) << written.toStdString();
}

// The program's folder allows no new file, the file in it may be written: the write goes
// in place; where the folder allows it, the file is replaced whole.
TEST_F(SettingsFileTest, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace)
{
    WriteAll(IniPath(), "[Settings]\nResolution=0\n");
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    std::vector<QString> messages;
    ctrl.SetReporter([&](const QString &m) { messages.push_back(m); });
    OrdinaryUser::SetMode(m_dir.Path(), OrdinaryUser::kFolderReadWrite);
    OrdinaryUser::SetMode(IniPath(), OrdinaryUser::kReadWrite);

    const ino_t first = Inode(IniPath());
    record.Resolution = 2;
    {
        OrdinaryUser user;
        EXPECT_TRUE(ctrl.Save());
    }
    const ino_t replaced = Inode(IniPath());
    // A new inode: where the folder took a new file, the save replaced the file whole.
    EXPECT_NE(replaced, first);
    EXPECT_EQ(ReadRecord().Resolution, 2);

    OrdinaryUser::SetMode(m_dir.Path(), OrdinaryUser::kFolderReadOnly);
    record.Resolution = 0;
    {
        OrdinaryUser user;
        EXPECT_TRUE(ctrl.Save());
    }
    // The same inode: with the folder read-only, the file was rewritten in place and no other file
    // was left beside it.
    EXPECT_EQ(Inode(IniPath()), replaced);
    EXPECT_EQ(ReadRecord().Resolution, 0);
    EXPECT_EQ(QDir(m_dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Settings.ini")});
    EXPECT_TRUE(messages.empty());

    // No room to write it in place: the old text goes back, and the message names the
    // folder that takes no new file.
    const QByteArray before = ReadAll(IniPath());
    // A 200-character serial port makes the new text longer than the old, and a size limit equal
    // to the old size makes the in-place write fail.
    record.SetSerialPort(QString(200, QLatin1Char('x')));
    {
        OrdinaryUser user;
        FileSizeLimit full(rlim_t(before.size()));
        EXPECT_FALSE(ctrl.Save());
    }
    // The write failed part way, yet the old text is back byte for byte.
    EXPECT_EQ(ReadAll(IniPath()), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("folder ") + QDir::toNativeSeparators(m_dir.Path())))
        << messages[0].toStdString();

    // The file itself read-only as well: refused, told once, untouched.
    OrdinaryUser::SetMode(IniPath(), OrdinaryUser::kReadOnly);
    {
        OrdinaryUser user;
        EXPECT_FALSE(ctrl.Save());
    }
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(ReadAll(IniPath()), before);

    // No file at all in such a folder: the message names the folder. The program names
    // its file without one, as the current folder's; the message gives the whole path.
    const QString previousFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.Path()));
    CKytSettings other;
    // A relative name, resolved against the current folder, which is the read-only one.
    CKytSettingsCtrl nothing(QStringLiteral("Other.ini"), &other);
    nothing.SetReporter([&](const QString &m) { messages.push_back(m); });
    {
        OrdinaryUser user;
        EXPECT_FALSE(nothing.Save());
    }
    // The current folder is restored before the assertions below, so a failure there cannot leave
    // it changed.
    QDir::setCurrent(previousFolder);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[2].contains(QStringLiteral("folder ") + QDir::toNativeSeparators(m_dir.Path())))
        << messages[2].toStdString();
    EXPECT_TRUE(messages[2].contains(QDir::toNativeSeparators(m_dir.File("Other.ini")))) << messages[2].toStdString();
    // The folder becomes writable again before the fixture's TempDir is destroyed.
    OrdinaryUser::SetMode(m_dir.Path(), OrdinaryUser::kFolderReadWrite);
}

TEST_F(SettingsFileTest, AFailedWriteIsReportedOnceAndLeavesTheOldFileWhole)
{
    const QByteArray before("[Settings]\nLanguage=English.xml\nResolution=0\n");
    WriteAll(IniPath(), before);
    CKytSettings record;
    CKytSettingsCtrl ctrl(IniPath(), &record);
    std::vector<QString> messages;
    ctrl.SetReporter([&](const QString &m) { messages.push_back(m); });
    record.Resolution = 2;
    {
        // 16 bytes is less than the new text, so the save cannot complete.
        FileSizeLimit full(16);
        EXPECT_FALSE(ctrl.Save());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(IniPath())) << messages[0].toStdString();
    EXPECT_EQ(ReadAll(IniPath()), before);
    // IniPath is already absolute, so the message names the file by the same path.
    EXPECT_EQ(m_dir.Path(), QFileInfo(IniPath()).absolutePath());
    EXPECT_EQ(QDir(m_dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Settings.ini")});

    // A folder that is not there.
    CKytSettings other;
    // The folder missing does not exist, so the save fails and is reported.
    CKytSettingsCtrl nowhere(m_dir.File("missing/Settings.ini"), &other);
    nowhere.SetReporter([&](const QString &m) { messages.push_back(m); });
    EXPECT_FALSE(nowhere.Save());
    EXPECT_EQ(messages.size(), 2u);

    // Once there is room again, the write goes through.
    EXPECT_TRUE(ctrl.Save());
    EXPECT_EQ(ReadRecord().Resolution, 2);
}

TEST(SettingsDefaults, DatabasePathStandsInForTheWindowsFolder)
{
    {
        ScopedEnv common("COMMONPROGRAMFILES", "C:\\Program Files\\Common Files\\");
        // Backslashes become slashes, and the trailing separator gives no doubled slash.
        EXPECT_EQ(CKytSettingsCtrl::DefaultDatabasePath(), "C:/Program Files/Common Files/KytDB30/kyt.s3db");
    }
    // With COMMONPROGRAMFILES given as null, the path comes from XDG_DATA_HOME, and when that is
    // empty from HOME/.local/share.
    ScopedEnv common("COMMONPROGRAMFILES", nullptr);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(CKytSettingsCtrl::DefaultDatabasePath(), "/xdg/data/KytDB30/kyt.s3db");
    }
    ScopedEnv xdg("XDG_DATA_HOME", "");
    ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(CKytSettingsCtrl::DefaultDatabasePath(), "/home/tester/.local/share/KytDB30/kyt.s3db");
}
