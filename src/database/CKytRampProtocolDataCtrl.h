#pragma once

#include "core/CKytRampProtocol.h"
#include "database/CaKytDataCtrl.h"

#include <vector>

// Table Torvan551RampProtocols: ramp protocols that other programs store.
class CKytRampProtocolDataCtrl : public CaKytDataCtrl<CKytRampProtocol>
{
public:
    explicit CKytRampProtocolDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends every ramp protocol, by Name in SQLite's byte order.
    bool GetRampProtocols(std::vector<CKytRampProtocol> &protocols);

    // New ID; Created set to now when it is 0.
    bool Insert(CKytRampProtocol &protocol) override;
    bool Delete(CKytRampProtocol &protocol) override;
    bool Update(CKytRampProtocol &) override { return true; }
};
