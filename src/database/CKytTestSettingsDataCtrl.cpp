/*
 * Stores one CKytTestSettings row per person in Torvan551TestSettings, keyed by the ID of the
 * record's Person. Every method that needs that person returns false when it is null, except the
 * import, which returns true. Insert binds the person's ID rather than asking for a new one, and
 * GetByPerson fills a record the caller already has. AddColumnIfMissing probes for a column and
 * adds it with ALTER TABLE when the probe fails to prepare.
 */
#include "database/CKytTestSettingsDataCtrl.h"

#include "core/CKytPerson.h"
#include "database/OldTableReader.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] = "CREATE TABLE Torvan551TestSettings ( PersonID integer primary key not null, "
                           "SeatHeight integer, RPM integer, RampProtocolID integer);";

} // namespace

CKytTestSettingsDataCtrl::CKytTestSettingsDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    ApplyConstructorRule("Torvan551TestSettings", kCreate, false);
}

bool CKytTestSettingsDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CKytTestSettingsDataCtrl::GetByPerson(CKytTestSettings &settings)
{
    if (!settings.Person)
        return false;
    SqlStatement st(Handle(), "Select * FROM Torvan551TestSettings WHERE PersonID = ?");
    if (!st.IsValid() || !st.BindInt(1, settings.Person->ID))
        return false;
    bool found = false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        // Columns are read by position, with PersonID at 0. Because PersonID is the primary key,
        // the loop sees at most one row.
        settings.SetSeatHeight(st.ColumnInt(1));
        settings.SetRPM(st.ColumnInt(2));
        settings.SetRampProtocolID(st.ColumnInt(3));
        found = true;
    }
    return st.Finished(rc) && found;
}

bool CKytTestSettingsDataCtrl::Exists(const CKytTestSettings &settings)
{
    if (!settings.Person)
        return false;
    SqlStatement st(Handle(), "Select * FROM Torvan551TestSettings WHERE PersonID = ? AND RPM = ? AND SeatHeight = ?");
    // RampProtocolID is not compared.
    return st.IsValid() && st.BindInt(1, settings.Person->ID) && st.BindInt(2, settings.RPM)
        && st.BindInt(3, settings.SeatHeight) && st.Step() == SQLITE_ROW;
}

bool CKytTestSettingsDataCtrl::AddColumnIfMissing(const std::string &table, const std::string &column,
                                                  const std::string &type)
{
    {
        // The probe is only prepared, never stepped; preparing fails when the column or the table
        // is missing. The enclosing block ends the probe's life before the ALTER is prepared.
        SqlStatement probe(Handle(), "SELECT COUNT(" + column + ") FROM " + table, SqlStatement::Errors::Quiet);
        if (probe.IsValid())
            return true;
    }
    // SQLite takes no parameters for table, column or type names, so they go into the SQL text as
    // given. When the table itself is missing, this prepare fails too and false is returned.
    SqlStatement alter(Handle(), "ALTER TABLE " + table + " ADD " + column + " " + type);
    if (!alter.IsValid())
        return false;
    int rc;
    while ((rc = alter.Step()) == SQLITE_ROW) {
    }
    return alter.Finished(rc);
}

bool CKytTestSettingsDataCtrl::Insert(CKytTestSettings &settings)
{
    if (!settings.Person)
        return false;
    // No new ID is drawn: the person's ID is the key.
    return RunWrite("INSERT INTO Torvan551TestSettings (PersonID, SeatHeight, RPM, RampProtocolID) VALUES (?, ?, ?, ?)",
                    [&](SqlStatement &st) {
                        return st.BindInt(1, settings.Person->ID) && st.BindInt(2, settings.SeatHeight)
                            && st.BindInt(3, settings.RPM) && st.BindInt(4, settings.RampProtocolID);
                    });
}

bool CKytTestSettingsDataCtrl::Update(CKytTestSettings &settings)
{
    if (!settings.Person)
        return false;
    return RunWrite("UPDATE Torvan551TestSettings SET SeatHeight = ?, RPM = ?, RampProtocolID = ? WHERE PersonID = ?",
                    [&](SqlStatement &st) {
                        return st.BindInt(1, settings.SeatHeight) && st.BindInt(2, settings.RPM)
                            && st.BindInt(3, settings.RampProtocolID) && st.BindInt(4, settings.Person->ID);
                    });
}

bool CKytTestSettingsDataCtrl::Delete(CKytTestSettings &settings)
{
    if (!settings.Person)
        return false;
    return RunWrite("DELETE FROM Torvan551TestSettings WHERE PersonID = ?",
                    [&](SqlStatement &st) { return st.BindInt(1, settings.Person->ID); });
}

bool CKytTestSettingsDataCtrl::ImportFromOldTable(const std::string &table, CKytTestSettings &settings,
                                                  CKytPerson *person, TQuery &query)
{
    // A null person counts as success with nothing read and the record unchanged.
    if (!person)
        return true;
    return OldTableReader::ReadPersonRows(query, table, *person, [&] {
        // RampProtocolID is left as it was; the old table supplies only SeatHeight and Rpm.
        settings.SetPerson(person);
        settings.SetSeatHeight(OldTableReader::Integer(query, "SeatHeight"));
        settings.SetRPM(OldTableReader::Integer(query, "Rpm"));
    });
}
