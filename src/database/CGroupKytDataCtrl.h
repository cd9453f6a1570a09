#pragma once

#include "core/CKytGroup.h"
#include "database/CaKytDataCtrl.h"

#include <list>

// Table Groups. Read by the system; written only by other programs and tests.
class CGroupKytDataCtrl : public CaKytDataCtrl<CKytGroup>
{
public:
    explicit CGroupKytDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends every group, by Name in SQLite's byte order.
    bool GetGroups(std::list<CKytGroup> &groups);

    // Gives the group its new ID and the current time as Created.
    bool Insert(CKytGroup &group) override;
    bool Delete(CKytGroup &group) override;
    bool Update(CKytGroup &group) override;
};
