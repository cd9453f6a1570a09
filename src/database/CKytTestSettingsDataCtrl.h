#pragma once

#include "core/CKytTestSettings.h"
#include "database/CaKytDataCtrl.h"

#include <string>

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
    bool AddColumnIfMissing(const std::string &table, const std::string &column, const std::string &type);

    // A second Insert for the same person fails: Update changes stored settings.
    bool Insert(CKytTestSettings &settings) override;
    bool Delete(CKytTestSettings &settings) override;
    bool Update(CKytTestSettings &settings) override;
};
