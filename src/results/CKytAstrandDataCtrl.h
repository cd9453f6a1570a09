#pragma once

#include "core/TestRecords.h"
#include "results/CKytResultDataCtrl.h"

#include <string>

class TQuery;

// Table Torvan551AstrandTests. Its Misc column holds the record's MiscFlag.
class CKytAstrandDataCtrl : public CKytResultDataCtrl<CKytAstrand>
{
public:
    explicit CKytAstrandDataCtrl(CaKytDatabase *database);

    bool GetTests(CKytPerson *person, Cache &cache);
    // WorkloadInfo, BorgScale (whatever BorgOn says) and Data, appended.
    bool LoadBlobs(CKytAstrand &test);
    bool InsertTest(CKytAstrand &test, bool reverseData);
    // Whether the person has the test already: asked by the import before it writes one.
    bool Exists(const CKytAstrand &test, int32_t personId);

    // The person's tests of the older program's table, stored under the person
    // in the map. False, with nothing stored, when the query failed.
    static bool ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query);
    // Adds the column to an older program's table when it lacks it, with every
    // row set to the default: a number unless the default reads as 4 (or is no
    // number), then a quoted text. True when the column is there afterwards.
    static bool EnsureOldColumn(const std::string &table, const std::string &column, const std::string &type,
                                const std::string &defaultValue, TQuery &query);

private:
    // Parameters 9 onwards of the insertion.
    static bool BindOwn(SqlStatement &st, const CKytAstrand &t);
};
