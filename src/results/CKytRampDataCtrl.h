#pragma once

#include "core/CKytRampProtocol.h"
#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <vector>

// Table Torvan551RampTests, written by other programs: listed, counted and
// deleted here, never inserted. Misc holds the record's Misc, IsManual its
// MiscFlag.
class CKytRampDataCtrl : public CKytResultDataCtrl<CKytRamp>
{
public:
    explicit CKytRampDataCtrl(CaKytDatabase *database);

    // Each test points at the first ramp protocol of the list with its
    // ProtocolID, or at none.
    bool GetTests(CKytPerson *person, Cache &cache, std::vector<CKytRampProtocol> &protocols);
    // The MaxHeartRate of the row with the test's ID.
    bool Update(CKytRamp &test) override;
};
