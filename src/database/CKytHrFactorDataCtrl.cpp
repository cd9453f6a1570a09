/*
 * Keeps the Torvan551HrFactor table of one CaKytDatabase. The constructor creates the table when
 * it is missing, and CreateTable writes the table and every default row inside one
 * WriteTransaction. GetFactor looks a row up by MaxHR. The default rows are built once into a
 * static array, so CreateTable and FillDefaults insert the same rows in the same order.
 */
#include "database/CKytHrFactorDataCtrl.h"

#include "database/SqlStatement.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] = "CREATE TABLE Torvan551HrFactor ( MaxHR integer, Age integer, Factor double);";

constexpr double kFactors[81] = {
    0.58, 0.59, 0.59, 0.60, 0.60, 0.61, 0.61, 0.62, 0.62, // 141..149
    0.63, 0.63, 0.64, 0.64, 0.65, 0.65, 0.66, 0.66, 0.67, // 150..158
    0.67, 0.68, 0.68, 0.69, 0.69, 0.70, 0.71, 0.71, 0.72, // 159..167
    0.73, 0.74, 0.75, 0.76, 0.77, 0.78, 0.79, 0.79, 0.80, // 168..176
    0.81, 0.82, 0.83, 0.84, 0.85, 0.85, 0.86, 0.87, 0.88, // 177..185
    0.89, 0.90, 0.91, 0.92, 0.93, 0.94, 0.94, 0.95, 0.96, // 186..194
    1.00, 1.00, 1.01, 1.02, 1.02, 1.03, 1.03, 1.04, 1.04, // 195..203
    1.05, 1.05, 1.06, 1.06, 1.07, 1.07, 1.08, 1.08, 1.09, // 204..212
    1.09, 1.10, 1.10, 1.11, 1.11, 1.12, 1.12, 1.13, 1.13, // 213..221
};

std::array<CKytHrFactorDataCtrl::DefaultRow, 81> BuildDefaults()
{
    std::array<CKytHrFactorDataCtrl::DefaultRow, 81> rows{};
    for (int i = 0; i < 81; ++i) {
        const int hr = 141 + i;
        // Entry i belongs to MaxHR 141 + i. Age is 220 - MaxHR up to MaxHR 205 and 1 above it. So
        // MaxHR 141 gives Age 79 and factor 0.58, MaxHR 205 gives Age 15, and MaxHR 206 gives Age
        // 1.
        rows[size_t(i)] = {hr, hr <= 205 ? 220 - hr : 1, kFactors[i]};
    }
    return rows;
}

} // namespace

const std::array<CKytHrFactorDataCtrl::DefaultRow, 81> &CKytHrFactorDataCtrl::Defaults()
{
    static const auto rows = BuildDefaults();
    return rows;
}

CKytHrFactorDataCtrl::CKytHrFactorDataCtrl(CaKytDatabase *database)
    : m_database(database)
{
    if (m_database && m_database->TableMissing("Torvan551HrFactor") == 1)
        CreateTable();
}

sqlite3 *CKytHrFactorDataCtrl::Handle() const
{
    return m_database ? m_database->GetHandle() : nullptr;
}

bool CKytHrFactorDataCtrl::CreateTable()
{
    sqlite3 *db = Handle();
    if (!db)
        return false;
    // Table and rows commit together: a crash or a failed row leaves no table,
    // and the next start tries again, instead of a half-filled table for ever.
    WriteTransaction transaction(db);
    if (!transaction.IsOpen())
        return false;
    // The constructor's check ran before the transaction began, so it is made again here, where
    // the table and its rows are then written as one unit.
    if (m_database->TableMissing("Torvan551HrFactor") != 1)
        return false; // another program made it meanwhile
    char *err = nullptr;
    const int rc = sqlite3_exec(db, kCreate, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        return false;
    for (const DefaultRow &row : Defaults()) {
        if (!Insert(row.MaxHR, row.Age, row.Factor))
            return false; // one message is enough: the whole table goes
    }
    return transaction.Commit();
}

bool CKytHrFactorDataCtrl::Insert(int maxHr, int age, double factor)
{
    SqlStatement st(Handle(), "INSERT INTO Torvan551HrFactor (MaxHR, Age, Factor) values (?, ?, ?)");
    return st.IsValid() && st.BindInt(1, maxHr) && st.BindInt(2, age) && st.BindDouble(3, factor) && st.Run();
}

bool CKytHrFactorDataCtrl::GetFactor(int &maxHr, int &age, double &factor)
{
    SqlStatement st(Handle(), "SELECT * FROM Torvan551HrFactor WHERE MaxHR = ?", SqlStatement::Errors::Quiet);
    if (!st.IsValid() || !st.BindInt(1, maxHr))
        return false;
    age = -1;
    factor = -1.0;
    // Each matching row overwrites all three outputs, so with duplicate MaxHR rows the last one
    // stepped is returned. A step error ends the loop just as the end of rows does, and true is
    // still returned.
    while (st.Step() == SQLITE_ROW) {
        maxHr = st.ColumnInt(0);
        age = st.ColumnInt(1);
        factor = st.ColumnDouble(2);
    }
    return true;
}

bool CKytHrFactorDataCtrl::FillDefaults()
{
    bool all = true;
    // Insert is evaluated before "&& all", so every row is tried even after one has failed.
    // Nothing checks for existing rows and no transaction is used, so on a filled table each MaxHR
    // gains a second row.
    for (const DefaultRow &row : Defaults())
        all = Insert(row.MaxHR, row.Age, row.Factor) && all;
    return all;
}
