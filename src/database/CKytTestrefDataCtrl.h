#pragma once

#include "core/CKytTestref.h"
#include "database/CaKytDataCtrl.h"

#include <vector>

class CKytPerson;

// Table TestReferences: which program owns which test table.
class CKytTestrefDataCtrl : public CKytDataCtrlBase
{
public:
    explicit CKytTestrefDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // New ID; Created set to now when it is 0.
    bool Insert(CKytTestref &reference);
    bool Delete(CKytTestref &reference);
    // Appends every row in SQLite's order; quiet when it cannot run.
    bool GetAll(std::vector<CKytTestref> &references);
    // Whether the referenced table holds a row of the person; false when that
    // table cannot be read (gone, or without a PersonID column).
    bool PersonHasRows(const CKytTestref &reference, const CKytPerson &person);
    // Drops references whose table is missing, deleting their rows.
    void PruneMissingTables(std::vector<CKytTestref> &references);
};
