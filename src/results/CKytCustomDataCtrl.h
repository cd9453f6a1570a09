#pragma once

#include "core/CKytCustomProtocol.h"
#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <vector>

// Table Torvan551CustomTests. Its Misc column holds the record's Misc. The
// blobs are written and never read back.
class CKytCustomDataCtrl : public CKytResultDataCtrl<CKytCustom>
{
public:
    explicit CKytCustomDataCtrl(CaKytDatabase *database);

    // Each test points at the first protocol of the list with its ProtocolID,
    // or at none.
    bool GetTests(CKytPerson *person, Cache &cache, std::vector<CKytCustomProtocol> &protocols);
    // A test without a protocol is stored with a NULL ProtocolID.
    bool InsertTest(CKytCustom &test, bool reverseData);
};
