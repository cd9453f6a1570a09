#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <string>

class TQuery;

// Table Torvan551WHOTests. Its Misc column holds the record's MiscFlag; the
// stage powers are stored as whole watts.
class CKytWHODataCtrl : public CKytResultDataCtrl<CKytWHO>
{
public:
    explicit CKytWHODataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    // Data, then BorgScale when the record's BorgOn is set; appended.
    bool LoadBlobs(CKytWHO &test);
    bool InsertTest(CKytWHO &test, bool reverseData);
    // Whether the person has the test already: asked by the import before it writes one.
    bool Exists(const CKytWHO &test, int32_t personId);

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);

private:
    // Parameters 9 onwards of the insertion.
    static bool BindOwn(SqlStatement &st, const CKytWHO &t);
};
