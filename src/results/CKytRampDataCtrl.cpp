/*
 * Reads ramp tests that other programs wrote to their result table. GetTests fills each listed
 * row's fields and resolves ProtocolID against the caller's protocol list, and Update rewrites a
 * row's maximum heart rate. Counting, deletion and table creation come from the shared base;
 * nothing is inserted here.
 */
#include "results/CKytRampDataCtrl.h"

namespace {

const ResultTableSql kSql = {
    "Torvan551RampTests",
    "CREATE TABLE Torvan551RampTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, Power1 "
    "integer, Power2 integer, Power3 integer, Rate1 integer, Rate2 integer, Rate3 integer, ProtocolID integer, Misc "
    "integer, IsManual boolean, BorgOn boolean, BorgScale blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, Power1, Power2, "
    "Power3, Rate1, Rate2, Rate3, ProtocolID, Misc, IsManual, BorgOn FROM Torvan551RampTests WHERE PersonID = ? "
    "ORDER BY Name ASC",
    "", // never inserted here
    "SELECT COUNT(*) as 'Amount' FROM Torvan551RampTests",
    "DELETE FROM Torvan551RampTests WHERE ID = ?",
};

} // namespace

CKytRampDataCtrl::CKytRampDataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytRampDataCtrl::GetTests(CKytPerson *person, Cache &cache, std::vector<CKytRampProtocol> &protocols)
{
    return ListTests(person, cache, [&](const SqlStatement &st, CKytRamp &test) {
        test.SetPower1(float(st.ColumnInt(8)));
        test.SetPower2(float(st.ColumnInt(9)));
        test.SetPower3(float(st.ColumnInt(10)));
        test.SetRate1(st.ColumnInt(11));
        test.SetRate2(st.ColumnInt(12));
        test.SetRate3(st.ColumnInt(13));
        // NULL is checked first because it would otherwise read as 0. With no matching protocol
        // the pointer is null; with a match it points into the caller's vector, which must stay
        // unresized while the tests use it.
        if (sqlite3_column_type(st.Get(), 14) != SQLITE_NULL) {
            const int32_t protocolId = st.ColumnInt(14);
            const auto found = std::find_if(protocols.begin(), protocols.end(),
                                            [&](const CKytRampProtocol &p) { return p.ID == protocolId; });
            test.SetProtocol(found != protocols.end() ? &*found : nullptr);
        }
        test.SetMisc(st.ColumnInt(15));
        test.SetMiscFlag(st.ColumnInt(16));
        test.SetBorgOn(st.ColumnBool(17));
    });
}

bool CKytRampDataCtrl::Update(CKytRamp &test)
{
    // Replaces the base's Update, which does nothing. Only MaxHeartRate is written, and every
    // other column of the row is left unchanged.
    return RunWrite("Update Torvan551RampTests SET MaxHeartRate = ? WHERE ID = ?", [&](SqlStatement &st) {
        return st.BindInt(1, test.GetMaxHeartRate()) && st.BindInt(2, test.GetID());
    });
}
