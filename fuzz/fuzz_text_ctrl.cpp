// Language files: TextCtrl loads arbitrary bytes as a file and looks texts up in them.
// Input: the first line is a context, the second a key, the rest the file.
// Every lookup is compared with the lookup rules written out plainly below, and a
// context that occurs in the file never makes a lookup throw.
#include "FuzzSupport.h"

#include "core/TextCtrl.h"

#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

namespace {

const QString kRootName = QStringLiteral("TorvanQX9Translation");

// The text a file is held as: UTF-8 when its first line (at most 1023 bytes, up to and
// including the first line feed, read as a C string) says "UTF-8", else a byte a character.
QString ExpectedText(const QByteArray &bytes)
{
    QByteArray firstLine = bytes.left(1023);
    const qsizetype lf = firstLine.indexOf('\n');
    if (lf >= 0)
        firstLine.truncate(lf + 1);
    const qsizetype zero = firstLine.indexOf('\0');
    if (zero >= 0)
        firstLine.truncate(zero);
    const bool utf8 = QString::fromUtf8(firstLine).contains(QLatin1String("UTF-8"));
    return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// nullopt: the lookup must throw (context missing).
std::optional<QString> ExpectedLookup(const QString &text, const QString &context, const QString &key)
{
    const QString name = context.contains(QLatin1Char('_')) ? context.section(QLatin1Char('_'), 0, 0) : context;
    const qsizetype from = text.indexOf(QLatin1Char('"') + name + QLatin1Char('"'));
    if (from < 0)
        return std::nullopt;
    const qsizetype end = text.indexOf(QLatin1String("</Control>"), from);
    const QString block = end < 0 ? QString() : text.mid(from, end - from + 1);
    const qsizetype p1 = block.indexOf(QLatin1Char('<') + key + QLatin1Char('>'));
    const qsizetype p2 = block.indexOf(QLatin1String("</") + key + QLatin1Char('>'));
    if (p1 < 0 || p2 < 0)
        return QString();
    const qsizetype start = p1 + key.size() + 2;
    return p2 >= start ? block.mid(start, p2 - start) : QString();
}

void CheckLookup(const TextCtrl &texts, const QString &text, const QString &context, const QString &key)
{
    const std::optional<QString> expected = ExpectedLookup(text, context, key);
    try {
        const QString got = texts.GetText(context, key);
        FUZZ_CHECK(expected.has_value());
        FUZZ_CHECK(got == *expected);
    } catch (const TextCtrl::EContextNotFound &e) {
        FUZZ_CHECK(!expected.has_value());
        const QString message = QStringLiteral("Error: \"%1\" not found!").arg(context);
        FUZZ_CHECK(std::string(e.what()) == message.toStdString().c_str()); // as far as a C string goes
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::Bytes(data, size);
    const qsizetype firstBreak = input.indexOf('\n');
    const qsizetype secondBreak = firstBreak < 0 ? -1 : input.indexOf('\n', firstBreak + 1);
    const QString context = QString::fromUtf8(firstBreak < 0 ? input : input.left(firstBreak));
    const QString key = firstBreak < 0 ? QString()
                                       : QString::fromUtf8(input.mid(firstBreak + 1, secondBreak < 0 ? -1 : secondBreak - firstBreak - 1));
    const QByteArray file = secondBreak < 0 ? QByteArray() : input.mid(secondBreak + 1);

    const QString path = FuzzSupport::WriteFile(QStringLiteral("English.xml"), file);
    const QString text = ExpectedText(file);

    TextCtrl texts;
    bool rejected = false;
    try {
        FUZZ_CHECK(texts.LoadFile(path));
    } catch (const TextCtrl::EInvalidFile &e) {
        rejected = true;
        FUZZ_CHECK(QString::fromStdString(e.what()) == QLatin1String("Not a proper KYT xml file!"));
    }
    FUZZ_CHECK(rejected == !text.contains(kRootName));
    FUZZ_CHECK(!texts.LoadFailed());

    // A rejected file's content still answers lookups.
    CheckLookup(texts, text, context, key);

    // Every quoted name of the file is a context that exists; look up the element names
    // the file holds in each of them.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]{0,40})\""));
    static const QRegularExpression element(QStringLiteral("<([^<>/]{0,40})>"));
    std::vector<QString> contexts;
    for (auto it = quoted.globalMatch(text); it.hasNext() && contexts.size() < 6;)
        contexts.push_back(it.next().captured(1));
    std::vector<QString> keys{key};
    for (auto it = element.globalMatch(text); it.hasNext() && keys.size() < 6;)
        keys.push_back(it.next().captured(1));
    for (const QString &c : contexts) {
        for (const QString &k : keys) {
            try {
                CheckLookup(texts, text, c, k);
                (void)texts.GetText(c, k);
            } catch (const TextCtrl::EContextNotFound &) {
                // Only a name cut at '_' may be missing.
                FUZZ_CHECK(c.contains(QLatin1Char('_')));
            }
        }
    }

    // A file that cannot be opened: every lookup gives "" and nothing throws.
    FuzzSupport::RemoveFile(QStringLiteral("English.xml"));
    FUZZ_CHECK(!texts.LoadFile(path));
    FUZZ_CHECK(texts.LoadFailed());
    FUZZ_CHECK(texts.GetText(context, key).isEmpty());
    for (const QString &c : contexts)
        FUZZ_CHECK(texts.GetText(c, key).isEmpty());
    return 0;
}
