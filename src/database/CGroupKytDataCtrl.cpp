/*
 * Maps the Groups table onto CKytGroup objects. The constructor hands the create statement to the
 * base class, and GetGroups reads every row into a list. Insert, Update and Delete bind a group's
 * fields to statements run through the base class's InsertWithNewId and RunWrite.
 */
#include "database/CGroupKytDataCtrl.h"

#include "core/DayNumber.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] =
    "CREATE TABLE Groups ( ID integer primary key not null, Name varchar(50), ContactLastName varchar(50), "
    "ContactFirstName varchar(25), ContactPhone varchar(20), ContactEmail varchar(50), Created double, "
    "AdditionalInfo text );";

} // namespace

CGroupKytDataCtrl::CGroupKytDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    ApplyConstructorRule("Groups", kCreate, true);
}

bool CGroupKytDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CGroupKytDataCtrl::GetGroups(std::list<CKytGroup> &groups)
{
    // SELECT * is read by position, so the column indexes below follow the column order in
    // kCreate; a column added anywhere but the end would shift them.
    SqlStatement st(Handle(), "Select * FROM GROUPS ORDER BY Name ASC");
    if (!st.IsValid())
        return false;
    int rc;
    // Rows are appended to whatever the list already holds; the loop stops at the first result
    // that is not a row, and Finished judges that code.
    while ((rc = st.Step()) == SQLITE_ROW) {
        CKytGroup group;
        group.SetID(st.ColumnInt(0));
        group.SetName(st.ColumnText(1));
        group.SetContactLastName(st.ColumnText(2));
        group.SetContactFirstName(st.ColumnText(3));
        // ContactPhone is the only column read through the UTF-16 accessor.
        group.SetContactPhone(st.ColumnText16(4));
        group.SetContactEmail(st.ColumnText(5));
        group.SetCreated(st.ColumnDouble(6));
        group.SetAdditionalInfo(st.ColumnText(7));
        groups.push_back(std::move(group));
    }
    return st.Finished(rc);
}

bool CGroupKytDataCtrl::Insert(CKytGroup &group)
{
    return InsertWithNewId(
        "INSERT INTO Groups (ID, Name, ContactLastName, ContactFirstName, ContactPhone, ContactEmail, Created, "
        "AdditionalInfo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        "GROUPS", [&](SqlStatement &st, int id) {
            // ID and Created are written into the caller's group before binding, so the object
            // carries the values that were bound.
            group.SetID(id);
            group.SetCreated(DayNumber::Now());
            return st.BindInt(1, group.ID) && st.BindText(2, group.Name) && st.BindText(3, group.ContactLastName)
                && st.BindText(4, group.ContactFirstName) && st.BindText(5, group.ContactPhone)
                && st.BindText(6, group.ContactEmail) && st.BindDouble(7, group.Created)
                && st.BindText(8, group.AdditionalInfo);
        });
}

bool CGroupKytDataCtrl::Update(CKytGroup &group)
{
    return RunWrite("UPDATE Groups SET Name = ?, ContactLastName = ?, ContactFirstName = ?, ContactPhone = ?, "
                    "ContactEmail = ?, AdditionalInfo = ?, Created = ? WHERE ID = ?",
                    [&](SqlStatement &st) {
                        // Created is bound from the object too, so an update writes back whatever
                        // Created it holds; parameter 8 selects the row by the group's ID.
                        return st.BindText(1, group.Name) && st.BindText(2, group.ContactLastName)
                            && st.BindText(3, group.ContactFirstName) && st.BindText(4, group.ContactPhone)
                            && st.BindText(5, group.ContactEmail) && st.BindText(6, group.AdditionalInfo)
                            && st.BindDouble(7, group.Created) && st.BindInt(8, group.ID);
                    });
}

bool CGroupKytDataCtrl::Delete(CKytGroup &group)
{
    return RunWrite("DELETE FROM Groups WHERE ID = ?", [&](SqlStatement &st) { return st.BindInt(1, group.ID); });
}
