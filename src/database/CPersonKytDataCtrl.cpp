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
    return person.Group ? st.BindInt(index, person.Group->ID) : st.BindNull(index);
}

} // namespace

CPersonKytDataCtrl::CPersonKytDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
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
            return st.BindInt(1, person.ID) && st.BindText(2, person.LastName) && st.BindText(3, person.FirstName)
                && st.BindText(4, person.StreetAddress) && st.BindText(5, person.PostCode)
                && st.BindText(6, person.Town) && st.BindText(7, person.Country) && st.BindText(8, person.Phone)
                && st.BindText(9, person.EMail) && BindGroup(st, 10, person) && st.BindText(11, person.Sex)
                && st.BindDouble(12, person.DateOfBirth) && st.BindInt(13, person.Height)
                && st.BindInt(14, person.Weight) && st.BindText(15, AnsiText::ToQString(person.AdditionalInfo))
                && st.BindDouble(16, person.Created);
        });
}

bool CPersonKytDataCtrl::Update(CKytPerson &person)
{
    return RunWrite(
        "UPDATE Persons SET LastName = ?, FirstName = ?, StreetAddress = ?, PostCode = ?, Town = ?, Country = ?, "
        "Phone = ?, Email = ?, GroupID = ?, Sex = ?, DateOfBirth = ?, Height = ?, Weight = ?, AdditionalInfo = ? "
        "WHERE ID = ?",
        [&](SqlStatement &st) {
            return st.BindText(1, person.LastName) && st.BindText(2, person.FirstName)
                && st.BindText(3, person.StreetAddress) && st.BindText(4, person.PostCode)
                && st.BindText(5, person.Town) && st.BindText(6, person.Country) && st.BindText(7, person.Phone)
                && st.BindText(8, person.EMail) && BindGroup(st, 9, person) && st.BindText(10, person.Sex)
                && st.BindDouble(11, person.DateOfBirth) && st.BindInt(12, person.Height)
                && st.BindInt(13, person.Weight) && st.BindText(14, AnsiText::ToQString(person.AdditionalInfo))
                && st.BindInt(15, person.ID);
        });
}

bool CPersonKytDataCtrl::Delete(CKytPerson &person)
{
    return RunWrite("DELETE FROM Persons WHERE ID = ?", [&](SqlStatement &st) { return st.BindInt(1, person.ID); });
}
