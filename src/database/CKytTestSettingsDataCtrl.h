#pragma once

#include "core/CKytTestSettings.h"
#include "database/CaKytDataCtrl.h"

#include <string>

class CKytPerson;
class TQuery;

// Table Torvan551TestSettings: seat height, pedal rate and ramp protocol of a
// person, keyed by the person's ID. Settings without a person are refused.
class CKytTestSettingsDataCtrl : public CaKytDataCtrl<CKytTestSettings>
{
public:
    explicit CKytTestSettingsDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Fills SeatHeight, RPM and RampProtocolID from the person's row; false
    // (record untouched) when there is none.
    bool GetByPerson(CKytTestSettings &settings);
    bool Exists(const CKytTestSettings &settings);
    // Adds the column to files made before it existed; true when it is there.
    // Fills the record from the person's row of the older program's table (a
    // later row wins); without a row the record keeps no person. The person is
    // set before the values are read. False when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytTestSettings &settings, CKytPerson *person,
                                   TQuery &query);
    bool AddColumnIfMissing(const std::string &table, const std::string &column, const std::string &type);

    // A second Insert for the same person fails: Update changes stored settings.
    bool Insert(CKytTestSettings &settings) override;
    bool Delete(CKytTestSettings &settings) override;
    bool Update(CKytTestSettings &settings) override;
};
