#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <string>

class TQuery;

// Table Torvan551PWCTests. Its Misc column holds the record's Misc.
class CKytPWCDataCtrl : public CKytResultDataCtrl<CKytPWC>
{
public:
    explicit CKytPWCDataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    // Data, then BorgScale when the record's BorgOn is set; appended.
    bool LoadBlobs(CKytPWC &test);
    bool InsertTest(CKytPWC &test, bool reverseData);
    // Whether the person has the test already: asked by the import before it writes one.
    bool Exists(const CKytPWC &test, int32_t personId);

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);

private:
    // Parameters 9 onwards of the insertion.
    static bool BindOwn(SqlStatement &st, const CKytPWC &t);
};
