/*
 * Stores and reads TestReferences rows, each naming a program and a test table, through the shared
 * base helpers. The constructor creates the table when it is missing. Insert draws the next ID
 * inside the base's write transaction. GetAll, PersonHasRows and PruneMissingTables read the
 * references back or clean them up, and PruneMissingTables calls Delete for rows whose table is
 * known to be gone.
 */
#include "database/CKytTestrefDataCtrl.h"

#include "core/CKytPerson.h"
#include "core/DayNumber.h"

#include "database/SqlStatement.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] = "CREATE TABLE TestReferences ( ID integer primary key not null, Created double, "
                           "Software varchar(100), TableName varchar(100));";

} // namespace

CKytTestrefDataCtrl::CKytTestrefDataCtrl(CaKytDatabase *database)
    : CKytDataCtrlBase(database)
{
    // Only a definite 1 creates the table; a failed test (-1) or a null database leaves the file
    // as it is.
    if (database && database->TableMissing("TestReferences") == 1)
        CreateTable();
}

bool CKytTestrefDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CKytTestrefDataCtrl::Insert(CKytTestref &reference)
{
    return InsertWithNewId("INSERT INTO TestReferences (ID, Created, Software, TableName) values (?, ?, ?, ?)",
                           "TestReferences", [&](SqlStatement &st, int id) {
                               // The drawn ID, and Created when it is set here, go into the
                               // caller's record before binding, so the record keeps them even
                               // when the insert then fails.
                               reference.SetID(id);
                               if (reference.Created == 0.0)
                                   reference.SetCreated(DayNumber::Now());
                               return st.BindInt(1, reference.ID) && st.BindDouble(2, reference.Created)
                                   && st.BindText8(3, reference.Software) && st.BindText8(4, reference.TableName);
                           });
}

bool CKytTestrefDataCtrl::Delete(CKytTestref &reference)
{
    return RunWrite("DELETE FROM TestReferences WHERE ID = ?",
                    [&](SqlStatement &st) { return st.BindInt(1, reference.ID); });
}

bool CKytTestrefDataCtrl::GetAll(std::vector<CKytTestref> &references)
{
    SqlStatement st(Handle(), "SELECT * FROM TestReferences", SqlStatement::Errors::Quiet);
    if (!st.IsValid())
        return false;
    int rc;
    // A step result other than SQLITE_ROW or SQLITE_DONE ends the loop and makes the call false,
    // with the rows read so far already appended.
    while ((rc = st.Step()) == SQLITE_ROW) {
        CKytTestref reference;
        reference.SetID(st.ColumnInt(0));
        reference.SetCreated(st.ColumnDouble(1));
        reference.SetSoftware(st.ColumnText8(2));
        reference.SetTableName(st.ColumnText8(3));
        references.push_back(std::move(reference));
    }
    return rc == SQLITE_DONE;
}

bool CKytTestrefDataCtrl::PersonHasRows(const CKytTestref &reference, const CKytPerson &person)
{
    // One step is enough, since the first row answers the question; a table name that cannot be
    // compiled gives false without a message.
    SqlStatement st(Handle(), "SELECT * FROM " + QuoteIdentifier(reference.TableName) + " WHERE PersonID = ?",
                    SqlStatement::Errors::Quiet);
    return st.IsValid() && st.BindInt(1, person.ID) && st.Step() == SQLITE_ROW;
}

void CKytTestrefDataCtrl::PruneMissingTables(std::vector<CKytTestref> &references)
{
    std::vector<CKytTestref> kept;
    for (CKytTestref &reference : references) {
        // A null database gives -1, as a failed test does; such references are left out of the
        // result but not deleted, so only a table known missing (1) loses its row.
        const int missing = GetDatabase() ? GetDatabase()->TableMissing(reference.TableName) : -1;
        if (missing == 0)
            kept.push_back(reference);
        else if (missing == 1)
            Delete(reference);
    }
    references = std::move(kept);
}
