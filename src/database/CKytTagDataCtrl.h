#pragma once

#include "core/TestAttachments.h"
#include "database/CaKytDataCtrl.h"

#include <vector>

// Table Torvan551TestTags: texts at a time of a stored test.
class CKytTagDataCtrl : public CaKytDataCtrl<TestTag>
{
public:
    explicit CKytTagDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends every tag of tests created at that time, by TableName.
    bool GetTags(std::vector<TestTag> &tags, double testCreated);
    bool Exists(const TestTag &tag);

    bool Insert(TestTag &tag) override;
    bool Delete(TestTag &tag) override;
    // Seconds and Info of the row with the tag's ID.
    bool Update(TestTag &tag) override;
};
