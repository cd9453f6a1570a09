#pragma once

#include "core/CKytGroup.h"
#include "core/CKytPerson.h"
#include "database/CaKytDataCtrl.h"

// Table Persons. Read by the system; written only by other programs and tests.
class CPersonKytDataCtrl : public CaKytDataCtrl<CKytPerson>
{
public:
    explicit CPersonKytDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends the group's persons to it, by LastName in SQLite's byte order.
    bool GetPersons(CKytGroup &group);

    // Gives the person its new ID and the current time as Created.
    bool Insert(CKytPerson &person) override;
    bool Delete(CKytPerson &person) override;
    // Created is not written.
    bool Update(CKytPerson &person) override;
};
