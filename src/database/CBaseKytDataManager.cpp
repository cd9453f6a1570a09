/*
 * Owns the attached database and the group and person controllers built on it, and keeps the
 * groups with their persons loaded in a list that is walked through one shared cursor.
 */
#include "database/CBaseKytDataManager.h"

CBaseKytDataManager::~CBaseKytDataManager()
{
    m_groupCtrl.reset();
    m_personCtrl.reset();
    m_database.reset();
    m_groups.clear();
}

void CBaseKytDataManager::AttachDatabase(std::unique_ptr<CaKytDatabase> database)
{
    ++m_attachmentNumber;
    // The controllers hold the old database's raw pointer, so they are dropped before the move
    // deletes that database.
    m_groupCtrl.reset();
    m_personCtrl.reset();
    m_database = std::move(database);
    m_groups.clear();
    // Iterators into the cleared list are invalid, so the cursor is reset.
    m_groupCursor = m_groups.end();
    m_groupCtrl = std::make_unique<CGroupKytDataCtrl>(m_database.get());
    m_personCtrl = std::make_unique<CPersonKytDataCtrl>(m_database.get());
    LoadGroupsAndPersons();
    Init();
}

bool CBaseKytDataManager::LoadGroupsAndPersons()
{
    if (!m_groupCtrl || !m_personCtrl)
        return true;
    m_groupCtrl->GetGroups(m_groups);
    for (CKytGroup &group : m_groups)
        m_personCtrl->GetPersons(group);
    m_groupCursor = m_groups.end();
    return true;
}

CKytGroup *CBaseKytDataManager::FirstGroup()
{
    if (m_groups.empty())
        return nullptr;
    // Leaves the cursor on the second group, where NextGroup carries on; with one group NextGroup
    // then returns null.
    m_groupCursor = m_groups.begin();
    CKytGroup *first = &*m_groupCursor;
    ++m_groupCursor;
    return first;
}

CKytGroup *CBaseKytDataManager::NextGroup()
{
    if (m_groupCursor == m_groups.end())
        return nullptr;
    CKytGroup *group = &*m_groupCursor;
    ++m_groupCursor;
    return group;
}
