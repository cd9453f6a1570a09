/*
 * Tests the age-and-sex classification. LoadTables reads a men's and a women's threshold file into
 * tables that every TTestClassification shares. Set picks a row from an age and a sex text, and
 * Classify maps a value to a class from 0 to 7. Because the tables are shared, each test sees what
 * earlier loads in the same process left behind, and ResetTables clears them. The helpers File,
 * WriteFile, ClassFileBytes and the threshold functions supply the table files and their expected
 * values.
 */
#include "AnalysisFixture.h"

#include "analysis/TTestClassification.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

// Builds a fresh classifier for one person and classifies one value, so each call reads the shared
// tables as they stand at that moment.
int32_t ClassOf(int32_t age, const std::string &sex, double value)
{
    TTestClassification c;
    c.Set(age, sex);
    return c.Classify(value);
}

} // namespace

class Classification : public AnalysisFixture
{
};

TEST_F(Classification, BoundariesOfEveryClass)
{
    ASSERT_TRUE(TTestClassification::LoadTables());
    // Age 20, a man: group 4, thresholds 24 29 34 39 44 49.
    struct Case { double value; int32_t cls; };
    // With thresholds t0..t5, a value below t0 is class 1. From t0 up to and including t1 is class
    // 2, each later interval (t(k-1), tk] is class k+1, and anything above t5 is class 7. So 29
    // stays 2 and 29.001 becomes 3. An exact 0 and NaN give 0, while -1 still gives 1.
    const Case cases[] = {
        {0.0, 0}, {-1.0, 1}, {23.999, 1}, {24.0, 2}, {29.0, 2}, {29.001, 3}, {34.0, 3},
        {34.5, 4}, {39.0, 4}, {44.0, 5}, {49.0, 6}, {49.001, 7}, {1e9, 7},
        {std::nan(""), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassOf(20, "M", c.value), c.cls) << c.value;
}

TEST_F(Classification, AgeSelectsItsGroupAndOutsideAgesAreNotClassified)
{
    ASSERT_TRUE(TTestClassification::LoadTables());
    // Just below t0 of group g is class 1 only from group g on, t0 itself is class 2
    // only up to group g: both together pin the group.
    struct Case { int32_t age; int group; };
    // Ages 12 to 19 fill groups 0 to 3 in two-year steps, and from 20 on each group spans five
    // years, ending with group 15 at 75 to 79. The listed ages sit on those group edges.
    const Case cases[] = {{12, 0}, {13, 0}, {14, 1}, {19, 3}, {20, 4}, {24, 4}, {25, 5},
                          {64, 12}, {74, 14}, {75, 15}, {79, 15}};
    for (const Case &c : cases) {
        const double t0 = MenThreshold(c.group, 0);
        EXPECT_EQ(ClassOf(c.age, "M", t0 - 0.5), 1) << c.age;
        EXPECT_EQ(ClassOf(c.age, "M", t0), 2) << c.age;
    }
    // Ages below 12 or from 80 on are not classified, so 30 gives 0 here.
    for (int32_t age : {-1, 0, 11, 80, 200})
        EXPECT_EQ(ClassOf(age, "M", 30.0), 0) << age;
}

TEST_F(Classification, OnlyTheExactTextMSelectsTheMensRow)
{
    ASSERT_TRUE(TTestClassification::LoadTables());
    // 40 lies in class 4 of the men's row 0 (20 25 30 35 40 45) and below the women's (60..).
    EXPECT_EQ(ClassOf(12, "M", 40.0), 5);
    // Lowercase, empty and padded texts all take the women's row, where 40 lies below t0 and so
    // gives class 1.
    for (const char *sex : {"F", "m", "", "M "})
        EXPECT_EQ(ClassOf(12, sex, 40.0), 1) << sex;
    // 60 is the women's t0 for this group, so it gives class 2.
    EXPECT_EQ(ClassOf(12, "F", 60.0), 2);
}

TEST_F(Classification, TablesNeverLoadedClassifyNothing)
{
    // Zeros would make every positive value "above the highest threshold".
    for (double v : {0.5, 30.0, 100.0})
        EXPECT_EQ(ClassOf(30, "M", v), 0);

    // With the women's file gone the load fails, and the men's table still classifies nothing
    // although its file is present.
    QFile::remove(File("Female_class.num"));
    EXPECT_FALSE(TTestClassification::LoadTables());
    EXPECT_EQ(ClassOf(30, "M", 30.0), 0) << "a failed load must not read the men's file either";
}

TEST_F(Classification, MissingFileKeepsWhatWasLoadedBefore)
{
    ASSERT_TRUE(TTestClassification::LoadTables());
    // 96 numbers are 16 groups times six thresholds, a full table of 99s that would move every
    // class if it were taken.
    WriteFile(File("Male_class.num"), QByteArray("99 ").repeated(96));
    QFile::remove(File("Female_class.num"));
    EXPECT_FALSE(TTestClassification::LoadTables());
    EXPECT_EQ(ClassOf(20, "M", 24.0), 2) << "the men's table changed although the load failed";
}

TEST_F(Classification, LineLayoutDoesNotMatter)
{
    WriteFile(File("Male_class.num"), ClassFileBytes(false, "\r\n"));
    WriteFile(File("Female_class.num"), ClassFileBytes(true, "\t"));
    ASSERT_TRUE(TTestClassification::LoadTables());
    for (int g : {0, 7, 15}) {
        // Maps a group back to the age at its lower edge. Group 0 is 12 and group 7 is 20 + 5 · 3
        // = 35.
        const int32_t age = g < 4 ? 12 + 2 * g : 20 + 5 * (g - 4);
        for (int i = 1; i < 6; ++i) {
            EXPECT_EQ(ClassOf(age, "M", MenThreshold(g, i)), i + 1);
            EXPECT_EQ(ClassOf(age, "F", WomenThreshold(g, i)), i + 1);
        }
    }
}

TEST_F(Classification, ShortOrBrokenFileKeepsTheRestOfThatTable)
{
    // First a full load with other values, so that kept entries are visible.
    QByteArray first;
    // The file lists t0 of all 16 groups, then t1 of all 16, and so on. Index i therefore holds
    // threshold i / 16, which gives 10..60 in every group.
    for (int i = 0; i < 96; ++i)
        first += QByteArray::number(10 * (i / 16 + 1)) + ' '; // t_i = 10, 20, .. 60 for every group
    WriteFile(File("Male_class.num"), first);
    ASSERT_TRUE(TTestClassification::LoadTables());

    // 90 numbers: t5 of groups 10..15 stay 60.
    QByteArray ninety;
    // Index i is group i % 16, threshold i / 16. Ninety numbers end after t5 of groups 0..9, so
    // groups 10..15 keep the earlier t5 of 60.
    for (int i = 0; i < 90; ++i)
        ninety += QByteArray::number(MenThreshold(i % 16, i / 16)) + '\n';
    WriteFile(File("Male_class.num"), ninety);
    ASSERT_TRUE(TTestClassification::LoadTables());
    EXPECT_EQ(ClassOf(20, "M", MenThreshold(4, 5)), 6) << "group 4 got its t5";
    // Age 50 is group 10, whose t4 was re-read while its t5 stayed 60. So 59 lies in (t4, 60] and
    // gives class 6, and 60.5 gives 7.
    EXPECT_EQ(ClassOf(50, "M", 59.0), 6) << "group 10 keeps t5 = 60";
    EXPECT_EQ(ClassOf(50, "M", 60.5), 7);
    EXPECT_EQ(ClassOf(50, "M", MenThreshold(10, 4)), 5) << "group 10 got its t4";
    EXPECT_EQ(ClassOf(20, "F", WomenThreshold(4, 5) + 0.5), 7) << "the women's file was read on";

    // A token that is no number stops the men's table there (t0 of group 1 or 2); so does
    // one beyond 32 bits.
    for (const char *bad : {"x", "2147483648", "-2147483649", "+", "12abc"}) {
        TTestClassification::ResetTables();
        // The reset leaves every entry empty, and only t0 of group 0 (25) is read before the bad
        // token at index 1. The load still returns true, yet age 12 classifies nothing because
        // t1..t5 are missing.
        QByteArray text = "25 ";
        text += bad;
        text += ' ';
        for (int i = 2; i < 96; ++i)
            text += "30 ";
        WriteFile(File("Male_class.num"), text);
        ASSERT_TRUE(TTestClassification::LoadTables());
        TTestClassification c;
        c.Set(12, "M");
        EXPECT_EQ(c.Classify(24.0), 0) << bad << ": every group lacks t1..t5";
        EXPECT_EQ(ClassOf(14, "M", 24.0), 0) << bad;
        EXPECT_EQ(ClassOf(12, "F", 60.0), 2) << bad;
    }

    // Signs and the 32-bit extremes are numbers.
    TTestClassification::ResetTables();
    QByteArray extremes;
    for (int i = 0; i < 96; ++i)
        extremes += i < 16 ? "-2147483648 " : (i < 80 ? "+0000000000000000000025 " : "2147483647 ");
    WriteFile(File("Male_class.num"), extremes);
    ASSERT_TRUE(TTestClassification::LoadTables());
    // A value equal to t0 gives 2 and -3e9 below it gives 1. 25 equals t1 and gives 2, 26 is above
    // t4 but not t5 and gives 6, and 3e9 is above t5 and gives 7.
    EXPECT_EQ(ClassOf(12, "M", -2147483648.0), 2) << "t0 = INT_MIN";
    EXPECT_EQ(ClassOf(12, "M", -3e9), 1);
    EXPECT_EQ(ClassOf(12, "M", 25.0), 2);
    EXPECT_EQ(ClassOf(12, "M", 26.0), 6);
    EXPECT_EQ(ClassOf(12, "M", 3e9), 7);
}

TEST_F(Classification, ThresholdsAreReReadAtEveryLoad)
{
    ASSERT_TRUE(TTestClassification::LoadTables());
    // For age 20, 26 lies in (24, 29] and gives class 2. After 10 is added to every threshold, t0
    // becomes 34 and the same value drops to class 1.
    EXPECT_EQ(ClassOf(20, "M", 26.0), 2);
    QByteArray higher;
    for (int i = 0; i < 96; ++i)
        higher += QByteArray::number(MenThreshold(i % 16, i / 16) + 10) + ' ';
    WriteFile(File("Male_class.num"), higher);
    ASSERT_TRUE(TTestClassification::LoadTables());
    EXPECT_EQ(ClassOf(20, "M", 26.0), 1);
}
