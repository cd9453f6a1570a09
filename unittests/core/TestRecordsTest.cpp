/*
 * Unit tests for the test-record classes and the protocol and settings structs, built on
 * GoogleTest. They check the state each record kind holds right after construction, with and
 * without a person. They check that copying duplicates the data vectors while keeping the same
 * person and protocol pointers, and that self-assignment keeps the data. They also cover
 * round-tripping strings, how the PWC setters turn floats into whole numbers, and whether
 * fractions survive in other float members. Each test builds its own objects, so no state is
 * shared between tests.
 */
#include "core/CKytCustomProtocol.h"
#include "core/CKytPerson.h"
#include "core/CKytRampProtocol.h"
#include "core/CKytTestSettings.h"
#include "core/CKytTestref.h"
#include "core/TestRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Asserts the value every base getter returns on a freshly built record; person is whatever
// pointer went to the constructor, or nullptr for the default one.
void ExpectBaseDefaults(const CKytBaseTest &t, CKytPerson *person)
{
    EXPECT_EQ(t.GetID(), -1);
    EXPECT_EQ(t.GetOldId(), QStringLiteral("0"));
    EXPECT_EQ(t.GetCreated(), 0.0);
    EXPECT_EQ(t.GetPerson(), person);
    EXPECT_TRUE(t.GetName().isEmpty());
    EXPECT_TRUE(t.GetSupervisor().isEmpty());
    EXPECT_TRUE(t.GetAdditionalInfo().isEmpty());
    EXPECT_EQ(t.GetPersonWeight(), 0.0);
    EXPECT_EQ(t.GetMaxHeartRate(), 0);
    EXPECT_EQ(t.GetMisc(), 0);
    EXPECT_EQ(t.GetMiscFlag(), 0);
    EXPECT_FALSE(t.GetBorgOn());
    EXPECT_TRUE(t.GetData().empty());
    EXPECT_TRUE(t.GetWorkloadInfo().empty());
    EXPECT_TRUE(t.GetBorgScale().empty());
    EXPECT_TRUE(t.GetTags().empty());
    EXPECT_TRUE(t.GetSignals().empty());
}

// Builds n sample rows; the second field cycles through 100..149 because of i % 50, so i = 51
// gives 101, while the last three fields stay fixed.
std::vector<TestParams::TestData> Samples(int n)
{
    std::vector<TestParams::TestData> v;
    for (int i = 0; i < n; ++i)
        v.push_back({i, 100 + i % 50, 50, 0, 60});
    return v;
}

} // namespace

TEST(TestRecords, DefaultsOfEveryKindWithAndWithoutPerson)
{
    CKytPerson person(nullptr);
    // Each record kind runs twice, once default-built with nullptr and once built from a person,
    // so both constructors are held to the same defaults.
    for (CKytPerson *p : {static_cast<CKytPerson *>(nullptr), &person}) {
        const CKytAstrand astrand = p ? CKytAstrand(p) : CKytAstrand();
        ExpectBaseDefaults(astrand, p);
        EXPECT_EQ(astrand.GetWorkload(), 0);
        EXPECT_EQ(astrand.GetAcceptedHr(), 0);

        const CKytYMCA ymca = p ? CKytYMCA(p) : CKytYMCA();
        ExpectBaseDefaults(ymca, p);
        EXPECT_FALSE(ymca.GetPassed3());
        EXPECT_EQ(ymca.GetWorkload1(), 0.0f);
        EXPECT_EQ(ymca.GetWorkload2(), 0.0f);
        EXPECT_EQ(ymca.GetRate3(), 0);

        const CKytWHO who = p ? CKytWHO(p) : CKytWHO();
        ExpectBaseDefaults(who, p);
        EXPECT_EQ(who.GetPower1(), 0.0f);
        EXPECT_EQ(who.GetRate2(), 0);

        const CKytCustom custom = p ? CKytCustom(p) : CKytCustom();
        ExpectBaseDefaults(custom, p);
        EXPECT_EQ(custom.GetKCal(), 0);
        EXPECT_EQ(custom.GetProtocol(), nullptr);

        const CKytPWC pwc = p ? CKytPWC(p) : CKytPWC();
        ExpectBaseDefaults(pwc, p);
        EXPECT_EQ(pwc.GetTimePeriod(), 0);
        EXPECT_EQ(pwc.GetStartWatt(), 0.0f);
        EXPECT_EQ(pwc.GetHRLimit(), 0.0f);

        const CKytManual manual = p ? CKytManual(p) : CKytManual();
        ExpectBaseDefaults(manual, p);
        EXPECT_EQ(manual.GetKCal(), 0);
        EXPECT_EQ(manual.GetDistance(), 0);
        EXPECT_EQ(manual.GetMode(), 0);
    }
    // The ramp record is checked only with a person, outside the loop.
    const CKytRamp ramp(&person);
    ExpectBaseDefaults(ramp, &person);
    EXPECT_EQ(ramp.GetProtocol(), nullptr);
    EXPECT_EQ(ramp.GetPower3(), 0.0f);
}

TEST(TestRecords, CopiesAreDeepButShareThePersonAndProtocol)
{
    CKytPerson person(nullptr);
    CKytCustomProtocol protocol;
    CKytCustom source(&person);
    source.SetProtocol(&protocol);
    source.SetData(Samples(600));
    source.SetWorkloadInfo({300, 450});
    source.SetTags({TestTag{1, 2.5, QStringLiteral("T"), 30, QStringLiteral("tag")}});
    source.SetSignals({TestSignal{1, 2.5, QStringLiteral("T"), {1.0, 2.0}, QStringLiteral("s")}});

    // Changing the copy's containers, including the vector nested inside a signal, must leave the
    // source's sizes untouched. The person and protocol are compared by pointer, so the copy must
    // refer to the same objects.
    CKytCustom copy(source);
    copy.GetData().clear();
    copy.GetWorkloadInfo().push_back(1);
    copy.GetSignals()[0].Data.push_back(3.0);
    EXPECT_EQ(source.GetData().size(), 600u);
    EXPECT_EQ(source.GetWorkloadInfo().size(), 2u);
    EXPECT_EQ(source.GetSignals()[0].Data.size(), 2u);
    EXPECT_EQ(copy.GetPerson(), &person);
    EXPECT_EQ(copy.GetProtocol(), &protocol);

    CKytCustom assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetData(), source.GetData());

    // The snapshot is taken before self-assignment through a reference and before SetData is fed
    // the record's own vector; both must keep the contents intact.
    const auto before = source.GetData();
    auto &self = source;
    source = self;
    EXPECT_EQ(source.GetData(), before);
    source.SetData(source.GetData());
    EXPECT_EQ(source.GetData(), before);
    source.SetData({});
    EXPECT_TRUE(source.GetData().empty());

    // Heap copies are deleted through the base.
    std::unique_ptr<CKytBaseTest> heap = std::make_unique<CKytCustom>(copy);
    heap.reset();
    // Destroying the derived copy through the base pointer must leave the referenced person's ID
    // unchanged.
    EXPECT_EQ(person.ID, 0);
}

TEST(TestRecords, OldIdRoundTrip)
{
    CKytAstrand t;
    t.SetOldId(QStringLiteral("AB12cd"));
    EXPECT_EQ(t.GetOldId(), QStringLiteral("AB12cd"));
    t.SetOldId(QStringLiteral("Ωμ"));
    // Non-ASCII characters must come back unchanged.
    EXPECT_EQ(t.GetOldId(), QStringLiteral("Ωμ")) << "UTF-8 in memory loses nothing";
}

TEST(TestRecords, PwcSettersTruncateTowardZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float in; float out; };
    // The fraction is dropped toward zero, so 99.9 gives 99 and -12.9 gives -12. NaN is expected
    // as 0, and infinities or values beyond the 32-bit int range are expected at 2147483647 or
    // -2147483648. Each input goes through all three setters.
    const Case cases[] = {
        {99.9f, 99.0f}, {-0.7f, 0.0f}, {150.0f, 150.0f}, {-12.9f, -12.0f}, {0.0f, 0.0f},
        {std::nanf(""), 0.0f}, {inf, 2147483647.0f}, {-inf, -2147483648.0f},
        {3.0e9f, 2147483647.0f}, {-3.0e9f, -2147483648.0f},
    };
    for (const Case &c : cases) {
        CKytPWC pwc;
        pwc.SetStartWatt(c.in);
        pwc.SetIncreaseWatt(c.in);
        pwc.SetHRLimit(c.in);
        EXPECT_EQ(pwc.GetStartWatt(), c.out) << c.in;
        EXPECT_EQ(pwc.GetIncreaseWatt(), c.out) << c.in;
        EXPECT_EQ(pwc.GetHRLimit(), c.out) << c.in;
    }
}

// Unlike the PWC setters, these setters must keep the fractional part.
TEST(TestRecords, FloatMembersHoldFractions)
{
    CKytWHO who;
    who.SetPower2(87.5f);
    EXPECT_EQ(who.GetPower2(), 87.5f);
    CKytYMCA ymca;
    ymca.SetWorkload3(412.5f);
    EXPECT_EQ(ymca.GetWorkload3(), 412.5f);
}

TEST(ProtocolRecords, DefaultsAndIndependentCopies)
{
    // A default settings object has RPM 50 and HRLimit 130; every other number is zero and every
    // flag is false.
    const CKytTestSettings s;
    EXPECT_EQ(s.Person, nullptr);
    EXPECT_EQ(s.RPM, 50);
    EXPECT_EQ(s.HRLimit, 130);
    for (int v : {s.SeatHeight, s.MaxHeartRate, s.RampProtocolID, s.StartWatt, s.IncreaseWatt,
                  s.WorkloadDrawMode, s.ManualMode, s.AstrandFitnessLevel})
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(s.Cooldown);
    EXPECT_FALSE(s.AstrandAutomatic);

    const CKytTestref ref;
    EXPECT_EQ(ref.ID, 0);
    EXPECT_TRUE(ref.Software.empty());
    EXPECT_EQ(ref.Created, 0.0);

    const CKytRampProtocol ramp;
    EXPECT_EQ(ramp.ID, 0);
    EXPECT_FALSE(ramp.Warmup);
    EXPECT_EQ(ramp.StartWorkload, 0);

    CKytCustomProtocol protocol;
    EXPECT_EQ(protocol.ID, 0);
    EXPECT_EQ(protocol.Mode, 0);
    protocol.SetMode(7);
    EXPECT_EQ(protocol.Mode, 7);
    for (uint32_t i = 1; i <= 5; ++i)
        protocol.Steps.push_back({60 * i, 25 * i});
    CKytCustomProtocol copy(protocol);
    copy.Steps[0].Value = 999;
    copy.Steps.pop_back();
    EXPECT_EQ(protocol.Steps.size(), 5u);
    EXPECT_EQ(protocol.Steps[0].Value, 25u);
}
