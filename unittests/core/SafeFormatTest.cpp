/*
 * Checks SafeFormat::Format, which fills a printf-style format from a list of Arg values holding
 * strings, byte strings, integers or doubles. Length modifiers are accepted and ignored, and a
 * value under a mismatched conversion keeps its own form or is truncated. Conversions that write,
 * print addresses or read widths from arguments are left as written, and so are those lacking an
 * argument. Widths are bounded at 512 characters and precisions at 64.
 */
#include "core/SafeFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using SafeFormat::Arg;

TEST(SafeFormat, ConversionsWithTheirArguments)
{
    struct Case { QString format; std::vector<Arg> args; QString expected; };
    // Bytes that are not UTF-8 are read as Windows-1252. %.1f of 2.25 gives 2.2, as C printf does,
    // and %c takes the first character of a string or a code from an integer: 65 gives A.
    const Case cases[] = {
        {"%s, %s has tests in %s", {QStringLiteral("Müller"), QStringLiteral("Jörg"), std::string("Other 1.0")},
         QStringLiteral("Müller, Jörg has tests in Other 1.0")},
        {"%ls %hs %S", {QStringLiteral("a"), std::string("b"), QStringLiteral("c")}, "a b c"},
        {"HR %d-%d bpm", {120, 135}, "HR 120-135 bpm"},
        {"%i|%5d|%-5d|%05d|%+d", {7, 42, 42, 42, 3}, "7|   42|42   |00042|+3"},
        {"%ld %lld %I64d %hu", {1, 2, 3, 4}, "1 2 3 4"},
        {"%x %X %o %u", {255, 255, 8, -1}, "ff FF 10 4294967295"},
        {"%.1f %5.2f %e %g", {2.25, 3.14159, 1500.0, 0.5}, "2.2  3.14 1.500000e+03 0.5"},
        {"%c%c", {QStringLiteral("Zeta"), 65}, "ZA"},
        {"%.3s|%6s|%-6s|", {QStringLiteral("abcdef"), QStringLiteral("ab"), QStringLiteral("ab")}, "abc|    ab|ab    |"},
        {"100%% sure, %d%%", {5}, "100% sure, 5%"},
        {"8-bit: %s", {std::string("25\xB0" "C")}, QStringLiteral("8-bit: 25°C")}, // Windows-1252 bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeFormat::Format(c.format, c.args).toStdString(), c.expected.toStdString())
            << c.format.toStdString();
}

TEST(SafeFormat, BadFormatsFromALanguageFileAreHarmless)
{
    struct Case { QString format; std::vector<Arg> args; QString expected; };
    // %d of 2.9 gives 2 and %x of -1.5 gives ffffffff: a double is truncated toward zero and then
    // shown as a 32-bit value, as %u of -1 gives 4294967295.
    const Case cases[] = {
        // Too few arguments: the rest stays as written.
        {"%s %s %s", {QStringLiteral("a")}, "a %s %s"},
        // Too many: the extra ones are ignored.
        {"only %d", {1, 2, 3}, "only 1"},
        // Mismatched types are shown sensibly, never reinterpreted.
        {"%d / %s / %f", {QStringLiteral("text"), 12, QStringLiteral("x")}, "text / 12 / x"},
        {"%d %x", {2.9, -1.5}, "2 ffffffff"},
        {"%s", {2.5}, "2.5"},
        // Conversions that would write, print addresses or take widths from arguments.
        {"%n%p%*d%Q", {1, 2}, "%n%p%*d%Q"},
        {"end %", {1}, "end %"},
        {"%l", {1}, "%l"},
        {"%ld", {}, "%ld"},
        // Huge widths and precisions are bounded.
        {"[%999999999d]", {1}, "[" + QString(511, ' ') + "1]"},
        {"%.999999f", {1.0}, "1." + QString(64, '0')},
        {"%#d %+u % u", {5, 5, 5}, "5 5 5"},
        {"", {1}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeFormat::Format(c.format, c.args).toStdString(), c.expected.toStdString())
            << c.format.toStdString();
}
