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
    // Whether the person has the test already: asked by the import before it writes one.
    bool Exists(const CKytManual &test, int32_t personId);

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);

private:
    // Parameters 9 onwards of the insertion.
    static bool BindOwn(SqlStatement &st, const CKytManual &t);
};
