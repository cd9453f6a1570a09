/*
 * Stores TestTag records in Torvan551TestTags, each a text at a number of seconds that belongs to
 * a test through TestCreated. Insert takes its ID from InsertWithNewId, while Update and Delete go
 * by ID. Exists compares every stored field except ID. ImportFromOldTable builds records from the
 * older program's table through TQuery, keeping the old IDs, without writing them.
 */
#include "database/CKytTagDataCtrl.h"

#include "database/OldBlobs.h"
#include "database/OldTableReader.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] = "CREATE TABLE Torvan551TestTags ( ID integer primary key not null, TestCreated double, "
                           "TableName varchar(50), Seconds integer, Info varchar(250) );";

} // namespace

CKytTagDataCtrl::CKytTagDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    ApplyConstructorRule("Torvan551TestTags", kCreate, false);
}

bool CKytTagDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CKytTagDataCtrl::GetTags(std::vector<TestTag> &tags, double testCreated)
{
    // TestCreated must match the stored double exactly. Rows are ordered by TableName only, so
    // tags within one table come in no order that SQL promises.
    SqlStatement st(Handle(), "Select * FROM Torvan551TestTags WHERE TestCreated = ? ORDER BY TableName ASC");
    if (!st.IsValid() || !st.BindDouble(1, testCreated))
        return false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        TestTag tag;
        tag.ID = st.ColumnInt(0);
        tag.TestCreated = st.ColumnDouble(1);
        tag.TableName = st.ColumnText(2);
        tag.Seconds = st.ColumnInt(3);
        tag.Info = st.ColumnText(4);
        tags.push_back(std::move(tag));
    }
    return st.Finished(rc);
}

bool CKytTagDataCtrl::Exists(const TestTag &tag)
{
    SqlStatement st(Handle(),
                    "Select * FROM Torvan551TestTags WHERE TestCreated = ? AND TableName = ? AND Seconds = ? AND Info = ?");
    // Info is compared too, so the same time, table and seconds with another text counts as a
    // different tag.
    return st.IsValid() && st.BindDouble(1, tag.TestCreated) && st.BindText(2, tag.TableName)
        && st.BindInt(3, tag.Seconds) && st.BindText(4, tag.Info) && st.Step() == SQLITE_ROW;
}

bool CKytTagDataCtrl::Insert(TestTag &tag)
{
    return InsertWithNewId(
        "INSERT INTO Torvan551TestTags (ID, TestCreated, TableName, Seconds, Info) VALUES (?, ?, ?, ?, ?)",
        "Torvan551TestTags", [&](SqlStatement &st, int id) {
            // The new ID is written into the caller's record before the row is written, so it
            // stays set even if the write fails.
            tag.ID = id;
            return st.BindInt(1, tag.ID) && st.BindDouble(2, tag.TestCreated) && st.BindText(3, tag.TableName)
                && st.BindInt(4, tag.Seconds) && st.BindText(5, tag.Info);
        });
}

bool CKytTagDataCtrl::Update(TestTag &tag)
{
    // TestCreated and TableName stay as stored; only Seconds and Info change.
    return RunWrite("UPDATE Torvan551TestTags SET Seconds = ?, Info = ? WHERE ID = ?", [&](SqlStatement &st) {
        return st.BindInt(1, tag.Seconds) && st.BindText(2, tag.Info) && st.BindInt(3, tag.ID);
    });
}

bool CKytTagDataCtrl::Delete(TestTag &tag)
{
    return RunWrite("DELETE FROM Torvan551TestTags WHERE ID = ?",
                    [&](SqlStatement &st) { return st.BindInt(1, tag.ID); });
}

bool CKytTagDataCtrl::ImportFromOldTable(const std::string &table, std::vector<TestTag> &tags, TQuery &query)
{
    return OldTableReader::ReadAllRows(query, table, [&] {
        TestTag tag;
        // The old ID is kept, and TableName is mapped through OldBlobs::MapTableName.
        tag.ID = OldTableReader::Integer(query, "ID");
        tag.TestCreated = query.FieldByName("TestCreated").AsDateTime();
        tag.TableName = OldBlobs::MapTableName(OldTableReader::Text(query, "Table"));
        tag.Seconds = OldTableReader::Integer(query, "Seconds");
        tag.Info = OldTableReader::Text(query, "Info");
        tags.push_back(std::move(tag));
    });
}
