/*
 * Copies, moves and walks a group's person list. Copies duplicate the persons and point the cursor
 * at the new list's end. Moves splice the nodes across, so pointers from AddPerson stay valid and
 * a cursor in mid-walk carries over. FirstPerson and NextPerson share that one cursor.
 */
#include "core/CKytGroup.h"

#include <utility>

CKytGroup::CKytGroup()
    : m_cursor(m_persons.end())
{
}

CKytGroup::CKytGroup(const CKytGroup &other)
    : m_persons(other.m_persons)
    , m_cursor(m_persons.end())
{
    CopyFieldsFrom(other);
}

CKytGroup &CKytGroup::operator=(const CKytGroup &other)
{
    if (this != &other) {
        CopyFieldsFrom(other);
        m_persons = other.m_persons;
        m_cursor = m_persons.end();
    }
    return *this;
}

// Starts with a cursor into its own empty list, then takes the other group's state through move
// assignment.
CKytGroup::CKytGroup(CKytGroup &&other) noexcept
    : m_cursor(m_persons.end())
{
    *this = std::move(other);
}

CKytGroup &CKytGroup::operator=(CKytGroup &&other) noexcept
{
    if (this != &other) {
        CopyFieldsFrom(other);
        // The end iterator belongs to the list object, not to a node: it cannot move along.
        const bool atEnd = other.m_cursor == other.m_persons.end();
        auto cursor = other.m_cursor;
        // The persons this group held are destroyed here, and pointers to them no longer hold.
        m_persons.clear();
        // splice relinks the nodes without copying them, so the saved cursor now points into this
        // list.
        m_persons.splice(m_persons.end(), other.m_persons);
        m_cursor = atEnd ? m_persons.end() : cursor;
        other.m_cursor = other.m_persons.end();
    }
    return *this;
}

void CKytGroup::CopyFieldsFrom(const CKytGroup &other)
{
    ID = other.ID;
    Name = other.Name;
    ContactLastName = other.ContactLastName;
    ContactFirstName = other.ContactFirstName;
    ContactPhone = other.ContactPhone;
    ContactEmail = other.ContactEmail;
    AdditionalInfo = other.AdditionalInfo;
    Created = other.Created;
}

CKytPerson *CKytGroup::AddPerson(const CKytPerson &person)
{
    // A walk that had reached the end stays ended: end() is not moved by push_back.
    m_persons.push_back(person);
    return &m_persons.back();
}

CKytPerson *CKytGroup::FirstPerson()
{
    if (m_persons.empty())
        return nullptr;
    // Leaves the cursor on the second person for NextPerson; with one person it is end(), and
    // NextPerson returns null.
    m_cursor = std::next(m_persons.begin());
    return &m_persons.front();
}

CKytPerson *CKytGroup::NextPerson()
{
    if (m_cursor == m_persons.end())
        return nullptr;
    CKytPerson *person = &*m_cursor;
    ++m_cursor;
    return person;
}
