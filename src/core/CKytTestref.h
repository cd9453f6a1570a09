#pragma once

#include <cstdint>
#include <string>

// One row of TestReferences: which program owns which test table.
class CKytTestref
{
public:
    bool SetID(int32_t v) { ID = v; return true; }
    bool SetSoftware(const std::string &v) { Software = v; return true; }
    bool SetTableName(const std::string &v) { TableName = v; return true; }
    bool SetCreated(double v) { Created = v; return true; }

    int32_t ID = 0;
    std::string Software;   // 8-bit text
    std::string TableName;  // 8-bit text
    double Created = 0.0;
};
