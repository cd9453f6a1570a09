#pragma once

#include "database/CaKytDatabase.h"

#include <array>

struct sqlite3;

// Table Torvan551HrFactor: the Astrand correction factor by maximal heart rate.
// The 81 default rows are written in the run that creates the table, together
// with it; an existing table is never completed or corrected.
class CKytHrFactorDataCtrl
{
public:
    struct DefaultRow
    {
        int MaxHR;
        int Age;
        double Factor;
    };
    static const std::array<DefaultRow, 81> &Defaults();

    explicit CKytHrFactorDataCtrl(CaKytDatabase *database);

    // Creates and fills the table in one transaction: all rows or no table.
    bool CreateTable();
    bool Insert(int maxHr, int age, double factor);
    // true once the query ran: age -1 and factor -1.0 when no row matched,
    // otherwise the last matching row. false (outputs untouched) when it could not run.
    bool GetFactor(int &maxHr, int &age, double &factor);
    bool FillDefaults();

private:
    sqlite3 *Handle() const;

    CaKytDatabase *m_database;
};
