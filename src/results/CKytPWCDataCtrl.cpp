/*
 * Stores PWC tests in their result table through the shared base, adding heart-rate limit, start
 * and increase wattage, time period, Misc, BorgOn and two blobs. Listing fills the scalar fields,
 * and LoadBlobs fetches the samples and Borg scale by ID afterwards. InsertTest and Exists bind
 * through the same BindOwn, so the import's duplicate check compares what an insertion writes.
 */
#include "results/CKytPWCDataCtrl.h"

#include "results/OldTestImport.h"

namespace {

const ResultTableSql kSql = {
    "Torvan551PWCTests",
    "CREATE TABLE Torvan551PWCTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, HRLimit "
    "integer, StartWatt integer, IncreaseWatt integer, TimePeriod integer, Misc integer, BorgOn boolean, BorgScale "
    "blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, HRLimit, StartWatt, "
    "IncreaseWatt, TimePeriod, Misc, BorgOn FROM Torvan551PWCTests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551PWCTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, HRLimit, StartWatt, IncreaseWatt, TimePeriod, Misc, BorgOn, BorgScale, Data) VALUES (?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551PWCTests",
    "DELETE FROM Torvan551PWCTests WHERE ID = ?",
};

} // namespace

CKytPWCDataCtrl::CKytPWCDataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytPWCDataCtrl::GetTests(CKytPerson *person, Cache &cache)
{
    return ListTests(person, cache, [](const SqlStatement &st, CKytPWC &test) {
        // HRLimit, StartWatt and IncreaseWatt are floats in the record but integer columns in the
        // table, so only whole numbers survive a store and reload. TimePeriod and Misc stay
        // integers.
        test.SetHRLimit(float(st.ColumnInt(8)));
        test.SetStartWatt(float(st.ColumnInt(9)));
        test.SetIncreaseWatt(float(st.ColumnInt(10)));
        test.SetTimePeriod(st.ColumnInt(11));
        test.SetMisc(st.ColumnInt(12));
        test.SetBorgOn(st.ColumnBool(13));
    });
}

bool CKytPWCDataCtrl::LoadBlobs(CKytPWC &test)
{
    return LoadTestBlobs("Select BorgScale, Data FROM Torvan551PWCTests WHERE ID = ?", test,
                         [&](const SqlStatement &st) {
                             // BorgOn is set by GetTests, so the record must be listed before its
                             // blobs are loaded, or BorgScale is skipped. Data is column 1 and is
                             // read first; BorgScale is column 0.
                             ResultBlobs::AppendSamples(st.ColumnBlob(1), test.GetData());
                             if (test.GetBorgOn())
                                 ResultBlobs::AppendInts(st.ColumnBlob(0), test.GetBorgScale());
                         });
}

bool CKytPWCDataCtrl::InsertTest(CKytPWC &test, bool reverseData)
{
    return InsertTestRow(test, reverseData, BindOwn);
}

bool CKytPWCDataCtrl::Exists(const CKytPWC &test, int32_t personId)
{
    return ExistsLike(test, personId, BindOwn);
}

bool CKytPWCDataCtrl::BindOwn(SqlStatement &st, const CKytPWC &t)
{
    // The float fields pass through CKytPWC::TruncateToInt to fit the integer parameters 9 to 11.
    // Parameters 12 to 16 follow the Insert list through to Data.
    return st.BindInt(9, CKytPWC::TruncateToInt(t.GetHRLimit()))
        && st.BindInt(10, CKytPWC::TruncateToInt(t.GetStartWatt()))
        && st.BindInt(11, CKytPWC::TruncateToInt(t.GetIncreaseWatt())) && st.BindInt(12, t.GetTimePeriod())
        && st.BindInt(13, t.GetMisc()) && st.BindBool(14, t.GetBorgOn()) && BindInts(st, 15, t.GetBorgScale())
        && BindSamples(st, 16, t);
}

bool CKytPWCDataCtrl::ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query)
{
    return OldTestImport::ReadPersonTests(table, person, map, query, OldTestImport::BlobRules{false, false},
                                          [](TQuery &q, CKytPWC &t) {
                                                t.SetMisc(OldTableReader::Integer(q, "Misc"));
                                                // The old integer columns are widened to float to
                                                // suit the record's setters, and their names match
                                                // the new table's.
                                                t.SetHRLimit(float(OldTableReader::Integer(q, "HRLimit")));
                                                t.SetStartWatt(float(OldTableReader::Integer(q, "StartWatt")));
                                                t.SetIncreaseWatt(float(OldTableReader::Integer(q, "IncreaseWatt")));
                                                t.SetTimePeriod(OldTableReader::Integer(q, "TimePeriod"));
                                            });
}
