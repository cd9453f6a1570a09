#pragma once

#include "core/CKytPerson.h"

#include <QString>

#include <cstdint>
#include <list>

// One row of Groups with its persons. The persons live in a list so that the
// pointers handed out stay valid while more are added (the data manager keys
// its caches by person address).
class CKytGroup
{
public:
    CKytGroup();
    // The copy holds its own copies of the persons; its cursor is at its own end.
    CKytGroup(const CKytGroup &other);
    CKytGroup &operator=(const CKytGroup &other);
    // Moving keeps the persons where they are, so pointers into them stay valid.
    CKytGroup(CKytGroup &&other) noexcept;
    CKytGroup &operator=(CKytGroup &&other) noexcept;
    ~CKytGroup() = default;

    bool SetID(int32_t id) { ID = id; return true; }
    bool SetName(const QString &v) { Name = v; return true; }
    bool SetContactLastName(const QString &v) { ContactLastName = v; return true; }
    bool SetContactFirstName(const QString &v) { ContactFirstName = v; return true; }
    bool SetContactPhone(const QString &v) { ContactPhone = v; return true; }
    bool SetContactEmail(const QString &v) { ContactEmail = v; return true; }
    bool SetAdditionalInfo(const QString &v) { AdditionalInfo = v; return true; }
    bool SetCreated(double v) { Created = v; return true; }

    CKytPerson *AddPerson(const CKytPerson &person);
    // One cursor per group: an inner walk over the same group ends the outer one.
    CKytPerson *FirstPerson();
    CKytPerson *NextPerson();

    const std::list<CKytPerson> &Persons() const { return m_persons; }

    int32_t ID = 0;
    QString Name;
    QString ContactLastName;
    QString ContactFirstName;
    QString ContactPhone;
    QString ContactEmail;
    QString AdditionalInfo;
    double Created = 0.0;

private:
    void CopyFieldsFrom(const CKytGroup &other);

    std::list<CKytPerson> m_persons;
    std::list<CKytPerson>::iterator m_cursor;
};
