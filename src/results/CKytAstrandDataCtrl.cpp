#include "results/CKytAstrandDataCtrl.h"

namespace {

const ResultTableSql kSql = {
    "Torvan551AstrandTests",
    "CREATE TABLE Torvan551AstrandTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, Workload "
    "integer, AcceptedHr integer, Misc integer, BorgOn boolean, WorkloadInfo blob, BorgScale blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, Workload, "
    "AcceptedHr, Misc, BorgOn FROM Torvan551AstrandTests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551AstrandTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, Workload, AcceptedHr, Misc, BorgOn, WorkloadInfo, BorgScale, Data) VALUES (?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551AstrandTests",
    "DELETE FROM Torvan551AstrandTests WHERE ID = ?",
};

} // namespace

CKytAstrandDataCtrl::CKytAstrandDataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytAstrandDataCtrl::GetTests(CKytPerson *person, Cache &cache)
{
    return ListTests(person, cache, [](const SqlStatement &st, CKytAstrand &test) {
        test.SetWorkload(st.ColumnInt(8));
        test.SetAcceptedHr(st.ColumnInt(9));
        test.SetMiscFlag(st.ColumnInt(10));
        test.SetBorgOn(st.ColumnBool(11));
    });
}

bool CKytAstrandDataCtrl::LoadBlobs(CKytAstrand &test)
{
    return LoadTestBlobs("Select WorkloadInfo, BorgScale, Data FROM Torvan551AstrandTests WHERE ID = ?", test,
                         [&](const SqlStatement &st) {
                             ResultBlobs::AppendInts(st.ColumnBlob(0), test.GetWorkloadInfo());
                             ResultBlobs::AppendInts(st.ColumnBlob(1), test.GetBorgScale());
                             ResultBlobs::AppendSamples(st.ColumnBlob(2), test.GetData());
                         });
}

bool CKytAstrandDataCtrl::InsertTest(CKytAstrand &test, bool reverseData)
{
    return InsertTestRow(test, reverseData, [](SqlStatement &st, const CKytAstrand &t) {
        return st.BindInt(9, t.GetWorkload()) && st.BindInt(10, t.GetAcceptedHr()) && st.BindInt(11, t.GetMiscFlag())
            && st.BindBool(12, t.GetBorgOn()) && BindInts(st, 13, t.GetWorkloadInfo())
            && BindInts(st, 14, t.GetBorgScale()) && BindSamples(st, 15, t);
    });
}
