#pragma once

#include "core/CKytGroup.h"
#include "database/CaKytDatabase.h"
#include "database/CGroupKytDataCtrl.h"
#include "database/CPersonKytDataCtrl.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

class CKytPerson;
class TQuery;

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
    // Counts every AttachDatabase: whoever holds group or person pointers across
    // a wait can tell that they went stale.
    uint64_t AttachmentNumber() const { return m_attachmentNumber; }

    // What the import from the older program reports while it runs: a status
    // text (UTF-8), and each person's turn as (person counter, caller's value).
    using ImportStatus = std::function<void(const std::string &text)>;
    using ImportProgress = std::function<void(int counter, int value)>;

    virtual bool DeletePersonTests(CKytPerson *person) = 0;
    // Copies the older program's tables (each named by the prefix and a fixed
    // name, read through the query) into this database for the given groups.
    virtual bool ImportOlderSoftware(const std::string &tablePrefix, std::list<CKytGroup> &groups, TQuery &query,
                                     const ImportStatus &status, const ImportProgress &progress,
                                     int progressValue) = 0;
    virtual void Init() = 0;
    virtual int CountAllTests() = 0;

protected:
    std::list<CKytGroup> m_groups;
    std::list<CKytGroup>::iterator m_groupCursor = m_groups.end();
    std::unique_ptr<CaKytDatabase> m_database;
    std::unique_ptr<CGroupKytDataCtrl> m_groupCtrl;
    std::unique_ptr<CPersonKytDataCtrl> m_personCtrl;
    uint64_t m_attachmentNumber = 0;
};
