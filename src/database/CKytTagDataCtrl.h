#pragma once

#include "core/TestAttachments.h"
#include "database/CaKytDataCtrl.h"

#include <string>
#include <vector>

class TQuery;

// Table Torvan551TestTags: texts at a time of a stored test.
class CKytTagDataCtrl : public CaKytDataCtrl<TestTag>
{
public:
    explicit CKytTagDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends every tag of tests created at that time, by TableName.
    bool GetTags(std::vector<TestTag> &tags, double testCreated);
    bool Exists(const TestTag &tag);
    // Appends every tag of the older program's table, its table name mapped to
    // this system's. False when the query failed; what was appended stays.
    static bool ImportFromOldTable(const std::string &table, std::vector<TestTag> &tags, TQuery &query);

    bool Insert(TestTag &tag) override;
    bool Delete(TestTag &tag) override;
    // Seconds and Info of the row with the tag's ID.
    bool Update(TestTag &tag) override;
};
