#pragma once

#include "database/CaKytDataCtrl.h"

#include <string>

// Table SoftwareVersion: one row per program that uses the file.
class CKytVersionDataCtrl : public CKytDataCtrlBase
{
public:
    explicit CKytVersionDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Created and LastChange are now.
    bool Insert(const std::string &software, const std::string &version);
    // Version and LastChange of every row of that program.
    bool Update(const std::string &software, const std::string &version);
    // The last matching row's Version; true also when none matched (version
    // untouched); quiet false when the query cannot run.
    bool GetVersion(const std::string &software, std::string &version);
};
