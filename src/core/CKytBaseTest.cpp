/*
 * Converts the old id between QString and its stored UTF-8 bytes.
 */
#include "core/CKytBaseTest.h"

#include "core/AnsiText.h"

void CKytBaseTest::SetOldId(const QString &v)
{
    m_oldId = AnsiText::FromQString(v);
}

QString CKytBaseTest::GetOldId() const
{
    return AnsiText::ToQString(m_oldId);
}
