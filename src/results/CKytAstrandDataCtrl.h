#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

// Table Torvan551AstrandTests. Its Misc column holds the record's MiscFlag.
class CKytAstrandDataCtrl : public CKytResultDataCtrl<CKytAstrand>
{
public:
    explicit CKytAstrandDataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    // WorkloadInfo, BorgScale (whatever BorgOn says) and Data, appended.
    bool LoadBlobs(CKytAstrand &test);
    bool InsertTest(CKytAstrand &test, bool reverseData);
};
