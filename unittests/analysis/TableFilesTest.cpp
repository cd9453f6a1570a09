/*
 * Tests the table generator and the table files written beside the executable. TableGen parses
 * nomogram CSVs of 53 heart-rate rows (118..170) by nine workload columns into 477 floats. It
 * writes them as 4-byte little-endian values row by row, and it parses a class CSV of 16 age
 * groups by six thresholds into 96 integers written threshold-major as text. Other tests read the
 * shipped files back to check their size, chosen cells and ordering, then run AstrandCalc and
 * TTestClassification on them.
 */
#include "TableCsv.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/AstrandCalc.h"
#include "analysis/HrFactorSource.h"
#include "analysis/TTestClassification.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Repeats the same cells on every row from 118 to 170, 53 rows with CRLF ends, so nine cells give
// 53 × 9 = 477 values.
std::string NomogramCsv(const std::string &header, const std::string &cells)
{
    std::string csv = header + "\r\n";
    for (int hr = 118; hr <= 170; ++hr)
        csv += std::to_string(hr) + "," + cells + "\r\n";
    return csv;
}

// Nine workload columns from 300 to 1500 in steps of 150, the header accepted together with
// MenWorkloads.
const std::string kMenHeader = "hr,300,450,600,750,900,1050,1200,1350,1500";

// Threshold t of group g is 100 · t + g, so each value names its own position and rises with t.
// Group 4's row, for example, is 4, 104, …, 504.
std::string ClassCsv()
{
    const char *groups[] = {"12-13", "14-15", "16-17", "18-19", "20-24", "25-29", "30-34", "35-39",
                            "40-44", "45-49", "50-54", "55-59", "60-64", "65-69", "70-74", "75-79"};
    std::string csv = "age_group,t0,t1,t2,t3,t4,t5\n";
    for (int g = 0; g < 16; ++g) {
        csv += groups[g];
        for (int t = 0; t < 6; ++t)
            csv += "," + std::to_string(100 * t + g);
        csv += "\n";
    }
    return csv;
}

// Opens a file in the folder AnalysisEnvironment names for tables. A failed open is recorded as a
// test failure, and the bytes returned are then empty.
QByteArray ReadShipped(const char *name)
{
    QFile f(AnalysisEnvironment::TableFile(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

std::vector<float> ShippedNomogram(const char *name)
{
    const QByteArray bytes = ReadShipped(name);
    std::vector<float> values;
    // Only whole 4-byte groups are read, so trailing bytes short of four are dropped.
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        values.push_back(qFromLittleEndian<float>(bytes.constData() + i));
    return values;
}

std::vector<int> ShippedClasses(const char *name)
{
    std::vector<int> values;
    // simplified() turns every run of whitespace, line ends included, into one blank, so each
    // token is one number. An empty file yields a single empty token, which fails the ok check.
    for (const QByteArray &token : ReadShipped(name).simplified().split(' ')) {
        bool ok = false;
        values.push_back(token.toInt(&ok));
        EXPECT_TRUE(ok) << name << ": " << token.toStdString();
    }
    return values;
}

} // namespace

TEST(TableGen, NomogramBytesAreLittleEndianSinglesRowMajor)
{
    std::string error;
    const auto values = TableGen::ParseNomogramCsv(
        NomogramCsv(kMenHeader, "2.3,,3.6,1,0.1,6.0,5.5,1.6,4.8"), TableGen::MenWorkloads(), error);
    // 477 values of 4 bytes each make 1908 bytes.
    ASSERT_EQ(values.size(), 477u) << error;
    const std::string bytes = TableGen::NomogramBytes(values);
    ASSERT_EQ(bytes.size(), 1908u);

    struct Case { size_t index; const char le[5]; };
    // Rows are nine values wide, so index 9 is the first cell of heart rate 119 and index 476 is
    // row 52 (heart rate 170), column 8. The empty cell is written as zero.
    const Case cases[] = {
        {0, "\x33\x33\x13\x40"},     // 2.3
        {1, "\x00\x00\x00\x00"},     // empty cell
        {2, "\x66\x66\x66\x40"},     // 3.6
        {3, "\x00\x00\x80\x3f"},     // 1
        {4, "\xcd\xcc\xcc\x3d"},     // 0.1
        {5, "\x00\x00\xc0\x40"},     // 6.0
        {9, "\x33\x33\x13\x40"},     // next heart rate, column 0
        {476, "\x9a\x99\x99\x40"},   // 4.8, heart rate 170, last column
    };
    for (const Case &c : cases)
        EXPECT_EQ(bytes.substr(c.index * 4, 4), std::string(c.le, 4)) << c.index;
}

TEST(TableGen, MalformedNomogramsAreRejected)
{
    const std::string good = "1,2,3,4,5,6,7,8,9";
    struct Case { const char *what; std::string csv; const std::vector<int> &columns; };
    const std::vector<int> men = TableGen::MenWorkloads();
    const std::vector<int> women = TableGen::WomenWorkloads();
    std::string missingRow = NomogramCsv(kMenHeader, good);
    // rfind finds the last row and erase drops it to the end, leaving 52 rows.
    missingRow.erase(missingRow.rfind("170,"));
    std::string wrongRate = NomogramCsv(kMenHeader, good);
    // Renames the row for 130 to 131, so the rows no longer rise from 118 in steps of one.
    wrongRate.replace(wrongRate.find("\n130,"), 5, "\n131,");
    const Case cases[] = {
        {"women's columns for men", NomogramCsv("hr,300,375,450,525,600,675,750,825,900", good), men},
        {"men's columns for women", NomogramCsv(kMenHeader, good), women},
        {"a missing row", missingRow, men},
        {"a wrong heart rate", wrongRate, men},
        {"a short row", NomogramCsv(kMenHeader, "1,2,3,4,5,6,7,8"), men},
        {"a long row", NomogramCsv(kMenHeader, good + ",10"), men},
        {"text in a cell", NomogramCsv(kMenHeader, "1,2,x,4,5,6,7,8,9"), men},
        {"a negative cell", NomogramCsv(kMenHeader, "1,2,-3,4,5,6,7,8,9"), men},
        {"a blank in a cell", NomogramCsv(kMenHeader, "1,2, 3,4,5,6,7,8,9"), men},
        {"nothing", "", men},
    };
    for (const Case &c : cases) {
        std::string error;
        // A rejection must both return no values and set an error text.
        EXPECT_TRUE(TableGen::ParseNomogramCsv(c.csv, c.columns, error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(TableGen, ClassFileIsThresholdMajor)
{
    std::string error;
    const auto values = TableGen::ParseClassCsv(ClassCsv(), error);
    ASSERT_EQ(values.size(), 96u) << error;
    for (int k = 0; k < 96; ++k)
        EXPECT_EQ(values[size_t(k)], 100 * (k / 16) + k % 16) << k;
    const std::string text = TableGen::ClassFileText(values);
    // Each line holds one threshold for all 16 groups separated by blanks, so the text has six
    // lines, each ending in a newline.
    EXPECT_EQ(text.substr(0, 40), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n10");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);

    struct Case { const char *what; std::string from; std::string to; };
    const Case bad[] = {
        {"a group out of order", "14-15,", "15-16,"},
        {"falling thresholds", "12-13,0,100", "12-13,0,0"},
        {"a fraction", "12-13,0,100", "12-13,0.5,100"},
        {"a missing threshold", "12-13,0,100,200,300,400,500", "12-13,0,100,200,300,400"},
        {"a wrong header", "t5", "t6"},
    };
    for (const Case &c : bad) {
        std::string csv = ClassCsv();
        // Each case changes one spot of a valid CSV. An equal t0 and t1 is rejected, so thresholds
        // must rise strictly.
        csv.replace(csv.find(c.from), c.from.size(), c.to);
        error.clear();
        EXPECT_TRUE(TableGen::ParseClassCsv(csv, error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// The files the build wrote beside this executable.
TEST(ShippedTables, NomogramsHaveTheirShapeAndThePublishedCells)
{
    struct Spot { int hr; int column; float value; };
    struct Table { const char *name; std::vector<Spot> spots; int filled; };
    const Table tables[] = {
        {"menAstrand.bin",
         {{150, 4, 3.2f}, {118, 0, 2.3f}, {118, 6, 0.0f}, {140, 8, 6.0f}, {139, 8, 0.0f},
          {141, 0, 0.0f}, {140, 0, 1.6f}, {170, 8, 4.3f}, {169, 1, 0.0f}, {131, 7, 6.0f}},
         477 - 54 - 19},
        {"womenAstrand.bin",
         {{118, 0, 2.7f}, {170, 8, 2.7f}, {128, 8, 4.8f}, {127, 8, 0.0f}, {148, 0, 1.6f},
          {149, 0, 0.0f}, {163, 1, 0.0f}, {120, 6, 4.8f}, {124, 7, 4.8f}},
         477 - 30 - 18},
    };
    for (const Table &t : tables) {
        const std::vector<float> v = ShippedNomogram(t.name);
        ASSERT_EQ(v.size(), 477u) << t.name;
        EXPECT_EQ(ReadShipped(t.name).size(), 1908);
        for (const Spot &s : t.spots)
            EXPECT_EQ(v[size_t((s.hr - 118) * 9 + s.column)], s.value) << t.name << " " << s.hr << "/" << s.column;

        int filled = 0;
        for (int r = 0; r < 53; ++r) {
            for (int c = 0; c < 9; ++c) {
                const float cell = v[size_t(r * 9 + c)];
                // Zero marks an empty cell, which is left out of both the count and the order
                // checks.
                if (cell == 0.0f)
                    continue;
                ++filled;
                EXPECT_GT(cell, 1.5f) << t.name;
                EXPECT_LT(cell, 6.1f) << t.name;
                // Never rising with the heart rate, never falling with the workload.
                if (r > 0 && v[size_t((r - 1) * 9 + c)] != 0.0f) {
                    // An empty neighbour is not compared, so order is checked only between filled
                    // cells.
                    EXPECT_LE(cell, v[size_t((r - 1) * 9 + c)]) << t.name << " row " << r << " col " << c;
                }
                if (c > 0 && v[size_t(r * 9 + c - 1)] != 0.0f) {
                    EXPECT_GE(cell, v[size_t(r * 9 + c - 1)]) << t.name << " row " << r << " col " << c;
                }
            }
        }
        EXPECT_EQ(filled, t.filled) << t.name;
    }
}

TEST(ShippedTables, ClassFilesHoldRisingThresholdsPerAgeGroup)
{
    struct Spot { int group; int threshold; int value; };
    struct File { const char *name; std::vector<Spot> spots; };
    const File files[] = {
        {"Male_class.num", {{4, 0, 32}, {4, 5, 62}, {0, 0, 34}, {15, 5, 34}, {12, 3, 32}}},
        {"Female_class.num", {{4, 0, 27}, {4, 5, 51}, {0, 5, 57}, {15, 0, 13}, {9, 2, 27}}},
    };
    for (const File &f : files) {
        const std::vector<int> v = ShippedClasses(f.name);
        ASSERT_EQ(v.size(), 96u) << f.name;
        for (const Spot &s : f.spots)
            EXPECT_EQ(v[size_t(s.threshold * 16 + s.group)], s.value) << f.name;
        for (int g = 0; g < 16; ++g) {
            // Every group's t0 must be positive and each later threshold must be greater than the
            // one before.
            EXPECT_GT(v[size_t(g)], 0) << f.name;
            for (int t = 1; t < 6; ++t)
                EXPECT_GT(v[size_t(t * 16 + g)], v[size_t((t - 1) * 16 + g)]) << f.name << " group " << g;
        }
    }
}

TEST(ShippedTables, TheEvaluationReadsThem)
{
    // The default table folder is the program's folder, where the build put the files.
    struct OneFactor final : HrFactorSource
    {
        bool GetHrFactor(int32_t &, int32_t &age, double &factor) override
        {
            // Every lookup is answered with age 25 and factor 1.0. With this source, the result
            // equals the shipped men's cell at heart rate 150 and workload 900, the 3.2 checked
            // above.
            age = 25;
            factor = 1.0;
            return true;
        }
    } factors;
    HrFactorSource::Register(&factors);
    AstrandCalc calc;
    calc.SetPerson(40, "M", 195);
    calc.SetTest(900, 150);
    EXPECT_TRUE(calc.TablesLoaded());
    EXPECT_EQ(calc.Calculate(), double(3.2f));
    // Unregisters the local source before it goes out of scope.
    HrFactorSource::Register(nullptr);

    // Resetting before and after means no entries from another test's load can survive, and none
    // is left for the next one.
    TTestClassification::ResetTables();
    ASSERT_TRUE(TTestClassification::LoadTables());
    TTestClassification c;
    c.Set(22, "M"); // 32 37 43 50 56 62
    // Age 22 falls in group 4. 31.9 is below 32 and gives 1, 50 lies in (43, 50] and gives 4, and
    // 62.5 is above 62 and gives 7.
    EXPECT_EQ(c.Classify(31.9), 1);
    EXPECT_EQ(c.Classify(50.0), 4);
    EXPECT_EQ(c.Classify(62.5), 7);
    c.Set(22, "F"); // 27 31 36 41 46 51
    // For the women's row, 50 lies in (46, 51] and gives 6.
    EXPECT_EQ(c.Classify(50.0), 6);
    TTestClassification::ResetTables();
}
