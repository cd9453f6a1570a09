/*
 * Stores and reads YMCA test records in the Torvan551YMCATests table. The CKytResultDataCtrl base
 * runs kSql's statements, and this class adds the kind's own columns: list columns 8 to 15 in
 * GetTests, the blobs in LoadBlobs, and insertion parameters 9 to 18 in BindOwn, which InsertTest
 * and Exists share. The list leaves out the blobs, so samples and Borg values come only from a
 * later LoadBlobs call by ID. ImportFromOldTable reads the older program's table through
 * OldTestImport.
 */
#include "results/CKytYMCADataCtrl.h"

#include "results/OldTestImport.h"

namespace {

// Holds the table name and the create, list, insert, count and delete statements. The table has
// columns for workloads 2 and 3 but none for the first stage. The list query's 16 columns set
// GetTests's indices, and BindOwn fills the insert's placeholders 9 to 18.
const ResultTableSql kSql = {
    "Torvan551YMCATests",
    "CREATE TABLE Torvan551YMCATests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, Passed3 "
    "boolean, Workload2 integer, Workload3 integer, Rate1 integer, Rate2 integer, Rate3 integer, Misc integer, "
    "BorgOn boolean, BorgScale blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, Passed3, Workload2, "
    "Workload3, Rate1, Rate2, Rate3, Misc, BorgOn FROM Torvan551YMCATests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551YMCATests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, Passed3, Workload2, Workload3, Rate1, Rate2, Rate3, Misc, BorgOn, BorgScale, Data) VALUES (?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551YMCATests",
    "DELETE FROM Torvan551YMCATests WHERE ID = ?",
};

} // namespace

CKytYMCADataCtrl::CKytYMCADataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytYMCADataCtrl::GetTests(CKytPerson *person, Cache &cache)
{
    // Indices count from 0 in the list query, so 8 is Passed3, 9 and 10 are the workloads, and 15
    // is BorgOn. The integer workloads are widened to float.
    return ListTests(person, cache, [](const SqlStatement &st, CKytYMCA &test) {
        test.SetPassed3(st.ColumnBool(8));
        test.SetWorkload2(float(st.ColumnInt(9)));
        test.SetWorkload3(float(st.ColumnInt(10)));
        test.SetRate1(st.ColumnInt(11));
        test.SetRate2(st.ColumnInt(12));
        test.SetRate3(st.ColumnInt(13));
        test.SetMiscFlag(st.ColumnInt(14));
        test.SetBorgOn(st.ColumnBool(15));
    });
}

bool CKytYMCADataCtrl::LoadBlobs(CKytYMCA &test)
{
    // BorgScale is column 0 and Data is column 1 of this query. Both are appended to what the
    // record holds. BorgScale is read only when the BorgOn flag, set by GetTests from column 15,
    // is already on the record.
    return LoadTestBlobs("Select BorgScale, Data FROM Torvan551YMCATests WHERE ID = ?", test,
                         [&](const SqlStatement &st) {
                             ResultBlobs::AppendSamples(st.ColumnBlob(1), test.GetData());
                             if (test.GetBorgOn())
                                 ResultBlobs::AppendInts(st.ColumnBlob(0), test.GetBorgScale());
                         });
}

bool CKytYMCADataCtrl::InsertTest(CKytYMCA &test, bool reverseData)
{
    // reverseData goes to the base unchanged, and BindOwn supplies the parameters of this kind.
    return InsertTestRow(test, reverseData, BindOwn);
}

bool CKytYMCADataCtrl::Exists(const CKytYMCA &test, int32_t personId)
{
    // Shares the insertion's binder for the kind's own values.
    return ExistsLike(test, personId, BindOwn);
}

bool CKytYMCADataCtrl::BindOwn(SqlStatement &st, const CKytYMCA &t)
{
    // Parameter numbers count from 1 in the insert's column list: 9 is Passed3, 10 and 11 are
    // Workload2 and Workload3, 15 is Misc, 17 BorgScale and 18 Data. The workloads are truncated
    // to int by CKytPWC::TruncateToInt because their columns are integers. The chain returns false
    // at the first bind that fails.
    return st.BindBool(9, t.GetPassed3()) && st.BindInt(10, CKytPWC::TruncateToInt(t.GetWorkload2()))
        && st.BindInt(11, CKytPWC::TruncateToInt(t.GetWorkload3())) && st.BindInt(12, t.GetRate1())
        && st.BindInt(13, t.GetRate2()) && st.BindInt(14, t.GetRate3()) && st.BindInt(15, t.GetMiscFlag())
        && st.BindBool(16, t.GetBorgOn()) && BindInts(st, 17, t.GetBorgScale()) && BindSamples(st, 18, t);
}

bool CKytYMCADataCtrl::ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query)
{
    // BlobRules{false, false}: no WorkloadInfo column and no reversal of the Borg values. The old
    // column names "WorkLoad2" and "WorkLoad3" are written as the old table has them. Passed3 is
    // read straight from the field as a boolean instead of through OldTableReader.
    return OldTestImport::ReadPersonTests(table, person, map, query, OldTestImport::BlobRules{false, false},
                                          [](TQuery &q, CKytYMCA &t) {
                                                t.SetMiscFlag(OldTableReader::Integer(q, "Misc"));
                                                t.SetPassed3(q.FieldByName("Passed3").AsBoolean());
                                                t.SetWorkload2(float(OldTableReader::Integer(q, "WorkLoad2")));
                                                t.SetWorkload3(float(OldTableReader::Integer(q, "WorkLoad3")));
                                                t.SetRate1(OldTableReader::Integer(q, "Rate1"));
                                                t.SetRate2(OldTableReader::Integer(q, "Rate2"));
                                                t.SetRate3(OldTableReader::Integer(q, "Rate3"));
                                            });
}
