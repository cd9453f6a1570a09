/*
 * Stores manual tests in their result table through the shared base, adding Distance, KCal, Mode,
 * Misc, BorgOn and three blobs. GetTests reads the scalar columns, and ImportFromOldTable reads
 * the same fields from an older program's table by column name. InsertTest and Exists bind through
 * the same BindOwn, so an import's duplicate check compares exactly what an insertion writes.
 */
#include "results/CKytManualDataCtrl.h"

#include "results/OldTestImport.h"

namespace {

const ResultTableSql kSql = {
    "Torvan551ManualTests",
    "CREATE TABLE Torvan551ManualTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, Distance "
    "integer, KCal integer, Mode integer, Misc integer, BorgOn integer, WorkloadInfo blob, BorgScale blob, Data blob "
    ");",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, Distance, KCal, "
    "Mode, Misc, BorgOn FROM Torvan551ManualTests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551ManualTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, Distance, KCal, Mode, Misc, BorgOn, WorkloadInfo, BorgScale, Data) VALUES (?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551ManualTests",
    "DELETE FROM Torvan551ManualTests WHERE ID = ?",
};

} // namespace

CKytManualDataCtrl::CKytManualDataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytManualDataCtrl::GetTests(CKytPerson *person, Cache &cache)
{
    // Columns 8 to 12 are Distance, KCal, Mode, Misc and BorgOn, in the List order. BorgOn is
    // declared an integer column here but is read and bound as a boolean.
    return ListTests(person, cache, [](const SqlStatement &st, CKytManual &test) {
        test.SetDistance(st.ColumnInt(8));
        test.SetKCal(st.ColumnInt(9));
        test.SetMode(st.ColumnInt(10));
        test.SetMisc(st.ColumnInt(11));
        test.SetBorgOn(st.ColumnBool(12));
    });
}

bool CKytManualDataCtrl::InsertTest(CKytManual &test, bool reverseData)
{
    return InsertTestRow(test, reverseData, BindOwn);
}

bool CKytManualDataCtrl::Exists(const CKytManual &test, int32_t personId)
{
    return ExistsLike(test, personId, BindOwn);
}

bool CKytManualDataCtrl::BindOwn(SqlStatement &st, const CKytManual &t)
{
    // Parameters 9 to 16 follow the Insert list from Distance to Data. Exists binds through this
    // same function, so a column added here joins the duplicate check as well.
    return st.BindInt(9, t.GetDistance()) && st.BindInt(10, t.GetKCal()) && st.BindInt(11, t.GetMode())
        && st.BindInt(12, t.GetMisc()) && st.BindBool(13, t.GetBorgOn()) && BindInts(st, 14, t.GetWorkloadInfo())
        && BindInts(st, 15, t.GetBorgScale()) && BindSamples(st, 16, t);
}

bool CKytManualDataCtrl::ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query)
{
    return OldTestImport::ReadPersonTests(table, person, map, query, OldTestImport::BlobRules{true, false},
                                          [](TQuery &q, CKytManual &t) {
                                                // The old table spells the calorie column "Kcal".
                                                t.SetMisc(OldTableReader::Integer(q, "Misc"));
                                                t.SetDistance(OldTableReader::Integer(q, "Distance"));
                                                t.SetKCal(OldTableReader::Integer(q, "Kcal"));
                                                t.SetMode(OldTableReader::Integer(q, "Mode"));
                                            });
}
