/*
 * Tests YmcaAnalyze and the YMCACalc line helper on records built by the fixture. A line through
 * two stages' workloads and heart rates is extended to the maximal heart rate to give the maximal
 * workload. An uptake table turns that workload into litres per minute, and per kilogram of weight
 * into the value classified by age and sex. Whether the third stage is used depends on the passed
 * flag and on its heart rate being nonzero. The analysis writes the first stage's workload into
 * the record, 300 for "M" and 150 for any other text, so it takes a non-const record.
 */
#include "AnalysisFixture.h"

#include "analysis/YMCACalc.h"
#include "analysis/YmcaAnalyze.h"
#include "core/TestRecords.h"

class Ymca : public AnalysisFixture
{
protected:
    // A person of 40 at the test.
    CKytYMCA Record(const QString &sex, bool passed3, float w2, float w3, int32_t r1, int32_t r2, int32_t r3,
                    int32_t maxHr, double kg)
    {
        // The birth and record dates make the person 40 at the test.
        CKytYMCA r(Person(sex, QDate(1970, 1, 1)));
        r.SetCreated(Day(2010, 6, 15));
        r.SetPassed3(passed3);
        r.SetWorkload2(w2);
        r.SetWorkload3(w3);
        r.SetRate1(r1);
        r.SetRate2(r2);
        r.SetRate3(r3);
        r.SetMaxHeartRate(maxHr);
        r.SetPersonWeight(kg);
        return r;
    }
};

TEST_F(Ymca, WorkedExamples)
{
    {
        // Stages 2 and 3: slope 0.1, intercept 75, maximal workload 1100.
        CKytYMCA r = Record("M", true, 450, 600, 100, 120, 135, 185, 80.0);
        const YmcaAnalyze a(&r);
        EXPECT_EQ(a.GetMaxWorkload(), 1100);
        EXPECT_EQ(a.GetVO2MaxLitres(), double(2.5333335f));
        EXPECT_EQ(a.GetVO2MaxPerKg(), double(2.5333335f) * 1000.0 / 80.0);
        EXPECT_NEAR(a.GetVO2MaxPerKg(), 31.67, 0.005);
        EXPECT_EQ(r.GetWorkload1(), 300.0f) << "the first stage's workload is filled in";
        // Men of 40..44: 28 33 38 ...
        EXPECT_EQ(a.GetClassText(), ClassName(2));
    }
    {
        // Two stages of a woman: the line through (150, 110) and (300, 125).
        CKytYMCA r = Record("F", false, 300, 0, 110, 125, 0, 180, 60.0);
        const YmcaAnalyze a(&r);
        // The slope 0.1 and intercept 95 give (180 − 95) / 0.1 = 850.
        EXPECT_EQ(a.GetMaxWorkload(), 850);
        EXPECT_NEAR(a.GetVO2MaxLitres(), 2.0, 1e-6);
        EXPECT_NEAR(a.GetVO2MaxPerKg(), 33.33, 0.005);
        EXPECT_EQ(r.GetWorkload1(), 150.0f);
        // Women of 40..44 start at 68: class 1.
        EXPECT_EQ(a.GetClassText(), ClassName(1));
    }
    {
        // Float slope 0.06666667 and intercept 130 give 824.99994, truncated to 824.
        CKytYMCA r = Record("M", true, 600, 750, 0, 170, 180, 185, 80.0);
        const YmcaAnalyze a(&r);
        EXPECT_EQ(a.GetMaxWorkload(), 824);
        EXPECT_NEAR(a.GetVO2MaxLitres(), 1.95, 1e-5);
    }
}

TEST_F(Ymca, LineThroughPointsRoundsToFloat)
{
    float slope = 0, intercept = 0;
    // The slope is heart rate over workload: (180 − 170) / (750 − 600), rounded to float.
    ASSERT_TRUE(YMCACalc::LineThroughPoints(600, 170, 750, 180, slope, intercept));
    EXPECT_EQ(slope, 0.06666667f);
    EXPECT_EQ(intercept, 130.0f);
    // Equal workloads give no line and the call returns false.
    EXPECT_FALSE(YMCACalc::LineThroughPoints(600, 170, 600, 180, slope, intercept));
    EXPECT_EQ(slope, 0.06666667f) << "a failed line leaves its outputs alone";
}

TEST_F(Ymca, UptakeTableEdges)
{
    // Stages 2 and 3 at (300, 100) and (400, 200): slope 1, so the maximal workload is
    // the maximal heart rate + 200.
    struct Case { int32_t maxHr; int32_t maxWorkload; double litres; };
    const Case cases[] = {
        {100, 300, 0.0},      // 300 is outside: -1, shown as 0
        {101, 301, 0.902},
        {850, 1050, 2.4},     // the second row's lower bound
        {1450, 1650, 3.8},
        {1899, 2099, 4.997333},
        {1900, 2100, 0.0},    // 2100 is outside
    };
    for (const Case &c : cases) {
        // The first rate is irrelevant here because the two points used are the second and third
        // stages.
        CKytYMCA r = Record("M", true, 300, 400, 0, 100, 200, c.maxHr, 80.0);
        const YmcaAnalyze a(&r);
        EXPECT_EQ(a.GetMaxWorkload(), c.maxWorkload) << c.maxHr;
        EXPECT_NEAR(a.GetVO2MaxLitres(), c.litres, 1e-5) << c.maxHr;
        // Only the failed rows are checked for class 0; the class of the others depends on their
        // per-kilogram value.
        if (c.litres == 0.0) {
            EXPECT_EQ(a.GetClassText(), ClassName(0)) << c.maxHr;
        }
    }
}

TEST_F(Ymca, FailedCalculationShowsZeroAndNoClass)
{
    struct Case { const char *what; CKytYMCA record; int32_t maxWorkload; };
    const Case cases[] = {
        {"equal heart rates", Record("M", true, 450, 600, 100, 130, 130, 185, 80.0), -1},
        {"equal workloads", Record("M", true, 450, 450, 100, 120, 135, 185, 80.0), -1},
        {"first stage equals second", Record("M", false, 300, 0, 100, 120, 0, 185, 80.0), -1},
        {"below the table", Record("M", true, 450, 600, 100, 120, 135, 100, 80.0), 250},
    };
    for (const Case &c : cases) {
        // The analysis writes to its record, so each case works on a copy of the const table
        // entry.
        CKytYMCA record = c.record;
        const YmcaAnalyze a(&record);
        EXPECT_EQ(a.GetMaxWorkload(), c.maxWorkload) << c.what;
        EXPECT_EQ(a.GetVO2MaxLitres(), 0.0) << c.what;
        EXPECT_EQ(a.GetVO2MaxPerKg(), 0.0) << c.what;
        EXPECT_EQ(a.GetClassText(), ClassName(0)) << c.what << ": a failure is not 'very poor'";
    }
}

// A stage's heart rate is taken at the stage's end; a test stopped earlier stores 0 for it.
TEST_F(Ymca, AThirdStageWithoutItsHeartRateCountsAsTwoStages)
{
    // A man: 108 bpm at 300 kpm/min, 128 at 600, stopped in second 539 of the third stage
    // (900). Through (900, 0 bpm) the line gave 1.26 l/min; stages 1 and 2 give 3.26.
    CKytYMCA marked = Record("M", true, 600, 900, 108, 128, 0, 180, 80.0);
    // The points (300, 108) and (600, 128) give a slope of 20 / 300 and an intercept of 88. A
    // maximal heart rate of 180 then reaches (180 − 88) · 15 = 1380.
    CKytYMCA twoStages = Record("M", false, 600, 900, 108, 128, 0, 180, 80.0);
    const YmcaAnalyze a(&marked);
    const YmcaAnalyze two(&twoStages);
    EXPECT_NEAR(two.GetVO2MaxLitres(), 3.26, 1e-6);
    EXPECT_EQ(a.GetVO2MaxLitres(), two.GetVO2MaxLitres());
    EXPECT_EQ(a.GetVO2MaxPerKg(), two.GetVO2MaxPerKg());
    EXPECT_EQ(a.GetMaxWorkload(), two.GetMaxWorkload());
    EXPECT_EQ(a.GetClassText(), two.GetClassText());
}

TEST_F(Ymca, WithoutTheHeartRatesOfItsTwoStagesNoUptake)
{
    struct Case { const char *what; CKytYMCA record; };
    const Case cases[] = {
        {"two stages, first rate missing", Record("M", false, 600, 0, 0, 128, 0, 180, 80.0)},
        {"stopped in stage 2", Record("M", false, 600, 0, 108, 0, 0, 180, 80.0)},
        {"three stages marked, only the first rate", Record("M", true, 600, 900, 108, 0, 0, 180, 80.0)},
        {"three stages, second rate missing", Record("M", true, 600, 900, 108, 0, 150, 180, 80.0)},
    };
    for (const Case &c : cases) {
        CKytYMCA record = c.record;
        const YmcaAnalyze a(&record);
        EXPECT_EQ(a.GetVO2MaxLitres(), 0.0) << c.what;
        EXPECT_EQ(a.GetVO2MaxPerKg(), 0.0) << c.what;
        // Without two measured points there is no line, so the maximal workload stays -1.
        EXPECT_EQ(a.GetMaxWorkload(), -1) << c.what << ": no line";
        EXPECT_EQ(a.GetClassText(), ClassName(0)) << c.what;
    }
}

TEST_F(Ymca, SexTextAndWeight)
{
    // "m" is not a man: first stage 150, so two stages at (150, 110) and (300, 125).
    CKytYMCA r = Record("m", false, 300, 0, 110, 125, 0, 180, 60.0);
    const YmcaAnalyze a(&r);
    EXPECT_EQ(r.GetWorkload1(), 150.0f);
    EXPECT_EQ(a.GetMaxWorkload(), 850);

    CKytYMCA noWeight = Record("M", true, 450, 600, 100, 120, 135, 185, 0.0);
    const YmcaAnalyze b(&noWeight);
    EXPECT_EQ(b.GetVO2MaxLitres(), double(2.5333335f));
    // A zero weight keeps the litres figure but gives 0 per kilogram, and with it class 0.
    EXPECT_EQ(b.GetVO2MaxPerKg(), 0.0);
    EXPECT_EQ(b.GetClassText(), ClassName(0));
}
