/*
 * Checks the core value helpers. One group converts between calendar dates and a day count whose
 * fraction is the time of day, and computes age in completed years from either form. Others decode
 * stored byte strings as UTF-8 or Windows-1252 and encode them back, and trim byte strings. The
 * last covers the settings object's defaults, its encryption setting and its built-in database
 * key.
 */
#include "core/AnsiText.h"
#include "core/CKytSettings.h"
#include "core/DayNumber.h"

#include <gtest/gtest.h>

#include <string>

TEST(DayNumber, KnownDatesAndRoundTrip)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and 2000-01-01 is day 36526. The time of day is
    // the fraction, so 06:00 adds .25.
    EXPECT_EQ(DayNumber::FromDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DayNumber::FromDate(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(DayNumber::FromDate(QDate(2000, 1, 1)), 36526.0);
    EXPECT_EQ(DayNumber::FromDateTime(QDateTime(QDate(2000, 1, 1), QTime(6, 0))), 36526.25);
    EXPECT_EQ(DayNumber::ToDateTime(36526.75), QDateTime(QDate(2000, 1, 1), QTime(18, 0)));
    // For negative numbers the whole part still picks the day, and the fraction counts forward
    // from midnight: -1.25 is day -1 (1899-12-29) at 06:00, not 1.25 days before day 0.
    EXPECT_EQ(DayNumber::ToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));

    const QDateTime t(QDate(2026, 12, 12), QTime(13, 45, 30, 250));
    // A time with milliseconds must survive the round trip through a double exactly, while ToDate
    // drops the time of day.
    EXPECT_EQ(DayNumber::ToDateTime(DayNumber::FromDateTime(t)), t);
    EXPECT_EQ(DayNumber::ToDate(DayNumber::FromDateTime(t)), t.date());
}

TEST(DayNumber, AgeInCompletedYears)
{
    struct Case { QDate birth; QDate at; int age; };
    // A birthday of 29 February counts as reached on 1 March in common years (20 on 2021-02-28, 21
    // on 2021-03-01) and on the day itself in leap years. A date before the birth gives -1, not 0.
    const Case cases[] = {
        {{1990, 6, 15}, {2020, 6, 14}, 29},
        {{1990, 6, 15}, {2020, 6, 15}, 30},
        {{1990, 6, 15}, {2020, 12, 31}, 30},
        {{2000, 2, 29}, {2021, 2, 28}, 20},
        {{2000, 2, 29}, {2021, 3, 1}, 21},
        {{2000, 2, 29}, {2024, 2, 28}, 23},
        {{2000, 2, 29}, {2024, 2, 29}, 24},
        {{2000, 1, 1}, {2000, 1, 1}, 0},
        {{2000, 1, 2}, {2000, 1, 1}, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DayNumber::AgeInYears(c.birth, c.at), c.age) << c.birth.toString().toStdString()
                                                                << " at " << c.at.toString().toStdString();
        // The day-number overload ignores the time of day: adding 0.9 to the later day leaves
        // every age unchanged.
        EXPECT_EQ(DayNumber::AgeInYears(DayNumber::FromDate(c.birth), DayNumber::FromDate(c.at) + 0.9), c.age);
    }
}

TEST(AnsiText, Utf8OrWindows1252)
{
    struct Case { std::string bytes; QString text; };
    // Valid UTF-8 decodes as such. Otherwise each byte is taken as Windows-1252, so 0x80 becomes
    // the euro sign, 0x9F becomes Ÿ and the unassigned 0x81 stays U+0081. Overlong, surrogate and
    // truncated sequences all fall back this way.
    const Case cases[] = {
        {"plain", QStringLiteral("plain")},
        {"25\xC2\xB0" "C", QStringLiteral("25°C")},
        {"25\xB0" "C", QStringLiteral("25°C")},                 // written by an older Windows program
        {"\x80 \x9F \x81", QString(QChar(0x20AC)) + " " + QChar(0x0178) + " " + QChar(0x81)},
        {"\xC0\xAF", QStringLiteral("À¯")},                      // overlong: not UTF-8
        {"\xED\xA0\x80", QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC)}, // surrogate: not UTF-8
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"\xE2\x82", QStringLiteral("â") + QChar(0x201A)},       // truncated sequence
        {"\xEF\xBB\xBFt9p", QString(QChar(0xFEFF)) + "t9p"},      // a leading byte-order mark is kept
    };
    for (const Case &c : cases)
        EXPECT_EQ(AnsiText::ToQString(c.bytes), c.text) << c.bytes;

    // Characters that exist in Windows-1252 map to their single byte (Ä to 0xC4, € to 0x80). Any
    // other character becomes one '?', including one outside the BMP that takes two UTF-16 units.
    EXPECT_EQ(AnsiText::EncodeWindows1252(QStringLiteral("Ä€x")), QByteArray("\xC4\x80x"));
    EXPECT_EQ(AnsiText::EncodeWindows1252(QStringLiteral("Ω") + QString::fromUtf8("\xF0\x9F\x98\x80")),
              QByteArray("??"));
}

TEST(AnsiText, TrimAnsiString)
{
    struct Case { std::string in; std::string out; };
    // Spaces, CR, LF, tab and NUL bytes are stripped at both ends only, and inner line breaks and
    // spaces are kept. Bytes 0x7F and above are never treated as space.
    const Case cases[] = {
        {"", ""},
        {" \r\n\t", ""},
        {"\r\nQX9\nV11R10\r\n", "QX9\nV11R10"},
        {"  a b  ", "a b"},
        {std::string("\0x\0", 3), "x"},
        {"\xB0" "C\xFF", "\xB0" "C\xFF"},
        {"\x7F", "\x7F"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrimAnsiString(c.in), c.out);
}

TEST(CKytSettings, DefaultsEncryptionAndKey)
{
    CKytSettings s;
    EXPECT_EQ(s.Language, QStringLiteral("English.xml"));
    EXPECT_TRUE(s.DatabasePath.isEmpty());
    EXPECT_TRUE(s.SerialPort.isEmpty());
    EXPECT_EQ(s.PreviousUserID, 0);
    EXPECT_EQ(s.PreviousProtocol, 0);
    EXPECT_EQ(s.Resolution, 0);
    EXPECT_FALSE(s.Units);

    // Encryption 2 is stored. Out-of-range 3 and -1 are refused and leave the stored 2 in place.
    EXPECT_TRUE(s.SetEncryption(2));
    EXPECT_EQ(s.GetEncryption(), 2);
    EXPECT_FALSE(s.SetEncryption(3));
    EXPECT_FALSE(s.SetEncryption(-1));
    EXPECT_EQ(s.GetEncryption(), 2);

    // Each call hands the caller a new 16-byte buffer (the pointers differ), both with the same
    // contents, which are pinned to a fixed hex string.
    std::unique_ptr<unsigned char[]> a, b;
    int32_t na = 0, nb = 0;
    EXPECT_TRUE(s.GetDatabaseKey(a, na));
    EXPECT_TRUE(s.GetDatabaseKey(b, nb));
    ASSERT_EQ(na, 16);
    ASSERT_EQ(nb, 16);
    EXPECT_NE(a.get(), b.get());
    const std::string hex = QByteArray(reinterpret_cast<const char *>(a.get()), 16).toHex().toStdString();
    EXPECT_EQ(hex, "3f9a61c07be2584d0c96ea1357b8f24e");
    EXPECT_EQ(0, memcmp(a.get(), b.get(), 16));
    // Instance returns one shared object on every call.
    EXPECT_EQ(&CKytSettings::Instance(), &CKytSettings::Instance());
}
