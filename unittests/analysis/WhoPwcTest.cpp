/*
 * Tests WhoAnalyze and PWCAnalyze on records built by the fixtures. The WHO cases check the
 * maximal workload, the uptake per kilogram and in litres, and the class text from three stage
 * powers and heart rates. Any zero divisor, missing weight or missing stage heart rate gives zero
 * uptake and class 0. The PWC cases build per-second heart-rate samples and check that the result
 * comes from the heart rates at the last two stage ends reached, taken along their line to the
 * heart-rate limit and divided by weight for the per-kilogram figure.
 */
#include "AnalysisFixture.h"

#include "analysis/PWCAnalyze.h"
#include "analysis/WHOCalc.h"
#include "analysis/WhoAnalyze.h"
#include "core/TestRecords.h"

class Who : public AnalysisFixture
{
protected:
    // A man of 40 at the test.
    CKytWHO Record(float p1, float p2, float p3, int32_t r1, int32_t r2, int32_t r3, int32_t maxHr, double kg)
    {
        // The birth and record dates make the person 40 at the test, which GetAge confirms.
        CKytWHO r(Person("M", QDate(1970, 1, 1)));
        r.SetCreated(Day(2010, 6, 15));
        r.SetPower1(p1);
        r.SetPower2(p2);
        r.SetPower3(p3);
        r.SetRate1(r1);
        r.SetRate2(r2);
        r.SetRate3(r3);
        r.SetMaxHeartRate(maxHr);
        r.SetPersonWeight(kg);
        return r;
    }
};

TEST_F(Who, WorkedExamples)
{
    {
        // d = 75, f = 30, g = 125.
        const CKytWHO r = Record(50, 100, 150, 100, 120, 140, 190, 75.0);
        const WhoAnalyze a(&r);
        EXPECT_EQ(a.GetMaxWorkload(), 275);
        // The figures fit d as the third power less the truncated mean of the first two, and f
        // likewise for the heart rates. g is (190 − 140) · d / f = 125, and adding the third power
        // gives 150 + 125 = 275.
        EXPECT_EQ(a.GetVO2MaxPerKg(), double(48.653332f));
        // Litres are weight times the per-kilogram figure over 1000, from the float result widened
        // to double.
        EXPECT_EQ(a.GetVO2MaxLitres(), 75.0 * double(48.653332f) * 0.001);
        EXPECT_NEAR(a.GetVO2MaxLitres(), 3.649, 1e-6);
        // Men of 40..44: 28 33 38 43 48 53.
        EXPECT_EQ(a.GetClassText(), ClassName(6));
        EXPECT_EQ(a.GetAge(), 40);
    }
    {
        // The halves truncate: d = 75 - 37 = 38, f = 118 - 97 = 21, g = 121.238.
        const CKytWHO r = Record(25, 50, 75, 90, 105, 118, 185, 80.0);
        const WhoAnalyze a(&r);
        EXPECT_EQ(a.GetMaxWorkload(), 196);
        EXPECT_NEAR(a.GetVO2MaxPerKg(), 33.326, 0.0005);
        // The per-kilogram figure is a float widened to double, so narrowing it loses nothing.
        EXPECT_EQ(a.GetVO2MaxPerKg(), double(float(a.GetVO2MaxPerKg())));
        EXPECT_EQ(a.GetClassText(), ClassName(3));
    }
    {
        // Powers are whole watts, truncated: 49.9 99.9 149.9 count as 49 99 149.
        const CKytWHO r = Record(49.9f, 99.9f, 149.9f, 100, 120, 140, 190, 75.0);
        EXPECT_EQ(WhoAnalyze(&r).GetMaxWorkload(), 274);
    }
}

TEST_F(Who, FailedCalculationShowsZeroAndNoClass)
{
    struct Case { const char *what; CKytWHO record; int32_t maxWorkload; };
    const Case cases[] = {
        {"g = 0", Record(50, 100, 150, 100, 120, 140, 140, 75.0), 150},
        {"f = 0", Record(50, 100, 150, 100, 120, 110, 190, 75.0), 0},
        {"d = 0", Record(100, 200, 150, 100, 120, 140, 190, 75.0), 150},
        {"weight 0", Record(50, 100, 150, 100, 120, 140, 190, 0.0), 275},
    };
    for (const Case &c : cases) {
        const WhoAnalyze a(&c.record);
        EXPECT_EQ(a.GetVO2MaxPerKg(), 0.0) << c.what;
        EXPECT_EQ(a.GetVO2MaxLitres(), 0.0) << c.what;
        EXPECT_EQ(a.GetMaxWorkload(), c.maxWorkload) << c.what;
        EXPECT_EQ(a.GetClassText(), ClassName(0)) << c.what << ": a failure is not 'very poor'";
    }

    WHOCalc calc;
    calc.SetPerson(190, 75.0f);
    calc.SetStages(100, 120, 110, 50, 100, 150);
    // The calculator itself reports the f = 0 case as -1, which the analysis shows as 0.
    EXPECT_EQ(calc.Calculate(), -1.0f);
}

// A stage's heart rate is taken at the stage's end; a test stopped earlier stores 0 for
// it. Read as 0 bpm it gave a figure (50.32 and 6.30 ml/kg/min for the first two).
TEST_F(Who, AStageHeartRateNotTakenGivesNoUptake)
{
    struct Case { const char *what; CKytWHO record; };
    const Case cases[] = {
        {"stopped in stage 2 (300 s)", Record(50, 100, 0, 100, 0, 0, 190, 75.0)},
        {"stopped in stage 3", Record(50, 100, 150, 100, 120, 0, 190, 75.0)},
        {"first stage's rate missing", Record(50, 100, 150, 0, 120, 140, 190, 75.0)},
    };
    for (const Case &c : cases) {
        const WhoAnalyze a(&c.record);
        EXPECT_EQ(a.GetVO2MaxPerKg(), 0.0) << c.what;
        EXPECT_EQ(a.GetVO2MaxLitres(), 0.0) << c.what;
        // A zero stage heart rate is taken as not measured, so even the maximal workload is 0
        // instead of an extrapolated figure.
        EXPECT_EQ(a.GetMaxWorkload(), 0) << c.what << ": nothing extrapolated";
        EXPECT_EQ(a.GetClassText(), ClassName(0)) << c.what;
    }
}

class Pwc : public AnalysisFixture
{
protected:
    // Stage length 120 s, start 50 W, increase 25 W, target 150.
    CKytPWC Record(std::vector<TestParams::TestData> samples, double kg)
    {
        // The birth and record dates make this person 30 at the test.
        CKytPWC r(Person("F", QDate(1980, 1, 1)));
        r.SetCreated(Day(2010, 6, 15));
        r.SetTimePeriod(120);
        r.SetStartWatt(50);
        r.SetIncreaseWatt(25);
        r.SetHRLimit(150);
        r.SetPersonWeight(kg);
        r.SetData(std::move(samples));
        return r;
    }

    // Seconds `last` down to 0; heart rate 130 except where given.
    static std::vector<TestParams::TestData> Run(int32_t last, std::map<int32_t, int32_t> rates)
    {
        auto samples = Samples(last, 0, 130);
        // Only the seconds listed in rates get a new heart rate; every other second keeps 130.
        for (auto &s : samples)
            if (rates.count(s.Second))
                s.HeartRate = rates[s.Second];
        return samples;
    }
};

TEST_F(Pwc, WorkedExamples)
{
    struct Case { std::vector<TestParams::TestData> samples; double kg; float watt; float perKg; };
    // With 120 s stages from 50 W in 25 W steps, seconds 360 and 480 end stages of 100 W and 125
    // W. The line through 140 and 160 bpm reaches the limit of 150 at 112.5 W. Through 155 and 170
    // bpm it reaches 150 at 100 − 25 · 5 / 15 = 91.67 W, below the base.
    const Case cases[] = {
        // Interpolated: base 100, halfway from 140 to 160.
        {Run(480, {{480, 160}, {360, 140}}), 75.0, 112.5f, 1.5f},
        // Extrapolated below the base.
        {Run(480, {{480, 170}, {360, 155}}), 70.0, 91.666664f, 1.3095238f},
    };
    for (const Case &c : cases) {
        const CKytPWC r = Record(c.samples, c.kg);
        const PWCAnalyze a(&r);
        EXPECT_EQ(a.GetPWCWatt(), c.watt);
        EXPECT_EQ(a.GetPWCWattPerKg(), c.perKg);
        EXPECT_EQ(a.GetClassText(), "");
        EXPECT_EQ(a.GetSamples(), c.samples);
    }
}

// A test stopped mid-stage is read at the last two stage ends it reached: between them
// the heart rate is not a stage's, and the workload is the next stage's. With fewer than
// two stage ends measured there is no line, and no value.
TEST_F(Pwc, AStoppedTestIsReadAtItsLastTwoStageEnds)
{
    struct Case { const char *what; std::vector<TestParams::TestData> samples; float watt; };
    const Case cases[] = {
        {"stopped at 530 s in stage 5", Run(530, {{530, 200}, {410, 90}, {480, 170}, {360, 155}}), 91.666664f},
        {"stopped at 250 s: stage ends 120 and 240", Run(250, {{240, 160}, {120, 140}, {250, 190}, {130, 95}}),
         62.5f},
        {"stopped in the first stage",
         [] { auto s = Samples(60, 1, 105); s.front().HeartRate = 110; s.back().HeartRate = 100; return s; }(), 0.0f},
        {"stopped at 239 s: one stage end", Run(239, {{239, 160}, {119, 140}}), 0.0f},
        {"no heart rate at a stage end", Run(480, {{480, 0}, {360, 140}}), 0.0f},
        {"no sample at a stage end", [] {
             auto s = Run(480, {{480, 160}, {360, 140}});
             std::erase_if(s, [](const TestParams::TestData &d) { return d.Second == 360; });
             return s;
         }(), 0.0f},
    };
    for (const Case &c : cases) {
        const CKytPWC r = Record(c.samples, 70.0);
        const PWCAnalyze a(&r);
        EXPECT_EQ(a.GetPWCWatt(), c.watt) << c.what;
        // The per-kilogram figure is the watt value over 70 kg narrowed to float, and 0 when there
        // is no watt value.
        EXPECT_EQ(a.GetPWCWattPerKg(), c.watt == 0.0f ? 0.0f : float(double(c.watt) / 70.0)) << c.what;
    }
}

TEST_F(Pwc, CopiesTheSettingsAndTheAge)
{
    const CKytPWC r = Record(Run(480, {}), 75.0);
    const PWCAnalyze a(&r);
    EXPECT_EQ(a.GetTimePeriod(), 120);
    EXPECT_EQ(a.GetStartWatt(), 50);
    EXPECT_EQ(a.GetIncreaseWatt(), 25);
    EXPECT_EQ(a.GetHRLimit(), 150);
    EXPECT_EQ(a.GetAge(), 30);
    EXPECT_TRUE(a.GetWorkloadInfo().empty());
    EXPECT_EQ(a.GetVO2MaxLitres(), -1.0) << "no uptake";
    EXPECT_EQ(a.GetClassText(), "");
}

TEST_F(Pwc, DegenerateRecordsGiveZero)
{
    struct Case { const char *what; CKytPWC record; };
    CKytPWC noPeriod = Record(Run(480, {{480, 160}, {360, 140}}), 75.0);
    // A stage length of 0 leaves no stage ends to read.
    noPeriod.SetTimePeriod(0);
    const Case cases[] = {
        {"no samples", Record({}, 75.0)},
        {"one sample", Record(Samples(0, 0), 75.0)},
        {"equal heart rates", Record(Run(480, {{480, 140}, {360, 140}}), 75.0)},
        {"stage length 0", noPeriod},
    };
    for (const Case &c : cases) {
        const PWCAnalyze a(&c.record);
        EXPECT_EQ(a.GetPWCWatt(), 0.0f) << c.what;
        EXPECT_EQ(a.GetPWCWattPerKg(), 0.0f) << c.what;
    }

    // Without a weight only the per-kilogram figure is 0; the watt value stays 112.5.
    const CKytPWC noWeight = Record(Run(480, {{480, 160}, {360, 140}}), 0.0);
    const PWCAnalyze a(&noWeight);
    EXPECT_EQ(a.GetPWCWatt(), 112.5f);
    EXPECT_EQ(a.GetPWCWattPerKg(), 0.0f);
}
