// Settings files: IniFile parses arbitrary bytes, a write changes one value and nothing
// else, and the settings reader reads back exactly what the writer wrote.
// Input: the first line is a section, the second a key, the third a value, the rest the file.
#include "FuzzSupport.h"

#include "core/AnsiText.h"
#include "core/CKytSettings.h"
#include "core/CKytSettingsCtrl.h"
#include "core/IniFile.h"

#include <QFile>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Name = std::pair<QByteArray, QByteArray>;

// Every (section, key) spelled in the file, plus a few that are not.
std::vector<Name> NamesIn(const IniFile &ini, const Name &extra)
{
    std::vector<Name> names{extra, {"Settings", "Units"}, {"Database", "Optional Path"}};
    QByteArray section;
    for (const QByteArray &line : ini.Lines()) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('[') && text.lastIndexOf(']') > 0) {
            section = text.mid(1, text.lastIndexOf(']') - 1).trimmed();
            continue;
        }
        const qsizetype eq = text.indexOf('=');
        if (eq >= 0 && names.size() < 64)
            names.push_back({section, text.left(eq).trimmed()});
    }
    return names;
}

// What a name or value becomes in the file: it ends at a NUL, and a UTF-16 file holds
// text (bytes that are not UTF-8 are Windows-1252).
QByteArray AsWritten(const QByteArray &bytes, bool utf16)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    if (!utf16)
        return text;
    return AnsiText::ToQString(std::string_view(text.constData(), size_t(text.size()))).toUtf8();
}

bool SameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names the reader can find again once written: one line, no blanks at the ends, and a
// key that does not read as a comment or a section header.
bool Writable(const Name &name)
{
    const auto &[section, key] = name;
    if (section.contains('\n') || key.contains('\n') || section.trimmed() != section || key.trimmed() != key)
        return false;
    return !key.contains('=') && !key.startsWith(';') && !key.startsWith('#') && !key.startsWith('[');
}

// The original lines, with at most `changed` of them replaced, appear in order in `after`.
bool KeepsOtherLines(const std::vector<QByteArray> &before, const std::vector<QByteArray> &after, bool replaced)
{
    if (replaced) {
        if (after.size() != before.size())
            return false;
        int differing = 0;
        for (size_t i = 0; i < before.size(); ++i)
            differing += before[i] != after[i];
        return differing <= 1;
    }
    const size_t added = after.size() - before.size();
    if (after.size() < before.size() || added < 1 || added > 2)
        return false;
    size_t j = 0;
    for (size_t i = 0; i < after.size() && j < before.size(); ++i)
        j += after[i] == before[j];
    return j == before.size();
}

void CheckRecordsEqual(const CKytSettings &a, const CKytSettings &b)
{
    FUZZ_CHECK(a.Sounds == b.Sounds);
    FUZZ_CHECK(a.Units == b.Units);
    FUZZ_CHECK(a.DatabasePath == b.DatabasePath);
    FUZZ_CHECK(a.Graphics == b.Graphics);
    FUZZ_CHECK(a.Language == b.Language);
    FUZZ_CHECK(a.Encryption == b.Encryption);
    FUZZ_CHECK(a.SerialPort == b.SerialPort);
    FUZZ_CHECK(a.PreviousUserID == b.PreviousUserID);
    FUZZ_CHECK(a.PreviousProtocol == b.PreviousProtocol);
    FUZZ_CHECK(a.Cooldown == b.Cooldown);
    FUZZ_CHECK(a.AstrandAutomatic == b.AstrandAutomatic);
    FUZZ_CHECK(a.Resolution == b.Resolution);
    FUZZ_CHECK(a.TrainingMode == b.TrainingMode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::Bytes(data, size);
    QList<QByteArray> head = input.split('\n');
    while (head.size() < 4)
        head.append(QByteArray());
    const Name target{head[0], head[1]};
    const QByteArray value = head[2];
    const qsizetype bodyAt = head[0].size() + head[1].size() + head[2].size() + 3;
    const QByteArray file = bodyAt <= input.size() ? input.mid(bodyAt) : QByteArray();

    const IniFile ini(file);
    const bool utf16 =
        ini.FileEncoding() == IniFile::Encoding::Utf16Le || ini.FileEncoding() == IniFile::Encoding::Utf16Be;
    // A UTF-16 file is asked in text; an 8-bit one with the bytes as they came.
    const Name asked = utf16 ? Name{AsWritten(target.first, true), AsWritten(target.second, true)} : target;
    const Name stored{AsWritten(target.first, utf16), AsWritten(target.second, utf16)};
    const std::vector<Name> names = NamesIn(ini, stored);
    for (const QByteArray &line : ini.Lines())
        FUZZ_CHECK(!line.contains('\0') && !line.contains('\n'));
    for (const auto &[section, key] : names) {
        const std::optional<QByteArray> v = ini.Value(section, key);
        if (v)
            FUZZ_CHECK(!v->contains('\n') && !v->contains('\0'));
    }
    FUZZ_CHECK(ini.Value(asked.first, asked.second) == ini.Value(stored.first, stored.second));

    // Written out and parsed again, the file answers every lookup the same.
    const IniFile again(ini.ToBytes());
    FUZZ_CHECK(again.ToBytes() == ini.ToBytes());
    for (const auto &[section, key] : names)
        FUZZ_CHECK(again.Value(section, key) == ini.Value(section, key));

    // One write changes that value only.
    IniFile changed = ini;
    changed.SetValue(asked.first, asked.second, utf16 ? AsWritten(value, true) : value);
    if (Writable(stored)) {
        QByteArray expected = AsWritten(value, utf16);
        expected.replace('\n', ' ');
        FUZZ_CHECK(changed.Value(stored.first, stored.second) == expected);
        FUZZ_CHECK(KeepsOtherLines(ini.Lines(), changed.Lines(), ini.Value(stored.first, stored.second).has_value()));
        const IniFile reread(changed.ToBytes());
        FUZZ_CHECK(reread.FileEncoding() == ini.FileEncoding());
        FUZZ_CHECK(reread.Value(stored.first, stored.second) == expected);
        for (const auto &[section, key] : names) {
            if (SameName(section, stored.first) && SameName(key, stored.second))
                continue;
            FUZZ_CHECK(reread.Value(section, key) == ini.Value(section, key));
        }
    }

    // The settings reader takes any file; what it read, written and read again, is the same.
    const QString path = FuzzSupport::WriteFile(QStringLiteral("Settings.ini"), file);
    CKytSettings first;
    CKytSettingsCtrl reader(path, &first);
    FUZZ_CHECK(first.Encryption >= 0 && first.Encryption <= 2);
    reader.SetReporter([](const QString &) { FUZZ_CHECK(false); });
    FUZZ_CHECK(reader.Save());
    CKytSettings second;
    CKytSettingsCtrl rereader(path, &second);
    CheckRecordsEqual(first, second);

    // The writer kept every lookup outside its own thirteen keys.
    const IniFile written = IniFile::Load(path);
    static const std::vector<Name> owned{
        {"Settings", "Sounds"}, {"Settings", "Units"}, {"Database", "Optional Path"}, {"Settings", "Graphics"},
        {"Settings", "Language"}, {"Database", "Encryption"}, {"Settings", "SerialPort"}, {"PreviousUser", "ID"},
        {"PreviousUser", "Protocol"}, {"Settings", "Cooldown"}, {"Settings", "AstrandAutomatic"},
        {"Settings", "Resolution"}, {"PreviousTraining", "Mode"}};
    for (const auto &[section, key] : names) {
        bool own = false;
        for (const auto &[s, k] : owned)
            own = own || (SameName(section, s) && SameName(key, k));
        if (!own)
            FUZZ_CHECK(written.Value(section, key) == ini.Value(section, key));
    }
    FuzzSupport::RemoveFile(QStringLiteral("Settings.ini"));
    return 0;
}
