/*
 * Declares the per-kind records of stored tests as CKytBaseTest subclasses that only hold values
 * behind setters and getters. No setter checks or converts its value except in CKytPWC, which
 * keeps its three workloads as 32-bit integers through TruncateToInt, so a float read back may
 * differ from the one written. CKytCustom and CKytRamp each hold a protocol pointer that they
 * neither create nor delete. Every class except CKytRamp can also be built without a person.
 */
#pragma once

#include "core/CKytBaseTest.h"

#include <cstdint>

// Declared only, because the records hold nothing but pointers to these types.
class CKytCustomProtocol;
class CKytRampProtocol;

// The seven per-kind records of stored tests. Plain values; the protocol pointers
// are not owned (the data manager holds the protocols).

// Kind 0, Torvan551AstrandTests.
class CKytAstrand : public CKytBaseTest
{
public:
    CKytAstrand() = default;
    // The person goes to CKytBaseTest; the default constructor leaves the base to its own default
    // constructor.
    explicit CKytAstrand(CKytPerson *person) : CKytBaseTest(person) {}

    // Stored as given, with no check that the workload and the accepted heart rate belong
    // together.
    void SetWorkload(int32_t v) { m_workload = v; }
    void SetAcceptedHr(int32_t v) { m_acceptedHr = v; }
    int32_t GetWorkload() const { return m_workload; }
    int32_t GetAcceptedHr() const { return m_acceptedHr; }

private:
    int32_t m_workload = 0; // kpm/min
    int32_t m_acceptedHr = 0;
};

// Kind 1, Torvan551YMCATests.
class CKytYMCA : public CKytBaseTest
{
public:
    CKytYMCA() = default;
    explicit CKytYMCA(CKytPerson *person) : CKytBaseTest(person) {}

    void SetPassed3(bool v) { m_passed3 = v; }
    void SetWorkload1(float v) { m_workload1 = v; }
    void SetWorkload2(float v) { m_workload2 = v; }
    void SetWorkload3(float v) { m_workload3 = v; }
    void SetRate1(int32_t v) { m_rate1 = v; }
    void SetRate2(int32_t v) { m_rate2 = v; }
    void SetRate3(int32_t v) { m_rate3 = v; }
    bool GetPassed3() const { return m_passed3; }
    float GetWorkload1() const { return m_workload1; }
    float GetWorkload2() const { return m_workload2; }
    float GetWorkload3() const { return m_workload3; }
    int32_t GetRate1() const { return m_rate1; }
    int32_t GetRate2() const { return m_rate2; }
    int32_t GetRate3() const { return m_rate3; }

private:
    bool m_passed3 = false;
    float m_workload1 = 0.0f; // not stored; set by the evaluation
    float m_workload2 = 0.0f;
    float m_workload3 = 0.0f;
    int32_t m_rate1 = 0;
    int32_t m_rate2 = 0;
    int32_t m_rate3 = 0;
};

// Kind 2, Torvan551WHOTests.
class CKytWHO : public CKytBaseTest
{
public:
    CKytWHO() = default;
    explicit CKytWHO(CKytPerson *person) : CKytBaseTest(person) {}

    void SetPower1(float v) { m_power1 = v; }
    void SetPower2(float v) { m_power2 = v; }
    void SetPower3(float v) { m_power3 = v; }
    void SetRate1(int32_t v) { m_rate1 = v; }
    void SetRate2(int32_t v) { m_rate2 = v; }
    void SetRate3(int32_t v) { m_rate3 = v; }
    float GetPower1() const { return m_power1; }
    float GetPower2() const { return m_power2; }
    float GetPower3() const { return m_power3; }
    int32_t GetRate1() const { return m_rate1; }
    int32_t GetRate2() const { return m_rate2; }
    int32_t GetRate3() const { return m_rate3; }

private:
    // The powers are floats kept exactly as set, unlike CKytPWC's truncated workloads.
    float m_power1 = 0.0f;
    float m_power2 = 0.0f;
    float m_power3 = 0.0f;
    int32_t m_rate1 = 0;
    int32_t m_rate2 = 0;
    int32_t m_rate3 = 0;
};

// Kind 3, Torvan551CustomTests.
class CKytCustom : public CKytBaseTest
{
public:
    CKytCustom() = default;
    explicit CKytCustom(CKytPerson *person) : CKytBaseTest(person) {}

    void SetKCal(int32_t v) { m_kcal = v; }
    // Stores the pointer as given, null included; the protocol must stay valid for as long as
    // GetProtocol's result is used.
    void SetProtocol(CKytCustomProtocol *v) { m_protocol = v; }
    int32_t GetKCal() const { return m_kcal; }
    CKytCustomProtocol *GetProtocol() const { return m_protocol; }

private:
    int32_t m_kcal = 0;
    CKytCustomProtocol *m_protocol = nullptr; // not owned
};

// Kind 4, Torvan551PWCTests. Its three workload values are whole numbers handled as floats.
class CKytPWC : public CKytBaseTest
{
public:
    CKytPWC() = default;
    explicit CKytPWC(CKytPerson *person) : CKytBaseTest(person) {}

    // Stored as given, unlike the three workloads below.
    void SetTimePeriod(int32_t v) { m_timePeriod = v; }
    // Truncated toward zero; NaN gives 0 and values beyond 32 bits are clamped.
    void SetStartWatt(float v) { m_startWatt = TruncateToInt(v); }
    void SetIncreaseWatt(float v) { m_increaseWatt = TruncateToInt(v); }
    void SetHRLimit(float v) { m_hrLimit = TruncateToInt(v); }
    int32_t GetTimePeriod() const { return m_timePeriod; }
    // Converts the stored integer back, so SetStartWatt(75.9f) reads back as 75.0f and
    // SetStartWatt(-2.5f) as -2.0f.
    float GetStartWatt() const { return float(m_startWatt); }
    float GetIncreaseWatt() const { return float(m_increaseWatt); }
    float GetHRLimit() const { return float(m_hrLimit); }

    // Public and static, so the same float-to-integer rule can be applied without a record; it is
    // defined in TestRecords.cpp.
    static int32_t TruncateToInt(float v);

private:
    int32_t m_timePeriod = 0;
    // These are integers rather than floats, which is why the setters truncate.
    int32_t m_startWatt = 0;
    int32_t m_increaseWatt = 0;
    int32_t m_hrLimit = 0;
};

// Kind 5, Torvan551ManualTests.
class CKytManual : public CKytBaseTest
{
public:
    CKytManual() = default;
    explicit CKytManual(CKytPerson *person) : CKytBaseTest(person) {}

    // Kcal, distance and mode are stored as given, with no range checks.
    void SetKCal(int32_t v) { m_kcal = v; }
    void SetDistance(int32_t v) { m_distance = v; }
    void SetMode(int32_t v) { m_mode = v; }
    int32_t GetKCal() const { return m_kcal; }
    int32_t GetDistance() const { return m_distance; }
    int32_t GetMode() const { return m_mode; }

private:
    int32_t m_kcal = 0;
    int32_t m_distance = 0;
    int32_t m_mode = 0;
};

// Torvan551RampTests: only ever loaded, so it is always built with its person.
class CKytRamp : public CKytBaseTest
{
public:
    // No default constructor is declared, so code that default-constructs records cannot create
    // this kind.
    explicit CKytRamp(CKytPerson *person) : CKytBaseTest(person) {}

    void SetProtocol(CKytRampProtocol *v) { m_protocol = v; }
    // Has the same power and rate members as CKytWHO, held separately with no code shared between
    // them.
    void SetPower1(float v) { m_power1 = v; }
    void SetPower2(float v) { m_power2 = v; }
    void SetPower3(float v) { m_power3 = v; }
    void SetRate1(int32_t v) { m_rate1 = v; }
    void SetRate2(int32_t v) { m_rate2 = v; }
    void SetRate3(int32_t v) { m_rate3 = v; }
    CKytRampProtocol *GetProtocol() const { return m_protocol; }
    float GetPower1() const { return m_power1; }
    float GetPower2() const { return m_power2; }
    float GetPower3() const { return m_power3; }
    int32_t GetRate1() const { return m_rate1; }
    int32_t GetRate2() const { return m_rate2; }
    int32_t GetRate3() const { return m_rate3; }

private:
    CKytRampProtocol *m_protocol = nullptr; // not owned
    float m_power1 = 0.0f;
    float m_power2 = 0.0f;
    float m_power3 = 0.0f;
    int32_t m_rate1 = 0;
    int32_t m_rate2 = 0;
    int32_t m_rate3 = 0;
};
