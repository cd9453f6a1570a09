#pragma once

#include "core/CKytPerson.h"
#include "core/DayNumber.h"
#include "database/OldBlobs.h"
#include "database/OldTableReader.h"
#include "database/TQuery.h"
#include "results/TestCache.h"

#include <algorithm>
#include <string>
#include <vector>

// Reading one person's tests of a kind from the older program's table.
namespace OldTestImport {

// How a kind keeps the old blobs.
struct BlobRules
{
    bool HasWorkloads = false;   // a "WorkloadInfo" column (Astrand, manual)
    bool BorgReversed = false;   // Borg values newest first (Astrand)
};

// A test's name: its creation time in a form that sorts as time does, since
// the lists of a person's tests are ordered by name.
inline QString NameOf(double created)
{
    return DayNumber::ToDateTime(created).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The older program left some tests without a time (NULL or 0). Such a test is
// stored under the second it is imported, named by it like any other: a name of
// 1899 would list it first under a time it never had.
template <typename T>
void DateUndated(T &test)
{
    if (test.GetCreated() != 0.0)
        return;
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    test.SetCreated(DayNumber::FromDateTime(now));
    test.SetName(NameOf(test.GetCreated()));
}

template <typename T>
void ReadCommonColumns(TQuery &query, T &test)
{
    test.SetOldId(OldTableReader::Text(query, "ID"));
    test.SetCreated(query.FieldByName("Created").AsDateTime());
    test.SetName(NameOf(test.GetCreated()));
    test.SetSupervisor(OldTableReader::Text(query, "Supervisor"));
    test.SetAdditionalInfo(OldTableReader::Text(query, "AdditionalInfo"));
    test.SetPersonWeight(double(OldTableReader::Integer(query, "PersonWeight")));
    test.SetMaxHeartRate(OldTableReader::Integer(query, "MaxHeartRate"));
}

// Samples newest first, as a test loaded from its table holds them; the
// insertion turns them back into the old blob's order.
template <typename T>
void ReadBlobs(TQuery &query, T &test, const BlobRules &rules)
{
    std::vector<TestParams::TestData> samples = OldBlobs::DecodeSamples(OldTableReader::Blob(query, "DataFile"));
    const size_t count = samples.size();
    std::reverse(samples.begin(), samples.end());
    test.SetData(std::move(samples));
    if (rules.HasWorkloads)
        test.SetWorkloadInfo(OldBlobs::DecodeWorkloads(OldTableReader::Blob(query, "WorkloadInfo"), count));
    OldBlobs::BorgScale borg = OldBlobs::DecodeBorgScale(OldTableReader::Blob(query, "BorgScale"), count);
    test.SetBorgOn(borg.Flag != 0);
    if (rules.BorgReversed)
        std::reverse(borg.Values.begin(), borg.Values.end());
    test.SetBorgScale(std::move(borg.Values));
}

// The person's rows, stored under the person in the map when all were read.
// readOwn(query, test) reads the kind's own columns. False on EDatabaseError,
// with nothing stored; other exceptions pass to the caller.
template <typename T, typename ReadOwn>
bool ReadPersonTests(const std::string &table, CKytPerson *person, TestCache<T> &map, TQuery &query,
                     const BlobRules &rules, ReadOwn &&readOwn)
{
    if (!person)
        return true;
    std::vector<T> tests;
    const bool read = OldTableReader::ReadPersonRows(query, table, *person, [&] {
        T test(person);
        ReadCommonColumns(query, test);
        readOwn(query, test);
        ReadBlobs(query, test, rules);
        tests.push_back(std::move(test));
    });
    if (read && !tests.empty()) // a person without rows gets no entry
        map[person] = std::move(tests);
    return read;
}

} // namespace OldTestImport
