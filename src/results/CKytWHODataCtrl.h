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

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);
};
