// The safe formatter with format texts and arguments from a language file.
// Input, one item a line: the format text (UTF-8), then one argument a line, its first
// character naming its kind: i (integer), d (double), s (16-bit text), b (8-bit bytes).
#include "FuzzSupport.h"

#include "core/SafeFormat.h"

#include <QList>
#include <QStringList>

#include <string>
#include <vector>

namespace {

using SafeFormat::Arg;

// Without arguments every conversion stays as written and only "%%" becomes "%".
QString WithoutArguments(const QString &format)
{
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        out.append(format.at(i));
        if (format.at(i) == QLatin1Char('%') && i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%'))
            ++i;
    }
    return out;
}

Arg ParseArg(const QByteArray &line, qsizetype &textLength)
{
    const char kind = line.isEmpty() ? 's' : line.at(0);
    const QByteArray value = line.mid(1);
    switch (kind) {
    case 'i':
        return Arg(value.toLongLong());
    case 'd':
        return Arg(value.toDouble());
    case 'b': {
        const std::string bytes(value.constData(), size_t(value.size()));
        textLength += value.size();
        return Arg(bytes);
    }
    default: {
        const QString text = QString::fromUtf8(value);
        textLength += text.size();
        return Arg(text);
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines = FuzzSupport::Bytes(data, size).split('\n');
    const QString format = QString::fromUtf8(lines.first());
    std::vector<Arg> args;
    qsizetype textLength = 0;
    for (qsizetype i = 1; i < lines.size() && args.size() < 16; ++i)
        args.push_back(ParseArg(lines.at(i), textLength));

    const QString out = SafeFormat::Format(format, args);
    FUZZ_CHECK(SafeFormat::Format(format, std::vector<Arg>{}) == WithoutArguments(format));

    // Each conversion gives a bounded piece whatever its width or precision says:
    // the padded text of its argument or a number of at most a few hundred characters.
    const qsizetype conversions = format.count(QLatin1Char('%'));
    FUZZ_CHECK(out.size() <= format.size() + conversions * 1024 + textLength);

    // A format without conversions is shown as it stands, whatever the arguments.
    if (!format.contains(QLatin1Char('%')))
        FUZZ_CHECK(out == format);

    // Text arguments meet only "%s" in a format built from literal pieces: the pieces
    // and the texts come out in order.
    QString built;
    QString expected;
    std::vector<Arg> texts;
    const QStringList pieces = format.split(QLatin1Char('%'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        built += pieces.at(i);
        expected += pieces.at(i);
        if (i + 1 < pieces.size()) {
            const QString text = QString::number(i) + QStringLiteral("%d");
            built += QStringLiteral("%s");
            expected += text;
            texts.emplace_back(text);
        }
    }
    FUZZ_CHECK(SafeFormat::Format(built, texts) == expected);
    return 0;
}
