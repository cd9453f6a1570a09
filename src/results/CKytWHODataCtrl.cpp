/*
 * Stores and reads WHO test records in the Torvan551WHOTests table. The shared CKytResultDataCtrl
 * base runs the statements in kSql, and this class adds the kind's own columns: list columns 8 to
 * 15 in GetTests, the two blobs in LoadBlobs, and insertion parameters 9 to 18 in BindOwn, which
 * both InsertTest and Exists use. GetTests leaves the blobs out, so a record's samples and Borg
 * values arrive only through a later LoadBlobs call by its ID. ImportFromOldTable reads the older
 * program's table through OldTestImport.
 */
#include "results/CKytWHODataCtrl.h"

#include "results/OldTestImport.h"

namespace {

// Holds the table name and the create, list, insert, count and delete statements. The list query
// names 16 columns and no blobs, and GetTests's column indices follow its order. The insert has 18
// placeholders in the order of its column list; BindOwn fills 9 to 18.
const ResultTableSql kSql = {
    "Torvan551WHOTests",
    "CREATE TABLE Torvan551WHOTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, Power1 "
    "integer, Power2 integer, Power3 integer, Rate1 integer, Rate2 integer, Rate3 integer, Misc integer, BorgOn "
    "boolean, BorgScale blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, Power1, Power2, "
    "Power3, Rate1, Rate2, Rate3, Misc, BorgOn FROM Torvan551WHOTests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551WHOTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, Power1, Power2, Power3, Rate1, Rate2, Rate3, Misc, BorgOn, BorgScale, Data) VALUES (?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551WHOTests",
    "DELETE FROM Torvan551WHOTests WHERE ID = ?",
};

} // namespace

CKytWHODataCtrl::CKytWHODataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytWHODataCtrl::GetTests(CKytPerson *person, Cache &cache)
{
    // Indices count from 0 in the list query, so 8 is Power1 and 15 is BorgOn. The integer power
    // columns are widened to float for the record.
    return ListTests(person, cache, [](const SqlStatement &st, CKytWHO &test) {
        test.SetPower1(float(st.ColumnInt(8)));
        test.SetPower2(float(st.ColumnInt(9)));
        test.SetPower3(float(st.ColumnInt(10)));
        test.SetRate1(st.ColumnInt(11));
        test.SetRate2(st.ColumnInt(12));
        test.SetRate3(st.ColumnInt(13));
        test.SetMiscFlag(st.ColumnInt(14));
        test.SetBorgOn(st.ColumnBool(15));
    });
}

bool CKytWHODataCtrl::LoadBlobs(CKytWHO &test)
{
    // In this query BorgScale is column 0 and Data is column 1. Both blobs are appended to what
    // the record already holds, so loading twice doubles them. BorgScale is read only when BorgOn
    // is set, and GetTests sets BorgOn from column 15; a record needs that flag before this call.
    return LoadTestBlobs("Select BorgScale, Data FROM Torvan551WHOTests WHERE ID = ?", test,
                         [&](const SqlStatement &st) {
                             ResultBlobs::AppendSamples(st.ColumnBlob(1), test.GetData());
                             if (test.GetBorgOn())
                                 ResultBlobs::AppendInts(st.ColumnBlob(0), test.GetBorgScale());
                         });
}

bool CKytWHODataCtrl::InsertTest(CKytWHO &test, bool reverseData)
{
    // reverseData is passed to the base unchanged, and BindOwn supplies the kind's own parameters.
    return InsertTestRow(test, reverseData, BindOwn);
}

bool CKytWHODataCtrl::Exists(const CKytWHO &test, int32_t personId)
{
    // Uses the same binder as the insertion for the kind's own values.
    return ExistsLike(test, personId, BindOwn);
}

bool CKytWHODataCtrl::BindOwn(SqlStatement &st, const CKytWHO &t)
{
    // Parameter numbers count from 1 in the insert's column list: 9 to 11 are Power1 to Power3, 15
    // is Misc, 16 BorgOn, 17 BorgScale and 18 Data. The float powers go through
    // CKytPWC::TruncateToInt because their columns are integers. The && chain stops at the first
    // bind that fails and returns false. BorgScale is bound even when BorgOn is false.
    return st.BindInt(9, CKytPWC::TruncateToInt(t.GetPower1()))
        && st.BindInt(10, CKytPWC::TruncateToInt(t.GetPower2()))
        && st.BindInt(11, CKytPWC::TruncateToInt(t.GetPower3())) && st.BindInt(12, t.GetRate1())
        && st.BindInt(13, t.GetRate2()) && st.BindInt(14, t.GetRate3()) && st.BindInt(15, t.GetMiscFlag())
        && st.BindBool(16, t.GetBorgOn()) && BindInts(st, 17, t.GetBorgScale()) && BindSamples(st, 18, t);
}

bool CKytWHODataCtrl::ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query)
{
    // BlobRules{false, false} means the old table has no WorkloadInfo column and its Borg values
    // are not reversed. ReadPersonTests reads the common columns and blobs; this lambda reads only
    // the old columns of this kind.
    return OldTestImport::ReadPersonTests(table, person, map, query, OldTestImport::BlobRules{false, false},
                                          [](TQuery &q, CKytWHO &t) {
                                                t.SetMiscFlag(OldTableReader::Integer(q, "Misc"));
                                                t.SetPower1(float(OldTableReader::Integer(q, "Power1")));
                                                t.SetPower2(float(OldTableReader::Integer(q, "Power2")));
                                                t.SetPower3(float(OldTableReader::Integer(q, "Power3")));
                                                t.SetRate1(OldTableReader::Integer(q, "Rate1"));
                                                t.SetRate2(OldTableReader::Integer(q, "Rate2"));
                                                t.SetRate3(OldTableReader::Integer(q, "Rate3"));
                                            });
}
