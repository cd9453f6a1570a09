/*
 * Checks that the custom and manual analyses take their duration from the first, newest sample and
 * hand back the samples unchanged. Neither yields an uptake, and only the manual analysis passes
 * its workload list on.
 */
#include "AnalysisFixture.h"

#include "analysis/CustomAnalyze.h"
#include "core/TestRecords.h"

TEST(CustomManualAnalyze, DurationFromTheNewestSample)
{
    struct Case { std::vector<TestParams::TestData> samples; float duration; };
    // The duration reads as minutes plus seconds over 100: 360 s gives 6.00 and 125 s (2 min 5 s)
    // gives 2.05. No samples, or a first sample at second 0, gives 0.
    const Case cases[] = {
        {{{360, 120, 0, 0, 0}, {359, 120, 0, 0, 0}}, 6.00f},
        {{{125, 120, 0, 0, 0}}, 2.05f},
        {{{0, 0, 0, 0, 0}}, 0.0f},
        {{}, 0.0f},
    };
    for (const Case &c : cases) {
        CKytCustom custom;
        custom.SetData(c.samples);
        custom.SetWorkloadInfo({100, 100});
        const CustomAnalyze a(&custom);
        EXPECT_EQ(a.GetDuration(), c.duration);
        EXPECT_EQ(a.GetSamples(), c.samples);
        EXPECT_TRUE(a.GetWorkloadInfo().empty()) << "a custom test's workloads are not charted from here";
        EXPECT_EQ(a.GetClassText(), "");
        EXPECT_EQ(a.GetVO2MaxLitres(), -1.0) << "no uptake";

        CKytManual manual;
        manual.SetData(c.samples);
        manual.SetWorkloadInfo({5, 6, 7});
        const ManualAnalyze m(&manual);
        EXPECT_EQ(m.GetDuration(), c.duration);
        EXPECT_EQ(m.GetSamples(), c.samples);
        EXPECT_EQ(m.GetWorkloadInfo(), (std::vector<int32_t>{5, 6, 7}));
        EXPECT_EQ(m.GetVO2MaxLitres(), -1.0);
    }
}
