/*
 * Stores custom-protocol tests in their own result table through the shared base, adding
 * ProtocolID, KCal, Misc, BorgOn and two blobs. The table keeps the protocol as a numeric ID,
 * possibly NULL, and listing turns it back into a pointer into the caller's protocol list; the
 * import matches old text IDs instead. InsertTest and Exists share BindOwn, so the duplicate check
 * compares exactly the columns an insertion writes.
 */
#include "results/CKytCustomDataCtrl.h"

#include "results/OldTestImport.h"

namespace {

const ResultTableSql kSql = {
    "Torvan551CustomTests",
    "CREATE TABLE Torvan551CustomTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, ProtocolID "
    "integer, KCal integer, Misc integer, BorgOn boolean, BorgScale blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, ProtocolID, KCal, "
    "Misc, BorgOn FROM Torvan551CustomTests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551CustomTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, ProtocolID, KCal, Misc, BorgOn,BorgScale, Data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551CustomTests",
    "DELETE FROM Torvan551CustomTests WHERE ID = ?",
};

} // namespace

CKytCustomDataCtrl::CKytCustomDataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytCustomDataCtrl::GetTests(CKytPerson *person, Cache &cache, std::vector<CKytCustomProtocol> &protocols)
{
    return ListTests(person, cache, [&](const SqlStatement &st, CKytCustom &test) {
        // Checked before ColumnInt because SQLite reads NULL as 0, which could match a protocol
        // with ID 0. On NULL, SetProtocol is not called and the record keeps whatever its
        // constructor gave it.
        if (sqlite3_column_type(st.Get(), 8) != SQLITE_NULL) {
            const int32_t protocolId = st.ColumnInt(8);
            const auto found = std::find_if(protocols.begin(), protocols.end(),
                                            [&](const CKytCustomProtocol &p) { return p.ID == protocolId; });
            // The test stores a pointer into the caller's vector. That vector must therefore
            // outlive the cached tests and must not be resized while they point into it.
            test.SetProtocol(found != protocols.end() ? &*found : nullptr);
        }
        test.SetKCal(st.ColumnInt(9));
        test.SetMisc(st.ColumnInt(10));
        test.SetBorgOn(st.ColumnBool(11));
    });
}

bool CKytCustomDataCtrl::InsertTest(CKytCustom &test, bool reverseData)
{
    return InsertTestRow(test, reverseData, BindOwn);
}

bool CKytCustomDataCtrl::Exists(const CKytCustom &test, int32_t personId)
{
    return ExistsLike(test, personId, BindOwn);
}

bool CKytCustomDataCtrl::BindOwn(SqlStatement &st, const CKytCustom &t)
{
    const CKytCustomProtocol *protocol = t.GetProtocol();
    // Parameter 9 is bound NULL when there is no protocol, which GetTests reads back as no
    // protocol. This table has no WorkloadInfo, so the blobs are parameters 13 and 14.
    return (protocol ? st.BindInt(9, protocol->ID) : st.BindNull(9)) && st.BindInt(10, t.GetKCal())
        && st.BindInt(11, t.GetMisc()) && st.BindBool(12, t.GetBorgOn()) && BindInts(st, 13, t.GetBorgScale())
        && BindSamples(st, 14, t);
}

bool CKytCustomDataCtrl::ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map,
                                            std::vector<CKytCustomProtocol> &protocols, TQuery &query)
{
    return OldTestImport::ReadPersonTests(
        table, person, map, query, OldTestImport::BlobRules{false, false}, [&](TQuery &q, CKytCustom &t) {
            t.SetKCal(OldTableReader::Integer(q, "Kcal"));
            t.SetMisc(OldTableReader::Integer(q, "Misc"));
            const QString protocolId = OldTableReader::Text(q, "ProtocolID");
            const auto found = std::find_if(protocols.begin(), protocols.end(),
                                            [&](const CKytCustomProtocol &p) { return p.OldId == protocolId; });
            t.SetProtocol(found != protocols.end() ? &*found : nullptr);
        });
}
