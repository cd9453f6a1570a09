/*
 * Stores CKytRampProtocol records in Torvan551RampProtocols, one column per setting, using the
 * same CaKytDataCtrl helpers for creating, inserting and deleting. GetRampProtocols reads rows by
 * column position and Insert binds by parameter position, so both depend on the column order of
 * kCreate.
 */
#include "database/CKytRampProtocolDataCtrl.h"

#include "core/DayNumber.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] =
    "CREATE TABLE Torvan551RampProtocols ( ID integer primary key not null, Created double, Name varchar(50), "
    "Creator varchar(50), AdditionalInfo text, Mode integer, Warmup integer, WarmupDuration integer, "
    "WarmupWorkload integer, StepDuration integer, StepWorkload integer, Cooldown integer, CooldownDuration "
    "integer, CooldownWorkload integer, StartWorkload integer, StartWorkloadIncludesWeight integer);";

} // namespace

CKytRampProtocolDataCtrl::CKytRampProtocolDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    ApplyConstructorRule("Torvan551RampProtocols", kCreate, true);
}

bool CKytRampProtocolDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CKytRampProtocolDataCtrl::GetRampProtocols(std::vector<CKytRampProtocol> &protocols)
{
    // Columns are read by position in kCreate's order, from ID at 0 through
    // StartWorkloadIncludesWeight at 15.
    SqlStatement st(Handle(), "Select * FROM Torvan551RampProtocols ORDER BY Name ASC");
    if (!st.IsValid())
        return false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        CKytRampProtocol p;
        p.SetID(st.ColumnInt(0));
        p.SetCreated(st.ColumnDouble(1));
        p.SetName(st.ColumnText(2));
        p.SetCreator(st.ColumnText(3));
        p.SetAdditionalInfo(st.ColumnText(4));
        p.SetMode(st.ColumnInt(5));
        // Warmup, Cooldown and StartWorkloadIncludesWeight are stored in integer columns and read
        // back with ColumnBool.
        p.SetWarmup(st.ColumnBool(6));
        p.SetWarmupDuration(st.ColumnInt(7));
        p.SetWarmupWorkload(st.ColumnInt(8));
        p.SetStepDuration(st.ColumnInt(9));
        p.SetStepWorkload(st.ColumnInt(10));
        p.SetCooldown(st.ColumnBool(11));
        p.SetCooldownDuration(st.ColumnInt(12));
        p.SetCooldownWorkload(st.ColumnInt(13));
        p.SetStartWorkload(st.ColumnInt(14));
        p.SetStartWorkloadIncludesWeight(st.ColumnBool(15));
        protocols.push_back(std::move(p));
    }
    // Protocols read before a failing step stay appended to the caller's vector.
    return st.Finished(rc);
}

bool CKytRampProtocolDataCtrl::Insert(CKytRampProtocol &p)
{
    return InsertWithNewId(
        "INSERT INTO Torvan551RampProtocols (ID, Created, Name, Creator, AdditionalInfo, Mode, Warmup, "
        "WarmupDuration, WarmupWorkload, StepDuration, StepWorkload, Cooldown, CooldownDuration, CooldownWorkload, "
        "StartWorkload, StartWorkloadIncludesWeight) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        "Torvan551RampProtocols", [&](SqlStatement &st, int id) {
            // The new ID, and Created when it was 0, are written into the caller's record before
            // the row is written, so they stay changed even if the write fails.
            p.SetID(id);
            if (p.Created == 0.0)
                p.SetCreated(DayNumber::Now());
            // Parameter n binds the column read at index n - 1. Mode is read at 5 and bound at 6,
            // and StartWorkloadIncludesWeight is read at 15 and bound at 16. The first failing
            // bind ends the chain with false.
            return st.BindInt(1, p.ID) && st.BindDouble(2, p.Created) && st.BindText(3, p.Name)
                && st.BindText(4, p.Creator) && st.BindText(5, p.AdditionalInfo) && st.BindInt(6, p.Mode)
                && st.BindBool(7, p.Warmup) && st.BindInt(8, p.WarmupDuration) && st.BindInt(9, p.WarmupWorkload)
                && st.BindInt(10, p.StepDuration) && st.BindInt(11, p.StepWorkload) && st.BindBool(12, p.Cooldown)
                && st.BindInt(13, p.CooldownDuration) && st.BindInt(14, p.CooldownWorkload)
                && st.BindInt(15, p.StartWorkload) && st.BindBool(16, p.StartWorkloadIncludesWeight);
        });
}

bool CKytRampProtocolDataCtrl::Delete(CKytRampProtocol &p)
{
    // Matches by ID alone; the other fields of the record are not used.
    return RunWrite("DELETE FROM Torvan551RampProtocols WHERE ID = ?",
                    [&](SqlStatement &st) { return st.BindInt(1, p.ID); });
}
