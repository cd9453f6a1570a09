#pragma once

#include "core/CKytCustomProtocol.h"
#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <string>
#include <vector>

class TQuery;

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
    // Whether the person has the test already: asked by the import before it writes one.
    bool Exists(const CKytCustom &test, int32_t personId);

    // The person's tests of the older program's table, stored under the person
    // in the map. Each points at the first protocol of the list whose OldId is
    // its "ProtocolID", or at none. False, with nothing stored, when the query
    // failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map,
                                   std::vector<CKytCustomProtocol> &protocols, TQuery &query);

private:
    // Parameters 9 onwards of the insertion.
    static bool BindOwn(SqlStatement &st, const CKytCustom &t);
};
