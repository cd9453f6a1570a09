/*
 * Reads, adds, changes and removes Persons rows for CKytPerson records. Insert and Update share
 * one binding helper for the fourteen data columns, so the parameter order in both SQL texts must
 * match it. Insert draws the ID in the base's write transaction and stamps Created, while Update
 * leaves Created alone. GetPersons reads by column position, so it depends on the column order of
 * the create text.
 */
#include "database/CPersonKytDataCtrl.h"

#include "core/AnsiText.h"
#include "core/DayNumber.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] =
    "CREATE TABLE Persons ( ID integer primary key not null, LastName varchar(75), FirstName varchar(50), "
    "StreetAddress varchar(50), PostCode varchar(50), Town varchar(50), Country varchar(50), Phone varchar(50), "
    "EMail varchar(50), GroupID integer, Sex varchar(1), DateOfBirth double, Height integer, Weight integer, "
    "Created double, AdditionalInfo text);";

bool BindGroup(SqlStatement &st, int index, const CKytPerson &person)
{
    // A person without a group is stored with a NULL GroupID, not 0.
    return person.Group ? st.BindInt(index, person.Group->ID) : st.BindNull(index);
}

// The fourteen columns from LastName to AdditionalInfo, in the order both the insert and
// the update name them, from the given parameter on.
bool BindPersonFields(SqlStatement &st, int first, const CKytPerson &person)
{
    int i = first;
    // && evaluates left to right, so the increments number the parameters in order and binding
    // stops at the first failure. Starting from 2 the columns take 2 to 15; starting from 1 they
    // take 1 to 14.
    return st.BindText(i++, person.LastName) && st.BindText(i++, person.FirstName)
        && st.BindText(i++, person.StreetAddress) && st.BindText(i++, person.PostCode)
        && st.BindText(i++, person.Town) && st.BindText(i++, person.Country) && st.BindText(i++, person.Phone)
        && st.BindText(i++, person.EMail) && BindGroup(st, i++, person) && st.BindText(i++, person.Sex)
        && st.BindDouble(i++, person.DateOfBirth) && st.BindInt(i++, person.Height)
        && st.BindInt(i++, person.Weight) && st.BindText(i++, AnsiText::ToQString(person.AdditionalInfo));
}

} // namespace

CPersonKytDataCtrl::CPersonKytDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    // true makes Persons a counted table for the change counter.
    ApplyConstructorRule("Persons", kCreate, true);
}

bool CPersonKytDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CPersonKytDataCtrl::GetPersons(CKytGroup &group)
{
    SqlStatement st(Handle(), "SELECT * FROM PERSONS WHERE (GroupID = ?) ORDER BY LastName ASC");
    if (!st.IsValid() || !st.BindInt(1, group.ID))
        return false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        // Column 9, GroupID, is not read: each person is tied to the group passed in.
        CKytPerson person(&group);
        person.SetID(st.ColumnInt(0));
        person.SetLastName(st.ColumnText(1));
        person.SetFirstName(st.ColumnText(2));
        person.SetStreetAddress(st.ColumnText(3));
        person.SetPostCode(st.ColumnText(4));
        person.SetTown(st.ColumnText(5));
        person.SetCountry(st.ColumnText(6));
        person.SetPhone(st.ColumnText16(7));
        person.SetEMail(st.ColumnText(8));
        person.SetSex(st.ColumnText16(10));
        person.SetDateOfBirth(st.ColumnDouble(11));
        person.SetHeight(st.ColumnInt(12));
        person.SetWeight(st.ColumnInt(13));
        person.SetCreated(st.ColumnDouble(14));
        person.SetAdditionalInfo(st.ColumnText(15));
        group.AddPerson(person);
    }
    return st.Finished(rc);
}

bool CPersonKytDataCtrl::Insert(CKytPerson &person)
{
    return InsertWithNewId(
        "INSERT INTO Persons (ID, LastName, FirstName, StreetAddress, PostCode, Town, Country, Phone, Email, "
        "GroupID, Sex, DateOfBirth, Height, Weight, AdditionalInfo, Created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)",
        "PERSONS", [&](SqlStatement &st, int id) {
            person.SetCreated(DayNumber::Now());
            person.SetID(id);
            // Created goes to parameter 16 because the SQL names it after AdditionalInfo, which
            // the helper binds at 15.
            return st.BindInt(1, person.ID) && BindPersonFields(st, 2, person) && st.BindDouble(16, person.Created);
        });
}

bool CPersonKytDataCtrl::Update(CKytPerson &person)
{
    return RunWrite(
        "UPDATE Persons SET LastName = ?, FirstName = ?, StreetAddress = ?, PostCode = ?, Town = ?, Country = ?, "
        "Phone = ?, Email = ?, GroupID = ?, Sex = ?, DateOfBirth = ?, Height = ?, Weight = ?, AdditionalInfo = ? "
        "WHERE ID = ?",
        [&](SqlStatement &st) {
            // ID takes parameter 15, right after the fourteen data columns bound from 1.
            return BindPersonFields(st, 1, person) && st.BindInt(15, person.ID);
        });
}

bool CPersonKytDataCtrl::Delete(CKytPerson &person)
{
    return RunWrite("DELETE FROM Persons WHERE ID = ?", [&](SqlStatement &st) { return st.BindInt(1, person.ID); });
}
