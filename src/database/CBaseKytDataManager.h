#pragma once

#include "core/CKytGroup.h"
#include "database/CaKytDatabase.h"
#include "database/CGroupKytDataCtrl.h"
#include "database/CPersonKytDataCtrl.h"

#include <list>
#include <memory>

class CKytPerson;

// The base of the data manager: the database, the group and person tables and
// the loaded groups with their persons. Pointers to groups and persons stay
// valid until the next AttachDatabase.
class CBaseKytDataManager
{
public:
    CBaseKytDataManager() = default;
    virtual ~CBaseKytDataManager();

    CBaseKytDataManager(const CBaseKytDataManager &) = delete;
    CBaseKytDataManager &operator=(const CBaseKytDataManager &) = delete;

    // Takes the database as its own (the previous one is deleted and so
    // closed), loads groups and persons and then runs Init.
    void AttachDatabase(std::unique_ptr<CaKytDatabase> database);
    CaKytDatabase *GetDatabase() const { return m_database.get(); }

    bool LoadGroupsAndPersons();
    // One shared cursor: a walk started inside another walk moves it too.
    CKytGroup *FirstGroup();
    CKytGroup *NextGroup();
    const std::list<CKytGroup> &Groups() const { return m_groups; }

    // The import from the older program is declared with its query interface
    // by the data manager itself.
    virtual bool DeletePersonTests(CKytPerson *person) = 0;
    virtual void Init() = 0;
    virtual int CountAllTests() = 0;

protected:
    std::list<CKytGroup> m_groups;
    std::list<CKytGroup>::iterator m_groupCursor = m_groups.end();
    std::unique_ptr<CaKytDatabase> m_database;
    std::unique_ptr<CGroupKytDataCtrl> m_groupCtrl;
    std::unique_ptr<CPersonKytDataCtrl> m_personCtrl;
};
