/*
 * Holds what every stored test shares: ids, creation time, texts, body values, data tables, tags,
 * signals and Borg settings, plus a pointer to the person it does not own. Copies and moves are
 * member-wise: strings and vectors are duplicated, while the person pointer is shared. The old id
 * is the one field kept as 8-bit bytes and converted through AnsiText on each get and set. The
 * vector getters hand out the members themselves, so callers fill them in place.
 */
#pragma once

#include "core/TestAttachments.h"
#include "core/TestParams.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class CKytPerson;

// What every stored test has in common. A value: copies are deep, except the
// person, which belongs to the data manager's group lists.
class CKytBaseTest
{
public:
    CKytBaseTest() = default;
    // The test only points at the person; whatever holds that person must outlive the record.
    explicit CKytBaseTest(CKytPerson *person) : m_person(person) {}
    // Member-wise copy: strings and vectors are duplicated, the person pointer is shared.
    CKytBaseTest(const CKytBaseTest &) = default;
    CKytBaseTest &operator=(const CKytBaseTest &) = default;
    CKytBaseTest(CKytBaseTest &&) = default;
    CKytBaseTest &operator=(CKytBaseTest &&) = default;
    // Heap copies are deleted through the base.
    virtual ~CKytBaseTest() = default;

    void SetID(int32_t v) { m_id = v; }
    // Stores the text as UTF-8 bytes.
    void SetOldId(const QString &v);
    void SetCreated(double v) { m_created = v; }
    void SetPerson(CKytPerson *v) { m_person = v; }
    void SetName(const QString &v) { m_name = v; }
    void SetSupervisor(const QString &v) { m_supervisor = v; }
    void SetAdditionalInfo(const QString &v) { m_additionalInfo = v; }
    void SetPersonWeight(double v) { m_personWeight = v; }
    void SetMaxHeartRate(int32_t v) { m_maxHeartRate = v; }
    void SetMisc(int32_t v) { m_misc = v; }
    void SetReserved1(double v) { m_reserved1 = v; }
    void SetReserved2(double v) { m_reserved2 = v; }
    void SetReserved3(const QString &v) { m_reserved3 = v; }
    void SetReserved4(int32_t v) { m_reserved4 = v; }
    // The vector setters take their argument by value and move it in; pass an rvalue to skip a
    // copy.
    void SetData(std::vector<TestParams::TestData> v) { m_data = std::move(v); }
    void SetWorkloadInfo(std::vector<int32_t> v) { m_workloadInfo = std::move(v); }
    void SetBorgScale(std::vector<int32_t> v) { m_borgScale = std::move(v); }
    void SetTags(std::vector<TestTag> v) { m_tags = std::move(v); }
    void SetSignals(std::vector<TestSignal> v) { m_signals = std::move(v); }
    void SetBorgOn(bool v) { m_borgOn = v; }
    void SetMiscFlag(int32_t v) { m_miscFlag = v; }

    int32_t GetID() const { return m_id; }
    // Decoded from the stored bytes on each call; bytes that are not valid UTF-8 read as
    // Windows-1252.
    QString GetOldId() const;
    // The stored bytes as they are, with no decoding.
    const std::string &GetOldIdBytes() const { return m_oldId; }
    double GetCreated() const { return m_created; }
    CKytPerson *GetPerson() const { return m_person; }
    QString GetName() const { return m_name; }
    QString GetSupervisor() const { return m_supervisor; }
    QString GetAdditionalInfo() const { return m_additionalInfo; }
    double GetPersonWeight() const { return m_personWeight; }
    int32_t GetMaxHeartRate() const { return m_maxHeartRate; }
    int32_t GetMisc() const { return m_misc; }
    bool GetBorgOn() const { return m_borgOn; }
    int32_t GetMiscFlag() const { return m_miscFlag; }

    // The record's own vectors: the result tables append loaded series in place.
    std::vector<TestParams::TestData> &GetData() { return m_data; }
    const std::vector<TestParams::TestData> &GetData() const { return m_data; }
    std::vector<int32_t> &GetWorkloadInfo() { return m_workloadInfo; }
    const std::vector<int32_t> &GetWorkloadInfo() const { return m_workloadInfo; }
    std::vector<int32_t> &GetBorgScale() { return m_borgScale; }
    const std::vector<int32_t> &GetBorgScale() const { return m_borgScale; }
    std::vector<TestTag> &GetTags() { return m_tags; }
    const std::vector<TestTag> &GetTags() const { return m_tags; }
    std::vector<TestSignal> &GetSignals() { return m_signals; }
    const std::vector<TestSignal> &GetSignals() const { return m_signals; }

private:
    // -1 until SetID is called.
    int32_t m_id = -1;
    // Starts as the text "0" rather than empty, as m_reserved3 does.
    std::string m_oldId = "0";
    double m_created = 0.0;
    CKytPerson *m_person = nullptr; // not owned
    QString m_name;
    QString m_supervisor;
    QString m_additionalInfo;
    double m_personWeight = 0.0;
    int32_t m_maxHeartRate = 0;
    int32_t m_misc = 0;
    // The reserved fields have setters but no getters here.
    double m_reserved1 = 0.0;
    double m_reserved2 = 0.0;
    QString m_reserved3 = QStringLiteral("0");
    int32_t m_reserved4 = 0;
    std::vector<TestParams::TestData> m_data;
    std::vector<int32_t> m_workloadInfo;
    std::vector<int32_t> m_borgScale;
    std::vector<TestTag> m_tags;
    std::vector<TestSignal> m_signals;
    bool m_borgOn = false;
    int32_t m_miscFlag = 0;
};
