/*
 * Serves the one shared settings record, range-checks the encryption mode and hands out copies of
 * the built-in database key.
 */
#include "core/CKytSettings.h"

#include <algorithm>

CKytSettings &CKytSettings::Instance()
{
    static CKytSettings settings;
    return settings;
}

bool CKytSettings::SetEncryption(int32_t v)
{
    // A rejected value leaves the old mode in place; the caller picks the fallback.
    if (v < 0 || v > 2)
        return false;
    Encryption = v;
    return true;
}

bool CKytSettings::GetDatabaseKey(std::unique_ptr<unsigned char[]> &key, int32_t &length) const
{
    key = std::make_unique<unsigned char[]>(kBuiltInKey.size());
    std::copy(kBuiltInKey.begin(), kBuiltInKey.end(), key.get());
    length = int32_t(kBuiltInKey.size());
    return true;
}
