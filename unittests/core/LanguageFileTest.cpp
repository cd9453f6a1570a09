// Every literal (context, key) that the code passes to TextCtrl::GetText, and every literal
// context passed to TranslateControl, must exist in the English language file: a missing
// context throws at run time and a missing key blanks a control.
#include "core/TextCtrl.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TextCall {
    QString function;     // GetText or TranslateControl
    QStringList literals; // one per argument; a null QString where it is not a literal
    // Counted from 1 in the scanned text.
    int line = 0;
};

// Comments become blanks (line breaks kept) so that commented-out calls are not demanded.
QString StripComments(const QString &src)
{
    // Comment characters are overwritten with spaces in place, so offsets and line numbers match
    // the original; quotes are tracked so that a "//" inside a literal is not taken for a comment.
    QString out = src;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/') { state = Line; out[i] = ' '; }
            else if (c == '/' && next == '*') { state = Block; out[i] = ' '; out[++i] = ' '; }
            else if (c == '"') state = String;
            else if (c == '\'') state = Char;
            break;
        case Line:
            // The newline is kept; it ends the comment and preserves the line count.
            if (c == '\n') state = Code; else out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') { out[i] = ' '; out[++i] = ' '; state = Code; }
            else if (c != '\n') out[i] = ' ';
            break;
        case String:
        case Char:
            // A backslash skips the next character, so an escaped quote does not end the literal.
            if (c == '\\') ++i;
            else if ((state == String && c == '"') || (state == Char && c == '\'')) state = Code;
            break;
        }
    }
    return out;
}

// The text of a string-literal argument, in any of the usual Qt spellings; null otherwise.
QString LiteralOf(const QString &argument)
{
    // An optional wrapper such as QStringLiteral( or QString::fromUtf8(, an optional u prefix, the
    // quoted text with its escapes, an optional _s, _qs or _L1 suffix and an optional closing
    // parenthesis, with nothing else around them; capture 1 is the text between the quotes.
    static const QRegularExpression literal(QStringLiteral(
        R"re(^\s*(?:(?:QStringLiteral|QString|QLatin1String|QLatin1StringView|QString::fromUtf8|QString::fromLatin1)\s*\(\s*)?)re"
        R"re(u?"((?:[^"\\]|\\.)*)"\s*(?:_s|_qs|_L1)?\s*\)?\s*$)re"));
    const QRegularExpressionMatch m = literal.match(argument);
    if (!m.hasMatch())
        return QString();
    QString text = m.captured(1);
    // Only escaped quotes and backslashes are unescaped; other escapes stay as written.
    text.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    // An empty literal comes back empty but non-null, so "" is not mistaken for a non-literal
    // argument.
    return text.isNull() ? QStringLiteral("") : text;
}

std::vector<TextCall> ScanTextCalls(const QString &source)
{
    const QString src = StripComments(source);
    // The word boundary keeps names such as MyGetText out; a declaration of GetText also matches
    // and yields non-literal arguments.
    static const QRegularExpression call(QStringLiteral(R"(\b(GetText|TranslateControl)\s*\()"));
    std::vector<TextCall> calls;
    for (auto it = call.globalMatch(src); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        TextCall found;
        found.function = m.captured(1);
        // Counts the newlines before the match; StripComments kept them, so this is the line in
        // the original source.
        found.line = int(src.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;

        // Split the argument list at top-level commas, minding nesting and strings.
        QStringList args;
        QString current;
        int depth = 0;
        bool inString = false;
        bool closed = false;
        // Scanning starts just past the opening parenthesis and stops at the bracket that closes
        // it.
        for (qsizetype i = m.capturedEnd(); i < src.size() && !closed; ++i) {
            const QChar c = src[i];
            if (inString) {
                current += c;
                if (c == '\\' && i + 1 < src.size())
                    current += src[++i];
                else if (c == '"')
                    inString = false;
                continue;
            }
            // The opening quote falls through and is appended, so each argument keeps its quotes
            // for LiteralOf.
            if (c == '"') {
                inString = true;
            } else if (c == '(' || c == '{' || c == '[') {
                ++depth;
            } else if (c == ')' || c == '}' || c == ']') {
                // A closing bracket at depth zero belongs to the call itself: in GetText(a(b, c),
                // d) the comma inside a(...) is at depth 1 and does not split, and the final ')'
                // ends d.
                if (depth == 0) {
                    args << current;
                    closed = true;
                    continue;
                }
                --depth;
            } else if (c == ',' && depth == 0) {
                args << current;
                current.clear();
                continue;
            }
            current += c;
        }
        for (const QString &a : args)
            found.literals << LiteralOf(a);
        calls.push_back(found);
    }
    return calls;
}

using Contexts = QMap<QString, QMap<QString, QString>>;

// The blocks and entries as the file lays them out, read independently of TextCtrl.
Contexts ReadBlocks(const QString &text, QStringList &problems)
{
    // Reads with regular expressions rather than an XML reader, so the blocks are seen exactly as
    // written and can be compared with what TextCtrl finds.
    Contexts contexts;
    // Non-greedy and dot-matches-all: a block runs from its Control start tag to the nearest
    // </Control>, across lines; only the attribute's quoted value is kept, whatever the attribute
    // is called.
    static const QRegularExpression block(
        QStringLiteral(R"re(<Control\s+\w+\s*=\s*"([^"]*)"\s*>(.*?)</Control>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    // An entry is any element whose closing tag repeats its own name, found by the back-reference.
    static const QRegularExpression entry(QStringLiteral(R"(<([A-Za-z_][\w.-]*)>(.*?)</\1>)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto b = block.globalMatch(text); b.hasNext();) {
        const QRegularExpressionMatch bm = b.next();
        const QString name = bm.captured(1);
        // The source scan takes a context as the part of a literal before its first underscore, so
        // a context name that is empty or holds an underscore can never be reached.
        if (name.isEmpty() || name.contains(QLatin1Char('_')))
            problems << QStringLiteral("context name \"%1\" cannot be looked up").arg(name);
        if (contexts.contains(name))
            problems << QStringLiteral("context %1 appears twice").arg(name);
        // A repeated context merges its entries into the first one's map; a repeated key keeps the
        // later value, because QMap::insert replaces.
        auto &entries = contexts[name];
        for (auto e = entry.globalMatch(bm.captured(2)); e.hasNext();) {
            const QRegularExpressionMatch em = e.next();
            if (entries.contains(em.captured(1)))
                problems << QStringLiteral("%1/%2 appears twice").arg(name, em.captured(1));
            entries.insert(em.captured(1), em.captured(2));
        }
    }
    return contexts;
}

QString SourceDir()
{
    // TORVAN_SOURCE_DIR must be a string literal that the build supplies.
    return QStringLiteral(TORVAN_SOURCE_DIR);
}

} // namespace

TEST(LanguageFile, ScannerFindsLiteralCalls)
{
    const QString source = QStringLiteral(R"src(
        label->setText(TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QStringLiteral("_Stopped")));
        const QString t = texts.GetText(
            "Classify",
            u"_ClassifyNames"_s) + QString::number(n);
        texts.GetText(context, QStringLiteral("_Variable"));   // not literal: skipped
        // texts.GetText("Commented", "_Out");
        /* texts.GetText("Block", "_Out"); */
        texts.GetText(QString("Comma, (in) text"), QLatin1String("_Key"));
        TextCtrl::Instance().TranslateControl(QStringLiteral("SettingsForm"), ui->unitsLabel);
        QString GetText(const QString &context, const QString &key) const;
    )src");
    const std::vector<TextCall> calls = ScanTextCalls(source);
    ASSERT_EQ(calls.size(), 6u);

    EXPECT_EQ(calls[0].function, QStringLiteral("GetText"));
    EXPECT_EQ(calls[0].literals, QStringList({"CKytTestCtrl", "_Stopped"}));
    EXPECT_EQ(calls[0].line, 2);
    EXPECT_EQ(calls[1].literals, QStringList({"Classify", "_ClassifyNames"}));
    EXPECT_EQ(calls[1].line, 3);
    EXPECT_TRUE(calls[2].literals.at(0).isNull());
    EXPECT_EQ(calls[2].literals.at(1), QStringLiteral("_Variable"));
    EXPECT_EQ(calls[3].literals, QStringList({"Comma, (in) text", "_Key"}));
    EXPECT_EQ(calls[4].function, QStringLiteral("TranslateControl"));
    EXPECT_EQ(calls[4].literals.at(0), QStringLiteral("SettingsForm"));
    EXPECT_TRUE(calls[4].literals.at(1).isNull());
    EXPECT_TRUE(calls[5].literals.at(0).isNull());
    EXPECT_EQ(calls[5].line, 11);
}

TEST(LanguageFile, EnglishFileIsConsistentWithItsLookup)
{
    const QString path = SourceDir() + QStringLiteral("/data/Languages/English.xml");
    TextCtrl texts;
    ASSERT_TRUE(texts.LoadFile(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // The root element's name appears once in its start tag and once in its end tag.
    ASSERT_EQ(text.count(QStringLiteral("TorvanQX9Translation")), 2) << "one root element";

    // Well-formed as XML: a block missing its closing tag would swallow the next context,
    // which the lookup alone does not notice. Every context once.
    QXmlStreamReader xml(text);
    QSet<QString> names;
    qsizetype blocks = 0;
    // Reading stops at the first error or at the end; hasError below tells which.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (xml.isStartElement() && xml.name() == QStringLiteral("Control")) {
            ++blocks;
            const QString name = xml.attributes().value(QStringLiteral("name")).toString();
            EXPECT_FALSE(names.contains(name)) << "context twice: " << name.toStdString();
            names.insert(name);
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    // Every Control start tag the reader saw must pair with a closing tag in the raw text.
    EXPECT_EQ(blocks, text.count(QStringLiteral("</Control>")));

    QStringList problems;
    const Contexts contexts = ReadBlocks(text, problems);
    // Merged duplicates or a block that the regular expression misread would make these counts
    // differ.
    EXPECT_EQ(qsizetype(contexts.size()), text.count(QStringLiteral("</Control>"))) << "every block is read";
    // Every entry must be what the lookup finds, so no context is shadowed by an
    // earlier quoted mention of its name.
    for (auto c = contexts.cbegin(); c != contexts.cend(); ++c) {
        for (auto e = c.value().cbegin(); e != c.value().cend(); ++e) {
            // Mismatches are collected rather than failing at once, so one run lists them all.
            if (texts.GetText(c.key(), e.key()) != e.value())
                problems << QStringLiteral("%1/%2 is not found by the lookup").arg(c.key(), e.key());
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(LanguageFile, EnglishFileHoldsEveryTextTheCodeAsksFor)
{
    const QString path = SourceDir() + QStringLiteral("/data/Languages/English.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList ignored;
    const Contexts contexts = ReadBlocks(QString::fromUtf8(file.readAll()), ignored);

    QStringList missing;
    int checked = 0;
    QDirIterator it(SourceDir() + QStringLiteral("/src"), {"*.cpp", "*.h", "*.hpp", "*.cc"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString sourcePath = it.next();
        QFile source(sourcePath);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << sourcePath.toStdString();
        const QString where = QDir(SourceDir()).relativeFilePath(sourcePath);
        for (const TextCall &call : ScanTextCalls(QString::fromUtf8(source.readAll()))) {
            // Calls whose first argument is not a literal, such as a variable context or the
            // declaration itself, cannot be checked.
            if (call.literals.isEmpty() || call.literals.at(0).isNull())
                continue;
            // The context is the literal up to its first underscore: "Classify" stays "Classify",
            // while "Settings_Extra" would be looked up as "Settings".
            const QString context = call.literals.at(0).section(QLatin1Char('_'), 0, 0);
            const QString at = QStringLiteral("%1:%2: ").arg(where).arg(call.line);
            if (!contexts.contains(context)) {
                missing << at + QStringLiteral("context %1").arg(context);
                continue;
            }
            // Only two-argument GetText calls with a literal key have their key checked;
            // TranslateControl calls are checked for their context alone.
            if (call.function == QLatin1String("GetText") && call.literals.size() == 2 &&
                !call.literals.at(1).isNull()) {
                ++checked;
                if (!contexts[context].contains(call.literals.at(1)))
                    missing << at + QStringLiteral("%1/%2").arg(context, call.literals.at(1));
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "English.xml lacks:\n" << missing.join(QLatin1Char('\n')).toStdString();
    // The count goes into the test report, so a scan that found nothing, and passed for that
    // reason, can be noticed.
    RecordProperty("checked_pairs", checked);
}
