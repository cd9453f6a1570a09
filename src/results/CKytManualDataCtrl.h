#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <string>

class TQuery;

// Table Torvan551ManualTests. Its Misc column holds the record's Misc. The
// blobs are written and never read back.
class CKytManualDataCtrl : public CKytResultDataCtrl<CKytManual>
{
public:
    explicit CKytManualDataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    bool InsertTest(CKytManual &test, bool reverseData);

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);
};
