#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

// Table Torvan551ManualTests. Its Misc column holds the record's Misc. The
// blobs are written and never read back.
class CKytManualDataCtrl : public CKytResultDataCtrl<CKytManual>
{
public:
    explicit CKytManualDataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    bool InsertTest(CKytManual &test, bool reverseData);
};
