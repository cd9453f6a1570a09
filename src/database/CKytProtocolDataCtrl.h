#pragma once

#include "core/CKytCustomProtocol.h"
#include "database/CaKytDataCtrl.h"

#include <QByteArray>

#include <string>

#include <vector>

// Table Torvan551Protocols: the stored custom workload protocols.
class TQuery;

class CKytProtocolDataCtrl : public CaKytDataCtrl<CKytCustomProtocol>
{
public:
    explicit CKytProtocolDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends every protocol, by Name in SQLite's byte order.
    bool GetProtocols(std::vector<CKytCustomProtocol> &protocols);

    // New ID; Created set to now when it is 0.
    bool Insert(CKytCustomProtocol &protocol) override;
    bool Delete(CKytCustomProtocol &protocol) override;
    bool Update(CKytCustomProtocol &) override { return true; }

    // The Data blob: 8 bytes per step (duration, value; 32-bit little-endian),
    // no bytes for no steps. A trailing rest shorter than a step is ignored.
    static QByteArray EncodeSteps(const std::vector<CKytCustomProtocol::Step> &steps);
    static std::vector<CKytCustomProtocol::Step> DecodeSteps(const QByteArray &blob);

    // Appends every protocol of the older program's table, created now. False
    // when the query failed; what was appended before stays.
    static bool ImportFromOldTable(const std::string &table, std::vector<CKytCustomProtocol> &protocols,
                                   TQuery &query);
};
