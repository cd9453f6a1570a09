/*
 * Checks the report formatters against fixed inputs. These cover two-decimal and shortest-form
 * numbers in the C and German locales, signed and unsigned whole numbers, day-number dates and
 * centimetres as feet and inches.
 */
#include "reports/ReportValues.h"

#include "core/DayNumber.h"

#include <QDate>

#include <gtest/gtest.h>

TEST(ReportValues, FixedTwoUsesTheLocalesSeparatorWithoutGrouping)
{
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case { double value; const char *point; const char *comma; };
    // 6.3f is a float widened to double yet must print 6.30. -0.004 rounds to zero and must lose
    // its minus sign. 1234.5 must show no group separator in either locale.
    const Case cases[] = {
        {2.5, "2.50", "2,50"},
        {6.3f, "6.30", "6,30"},
        {1234.5, "1234.50", "1234,50"},
        {-1.0, "-1.00", "-1,00"},
        {0.004, "0.00", "0,00"},
        {-0.004, "0.00", "0,00"},
        {2.675, "2.67", "2,67"}, // the double just below 2.675
    };
    for (const Case &k : cases) {
        EXPECT_EQ(ReportValues::FixedTwo(k.value, c), QLatin1String(k.point)) << k.value;
        EXPECT_EQ(ReportValues::FixedTwo(k.value, german), QLatin1String(k.comma)) << k.value;
    }
}

TEST(ReportValues, GeneralIsTheShortestForm)
{
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ReportValues::General(75.0, c), QStringLiteral("75"));
    EXPECT_EQ(ReportValues::General(75.5, german), QStringLiteral("75,5"));
    EXPECT_EQ(ReportValues::General(12345.0, german), QStringLiteral("12345"));
    EXPECT_EQ(ReportValues::General(-0.0, c), QStringLiteral("0"));
    // As a double, 0.1 + 0.2 is 0.30000000000000004. At 15 significant digits it prints 0.3.
    EXPECT_EQ(ReportValues::General(0.1 + 0.2, c), QStringLiteral("0.3")); // 15 digits
    // A float prints as the float it is, not as its double's digits.
    EXPECT_EQ(ReportValues::General(87.3f, c), QStringLiteral("87.3"));
    EXPECT_EQ(ReportValues::General(300.0f, c), QStringLiteral("300"));
    EXPECT_EQ(ReportValues::General(100000.0f, c), QStringLiteral("100000"));
}

TEST(ReportValues, WholeNumbers)
{
    EXPECT_EQ(ReportValues::Integer(-5), QStringLiteral("-5"));
    EXPECT_EQ(ReportValues::Integer(123456), QStringLiteral("123456"));
    EXPECT_EQ(ReportValues::Unsigned(132), QStringLiteral("132"));
    // -1 converted to an unsigned 32-bit value wraps to 2^32 - 1.
    EXPECT_EQ(ReportValues::Unsigned(-1), QStringLiteral("4294967295"));
}

TEST(ReportValues, DatesWithoutLeadingZeros)
{
    // Day 0 is 30.12.1899. A fraction of 0.99 of a day still gives the same date, so the time part
    // is dropped.
    EXPECT_EQ(ReportValues::Date(DayNumber::FromDate(QDate(2014, 3, 5)) + 0.99), QStringLiteral("5.3.2014"));
    EXPECT_EQ(ReportValues::Date(DayNumber::FromDate(QDate(1985, 11, 12))), QStringLiteral("12.11.1985"));
    EXPECT_EQ(ReportValues::Date(0.0), QStringLiteral("30.12.1899"));
}

TEST(ReportValues, FeetAndInchesTruncate)
{
    // Centimetres become whole inches and then feet, truncating each time. 180 cm is 70.87 in,
    // which gives 70 in, or 5'10''. 31 cm is 12.2 in, which gives 1'0''.
    const std::pair<int32_t, const char *> cases[] = {
        {180, "5'10''"}, {183, "6'0''"}, {152, "4'11''"}, {0, "0'0''"}, {30, "0'11''"}, {31, "1'0''"}, {213, "6'11''"},
    };
    for (const auto &[cm, text] : cases)
        EXPECT_EQ(ReportValues::FeetAndInches(cm), QLatin1String(text)) << cm;
}
