/*
 * Tests loading of translation files and lookup of texts in them. LoadFile picks the character
 * decoding from the file's first line. It refuses files lacking the expected root element by
 * throwing EInvalidFile, and a missing file sets LoadFailed, after which lookups return empty
 * strings. GetText(context, key) finds the context's block in the loaded text and returns the raw
 * content of the key's first element there, throwing EContextNotFound when the context is absent.
 * Fixtures are written as raw bytes into a temporary folder so that exact encodings can be tested.
 */
#include "core/TextCtrl.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// The declaration line ends in CRLF, so CR handling is exercised in most fixtures.
const std::string kUtf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Document(const std::string &entries)
{
    // Wraps the entries in the root element and a single Control block named Form, the context
    // most cases look up.
    return "<TorvanQX9Translation>\r\n<Control name=\"Form\">\r\n" + entries +
           "\r\n</Control>\r\n</TorvanQX9Translation>\r\n";
}

QString WriteFixture(const TempDir &dir, const std::string &bytes)
{
    // The counter gives every fixture its own file name (lang1.xml, lang2.xml, ...) across all
    // tests in the process, so no case overwrites a file another one still reads. A failed open is
    // only recorded as a test failure, and the path is returned anyway.
    static int counter = 0;
    const QString path = dir.File(QStringLiteral("lang%1.xml").arg(++counter));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qsizetype(bytes.size()));
    return path;
}

// Builds a string from raw UTF-16 code units, used to spell out byte-wise decoding where each byte
// becomes the code point of the same value.
QString Chars(std::initializer_list<char16_t> codes)
{
    QString s;
    for (char16_t c : codes)
        s.append(QChar(c));
    return s;
}

// Valid for ASCII input only: after the little-endian BOM FF FE, each byte is followed by a zero
// byte.
std::string Utf16LeWithBom(const std::string &ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

} // namespace

// How a file's bytes become characters, and which files are refused.
TEST(TextCtrl, LoadDecodesByFirstLine)
{
    // A long line whose euro sign (3 bytes) starts at byte 1022 of its line and of the file.
    const std::string longPrefix = kUtf8Decl + "<TorvanQX9Translation>\n<Control name=\"Form\">\n<Long>";
    // Sizes the filler so that prefix plus filler is exactly 1022 bytes and the euro sign takes
    // bytes 1022 to 1024, straddling the 1023-byte mark. The ASSERT guards this if the prefix ever
    // changes length.
    const std::string filler(1022 - longPrefix.size(), 'a');
    const std::string longFile = longPrefix + filler + "\xE2\x82\xAC</Long>\n</Control>\n</TorvanQX9Translation>\n";
    ASSERT_EQ(longFile.substr(1022, 3), "\xE2\x82\xAC");

    // "UTF-8" beyond the first 1023 bytes of the first line does not count.
    const std::string lateDecl = "<?xml version=\"1.0\"" + std::string(1100, ' ') + "encoding=\"UTF-8\"?>\n";

    struct Case {
        const char *name;
        std::string bytes;
        QString key;
        QString text;
    };
    // Only the exact, case-sensitive "UTF-8" in the first line selects UTF-8. Anything else,
    // including "utf-8", a Latin-1 declaration or no declaration, maps each byte to the code point
    // of the same value, so 0x80 gives U+0080 rather than a euro sign. Malformed UTF-8 in a UTF-8
    // file turns the bad byte into U+FFFD and keeps the rest.
    const Case cases[] = {
        {"utf8", kUtf8Decl + Document("<Label>Gr\xC3\xBC\xC3\x9F" "e</Label>"), "Label", QStringLiteral("Grüße")},
        {"lower-case utf-8 is read byte-wise",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + Document("<Label>Gr\xC3\xBC\xC3\x9F" "e</Label>"), "Label",
         QStringLiteral("Gr") + Chars({0xC3, 0xBC, 0xC3, 0x9F}) + QStringLiteral("e")},
        {"latin-1 declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + Document("<Label>Gr\xFC\xDF" "e</Label>"),
         "Label", QStringLiteral("Grüße")},
        {"no declaration", Document("<Label>\x80\xFF</Label>"), "Label", Chars({0x80, 0xFF})},
        {"late UTF-8 mark", lateDecl + Document("<Label>\xC3\xBC</Label>"), "Label", Chars({0xC3, 0xBC})},
        {"character across byte 1023", longFile, "Long", QString::fromStdString(filler) + QChar(0x20AC)},
        {"malformed utf-8 becomes replacement", kUtf8Decl + Document("<Label>a\xC3(</Label>"), "Label",
         QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("(")},
    };
    TempDir dir;
    for (const Case &c : cases) {
        // All cases share one loop, so the trace names the failing case in the output.
        SCOPED_TRACE(c.name);
        // A fresh object per case, so no earlier load affects the result.
        TextCtrl texts;
        EXPECT_TRUE(texts.LoadFile(WriteFixture(dir, c.bytes)));
        EXPECT_FALSE(texts.LoadFailed());
        EXPECT_EQ(texts.GetText(QStringLiteral("Form"), c.key), c.text);
    }
}

TEST(TextCtrl, FilesWithoutRootNameAreRefused)
{
    TempDir dir;
    const std::string utf16 = Utf16LeWithBom("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + Document("<Label>x</Label>"));
    const std::string noRoot = kUtf8Decl + "<Texts>\n<Control name=\"Form\"><Label>kept</Label></Control>\n</Texts>\n";

    // The UTF-16 file's bytes interleave zeros, so the root name is not found as bytes. That file,
    // one without the root and an empty file are each refused by an exception, yet a refusal is
    // not a load failure: LoadFailed stays false.
    for (const std::string &bytes : {utf16, noRoot, std::string()}) {
        TextCtrl texts;
        try {
            texts.LoadFile(WriteFixture(dir, bytes));
            // Reached only when LoadFile returns normally.
            ADD_FAILURE() << "no exception";
        } catch (const TextCtrl::EInvalidFile &e) {
            EXPECT_STREQ(e.what(), "Not a proper KYT xml file!");
        }
        EXPECT_FALSE(texts.LoadFailed());
    }

    // The refused file's content is what later lookups search.
    TextCtrl texts;
    EXPECT_THROW(texts.LoadFile(WriteFixture(dir, noRoot)), TextCtrl::EInvalidFile);
    EXPECT_EQ(texts.GetText(QStringLiteral("Form"), QStringLiteral("Label")), QStringLiteral("kept"));
    EXPECT_THROW(texts.LoadFile(WriteFixture(dir, utf16)), TextCtrl::EInvalidFile);
    // The refused UTF-16 text replaced the earlier content, and Form is not found in it, so this
    // lookup throws.
    EXPECT_THROW(texts.GetText(QStringLiteral("Form"), QStringLiteral("Label")), TextCtrl::EContextNotFound);
}

TEST(TextCtrl, MissingFileBlanksLookupsUntilAGoodLoad)
{
    TempDir dir;
    const QString good = WriteFixture(dir, kUtf8Decl + Document("<Label>Units</Label>"));
    const QString other = WriteFixture(dir, kUtf8Decl + "<TorvanQX9Translation><Control name=\"Else\"><K>v</K></Control></TorvanQX9Translation>");

    TextCtrl texts;
    // With nothing loaded, lookups throw rather than return empty.
    EXPECT_THROW(texts.GetText(QStringLiteral("Form"), QStringLiteral("Label")), TextCtrl::EContextNotFound)
        << "nothing loaded yet";

    ASSERT_TRUE(texts.LoadFile(good));
    // A missing file makes LoadFile return false and sets LoadFailed. From then on every lookup
    // returns an empty string without throwing, even for a context no file has.
    EXPECT_FALSE(texts.LoadFile(dir.File(QStringLiteral("missing.xml"))));
    EXPECT_TRUE(texts.LoadFailed());
    EXPECT_EQ(texts.GetText(QStringLiteral("Form"), QStringLiteral("Label")), QString());
    EXPECT_EQ(texts.GetText(QStringLiteral("NoSuchContext"), QStringLiteral("Label")), QString());

    // Reloading a good file clears the failed state.
    EXPECT_TRUE(texts.LoadFile(good));
    EXPECT_FALSE(texts.LoadFailed());
    EXPECT_EQ(texts.GetText(QStringLiteral("Form"), QStringLiteral("Label")), QStringLiteral("Units"));

    // A good load replaces everything held before.
    EXPECT_TRUE(texts.LoadFile(other));
    // Form no longer exists in the new content, so the lookup throws again.
    EXPECT_THROW(texts.GetText(QStringLiteral("Form"), QStringLiteral("Label")), TextCtrl::EContextNotFound);
    EXPECT_EQ(texts.GetText(QStringLiteral("Else"), QStringLiteral("K")), QStringLiteral("v"));
}

TEST(TextCtrl, LookupFollowsTheTextPatterns)
{
    const std::string file = kUtf8Decl +
        "<TorvanQX9Translation>\n"
        "<Control name=\"Other\">\n"
        "  <_Note>see the \"Early\" form</_Note>\n"
        "  <Shared>other</Shared>\n"
        "</Control>\n"
        "<Control name=\"Early\"><Title>Early title</Title></Control>\n"
        "<Control name=\"SettingsForm\">\n"
        "  <UnitsLabel>Units</UnitsLabel>\n"
        "  <Amp>Save &amp; exit</Amp>\n"
        "  <Multi> line one\r\n line two </Multi>\n"
        "  <Empty></Empty>\n"
        "  <UnitsLabel>second entry</UnitsLabel>\n"
        "  Broken>x</Broken>\n"
        "  </Swapped>y<Swapped>\n"
        "  <Unclosed>z\n"
        "</Control>\n"
        "<Control name=\"Tail\"><Key>never closed</Key>\n"
        "</TorvanQX9Translation>\n";
    TempDir dir;
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(WriteFixture(dir, file)));

    struct Case { const char *context; const char *key; QString text; };
    // A context name is cut at its first '_', so SettingsForm_a_b becomes SettingsForm. The block
    // runs from the first place the name occurs to the next "</Control>". Inside it, the first
    // "<key>" followed by a later "</key>" gives the text between them, unchanged. An empty
    // element, an absent key, an unmatched or swapped tag and a block with no following
    // "</Control>" all give an empty string.
    const Case cases[] = {
        {"SettingsForm", "UnitsLabel", QStringLiteral("Units")},          // the first entry wins
        {"SettingsForm_1", "UnitsLabel", QStringLiteral("Units")},        // cut at the first '_'
        {"SettingsForm_a_b", "Amp", QStringLiteral("Save &amp; exit")},   // raw, no entity decoding
        {"SettingsForm", "Multi", QStringLiteral(" line one\r\n line two ")},
        {"SettingsForm", "Empty", QString()},
        {"SettingsForm", "Missing", QString()},
        {"SettingsForm", "Shared", QString()},     // only the context's own block
        {"SettingsForm", "Title", QString()},      // nor the block after it
        {"SettingsForm", "Broken", QString()},     // closing tag without an opening one
        {"SettingsForm", "Swapped", QString()},
        {"SettingsForm", "Unclosed", QString()},
        {"Other", "Shared", QStringLiteral("other")},
        {"Early", "Title", QString()},             // found at its quoted mention inside Other
        {"Early", "_Note", QString()},
        {"Tail", "Key", QString()},                // no "</Control>" after the context
    };
    // "Early" first occurs inside Other's note, so its block is the rest of Other up to Other's
    // "</Control>". Title is not in it, and the "<_Note>" opening tag lies before the block's
    // start.
    for (const Case &c : cases)
        EXPECT_EQ(texts.GetText(QString::fromUtf8(c.context), QString::fromUtf8(c.key)), c.text)
            << c.context << " / " << c.key;

    // Names are matched case-sensitively, and "_Form" is cut to an empty name. None of these is
    // found, so each lookup throws.
    for (const char *context : {"Nope", "Nope_2", "_Form", "settingsform"}) {
        try {
            texts.GetText(QString::fromUtf8(context), QStringLiteral("UnitsLabel"));
            ADD_FAILURE() << context << ": no exception";
        } catch (const TextCtrl::EContextNotFound &e) {
            // The message quotes the context as passed, before the cut, e.g. "Nope_2".
            EXPECT_EQ(std::string(e.what()), std::string("Error: \"") + context + "\" not found!");
        }
    }
}

TEST(TextCtrl, LoadsTheShippedEnglishFileByItsWindowsStylePath)
{
    // The build copies the language files beside the executables.
    const QString previous = QDir::currentPath();
    // The relative path resolves against the working directory, so that is set to the executable's
    // folder. The previous directory is restored before the result is checked, so a failure leaves
    // later tests unaffected.
    ASSERT_TRUE(QDir::setCurrent(QCoreApplication::applicationDirPath()));
    TextCtrl texts;
    // A backslash separator must load here as well.
    const bool loaded = texts.LoadFile(QStringLiteral("Languages\\English.xml"));
    QDir::setCurrent(previous);
    EXPECT_TRUE(loaded);
}
