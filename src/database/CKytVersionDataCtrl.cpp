/*
 * Keeps one version string per program in SoftwareVersion. The constructor creates the table when
 * it is missing, Insert adds a row stamped now, Update rewrites Version and LastChange by program
 * name, and GetVersion reads the version back.
 */
#include "database/CKytVersionDataCtrl.h"

#include "core/DayNumber.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] = "CREATE TABLE SoftwareVersion ( Software varchar(100), Version varchar(50), Created "
                           "double, LastChange double);";

} // namespace

CKytVersionDataCtrl::CKytVersionDataCtrl(CaKytDatabase *database)
    : CKytDataCtrlBase(database)
{
    // A failed table test (-1) creates nothing.
    if (database && database->TableMissing("SoftwareVersion") == 1)
        CreateTable();
}

bool CKytVersionDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

bool CKytVersionDataCtrl::Insert(const std::string &software, const std::string &version)
{
    // A new row was created and last changed at the same moment: one clock reading for both.
    const double now = DayNumber::Now();
    return RunWrite("INSERT INTO SoftwareVersion (Software, Version, Created, LastChange) values (?, ?, ?, ?)",
                    [&](SqlStatement &st) {
                        return st.BindText8(1, software) && st.BindText8(2, version) && st.BindDouble(3, now)
                            && st.BindDouble(4, now);
                    });
}

bool CKytVersionDataCtrl::Update(const std::string &software, const std::string &version)
{
    return RunWrite("UPDATE SoftwareVersion SET Version = ?, LastChange = ? WHERE Software = ?", [&](SqlStatement &st) {
        // The clock is read while binding, so each Update stamps its own moment.
        return st.BindText8(1, version) && st.BindDouble(2, DayNumber::Now()) && st.BindText8(3, software);
    });
}

bool CKytVersionDataCtrl::GetVersion(const std::string &software, std::string &version)
{
    SqlStatement st(Handle(), "SELECT * FROM SoftwareVersion WHERE Software = ?", SqlStatement::Errors::Quiet);
    if (!st.IsValid() || !st.BindText8(1, software))
        return false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW)
        version = st.ColumnText8(1);
    return rc == SQLITE_DONE;
}
