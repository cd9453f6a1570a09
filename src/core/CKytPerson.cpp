/*
 * Builds persons and stores the additional info as UTF-8 bytes.
 */
#include "core/CKytPerson.h"

#include "core/AnsiText.h"

CKytPerson::CKytPerson(CKytGroup *group)
    : Group(group)
{
}

CKytPerson::CKytPerson(const CKytPerson *other)
{
    // A null source leaves every default in place.
    if (other)
        *this = *other;
}

CKytPerson::~CKytPerson()
{
    Group = nullptr;
}

bool CKytPerson::SetAdditionalInfo(const QString &v)
{
    AdditionalInfo = AnsiText::FromQString(v);
    return true;
}
