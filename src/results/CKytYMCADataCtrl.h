#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <string>

class TQuery;

// Table Torvan551YMCATests. Its Misc column holds the record's MiscFlag; the
// stage workloads are stored as whole kpm/min, the first stage's not at all
// (the evaluation sets it).
class CKytYMCADataCtrl : public CKytResultDataCtrl<CKytYMCA>
{
public:
    explicit CKytYMCADataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    // Data, then BorgScale when the record's BorgOn is set; appended.
    bool LoadBlobs(CKytYMCA &test);
    bool InsertTest(CKytYMCA &test, bool reverseData);
    // Whether the person has the test already: asked by the import before it writes one.
    bool Exists(const CKytYMCA &test, int32_t personId);

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);

private:
    // Parameters 9 onwards of the insertion.
    static bool BindOwn(SqlStatement &st, const CKytYMCA &t);
};
