/*
 * Stores Astrand tests in their own result table. The shared base lists, inserts, counts and
 * deletes rows through the statements in kSql, and this file adds the kind's own columns through
 * callbacks. GetTests fills the scalar fields, and the three blobs are fetched later by ID through
 * LoadBlobs. InsertTest and Exists both bind through BindOwn, so the duplicate check compares the
 * same columns an insertion writes. Two static helpers work on an older program's table: one reads
 * a person's tests from it, and the other adds a column it lacks.
 */
#include "results/CKytAstrandDataCtrl.h"

#include "results/OldTestImport.h"

#include <string>

namespace {

// The fields are, in order, Table, Create, List, Insert, Count and Delete. The List select order
// fixes the column numbers GetTests reads (8 to 11). The base also parses the Insert column list
// to build the duplicate check, so a new column must go into both statements, with the callbacks
// renumbered to match.
const ResultTableSql kSql = {
    "Torvan551AstrandTests",
    "CREATE TABLE Torvan551AstrandTests ( ID integer primary key not null, PersonID integer, Created double, Name "
    "varchar(50), Supervisor varchar(50), AdditionalInfo text, PersonWeight double, MaxHeartRate integer, Workload "
    "integer, AcceptedHr integer, Misc integer, BorgOn boolean, WorkloadInfo blob, BorgScale blob, Data blob );",
    "Select ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, MaxHeartRate, Workload, "
    "AcceptedHr, Misc, BorgOn FROM Torvan551AstrandTests WHERE PersonID = ? ORDER BY Name ASC",
    "INSERT INTO Torvan551AstrandTests (ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight, "
    "MaxHeartRate, Workload, AcceptedHr, Misc, BorgOn, WorkloadInfo, BorgScale, Data) VALUES (?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?)",
    "SELECT COUNT(*) as 'Amount' FROM Torvan551AstrandTests",
    "DELETE FROM Torvan551AstrandTests WHERE ID = ?",
};

} // namespace

CKytAstrandDataCtrl::CKytAstrandDataCtrl(CaKytDatabase *database)
    : CKytResultDataCtrl(database, kSql)
{
}

bool CKytAstrandDataCtrl::GetTests(CKytPerson *person, Cache &cache)
{
    return ListTests(person, cache, [](const SqlStatement &st, CKytAstrand &test) {
        test.SetWorkload(st.ColumnInt(8));
        test.SetAcceptedHr(st.ColumnInt(9));
        test.SetMiscFlag(st.ColumnInt(10));
        test.SetBorgOn(st.ColumnBool(11));
    });
}

bool CKytAstrandDataCtrl::LoadBlobs(CKytAstrand &test)
{
    // Appends to the record's vectors without clearing them, so a second call on the same record
    // adds the rows again.
    return LoadTestBlobs("Select WorkloadInfo, BorgScale, Data FROM Torvan551AstrandTests WHERE ID = ?", test,
                         [&](const SqlStatement &st) {
                             ResultBlobs::AppendInts(st.ColumnBlob(0), test.GetWorkloadInfo());
                             ResultBlobs::AppendInts(st.ColumnBlob(1), test.GetBorgScale());
                             ResultBlobs::AppendSamples(st.ColumnBlob(2), test.GetData());
                         });
}

bool CKytAstrandDataCtrl::InsertTest(CKytAstrand &test, bool reverseData)
{
    return InsertTestRow(test, reverseData, BindOwn);
}

bool CKytAstrandDataCtrl::Exists(const CKytAstrand &test, int32_t personId)
{
    return ExistsLike(test, personId, BindOwn);
}

bool CKytAstrandDataCtrl::BindOwn(SqlStatement &st, const CKytAstrand &t)
{
    // Parameters 9 to 15 follow the Insert list from Workload to Data. The chain stops at the
    // first bind that fails, and that false aborts the insertion or the duplicate check.
    return st.BindInt(9, t.GetWorkload()) && st.BindInt(10, t.GetAcceptedHr()) && st.BindInt(11, t.GetMiscFlag())
        && st.BindBool(12, t.GetBorgOn()) && BindInts(st, 13, t.GetWorkloadInfo())
        && BindInts(st, 14, t.GetBorgScale()) && BindSamples(st, 15, t);
}

bool CKytAstrandDataCtrl::ImportFromOldTable(const std::string &table, CKytPerson *person, Cache &map, TQuery &query)
{
    // The older table names its columns differently: AcceptedHr comes from "Rate" and Workload
    // from "WorkLoad".
    return OldTestImport::ReadPersonTests(table, person, map, query, OldTestImport::BlobRules{true, true},
                                          [](TQuery &q, CKytAstrand &t) {
                                                t.SetWorkload(OldTableReader::Integer(q, "WorkLoad"));
                                                t.SetAcceptedHr(OldTableReader::Integer(q, "Rate"));
                                                t.SetMiscFlag(OldTableReader::Integer(q, "Misc"));
                                            });
}

namespace {

// The default as the older engine's integer reading with 4 for no number took it.
bool IsPlainNumber(const std::string &text, long long &value)
{
    // At most 18 characters, so even 18 digits stay below the long long limit and std::stoll
    // cannot overflow. A lone "-" or "+" is rejected.
    if (text.empty() || text.size() > 18)
        return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            return false;
    }
    value = std::stoll(text);
    return true;
}

// Closes before SetSql, and closes and unprepares afterwards, so each call starts from and leaves
// a closed query. Any EDatabaseError thrown on the way reaches the caller's catch.
void Run(TQuery &query, const std::string &sql)
{
    query.Close();
    query.SetSql(sql);
    query.Prepare();
    query.ExecSQL();
    query.Close();
    query.UnPrepare();
}

} // namespace

bool CKytAstrandDataCtrl::EnsureOldColumn(const std::string &table, const std::string &column,
                                          const std::string &type, const std::string &defaultValue, TQuery &query)
{
    const std::string quotedTable = QuoteIdentifier(table);
    const std::string quotedColumn = QuoteIdentifier(column);
    try {
        query.Close();
        // Counting the column succeeds only when it exists. A failure whose message is exactly the
        // invalid-field message for this column means it is missing. Any other error returns false
        // and leaves the table unaltered.
        query.SetSql("SELECT COUNT(" + quotedColumn + ") FROM " + quotedTable);
        query.Open();
        query.RecordCount();
        query.Close();
        return true;
    } catch (const EDatabaseError &e) {
        if (e.what() != TQuery::InvalidFieldName(column))
            return false;
    }
    try {
        Run(query, "ALTER TABLE " + quotedTable + " ADD " + quotedColumn + " " + type);
        long long number = 0;
        // For example, the default "42" writes =42 unquoted, while "4" or "abc" take the quoted
        // branch and give '4' or 'abc'. "O'Brien" becomes 'O''Brien', because each quote is
        // doubled.
        if (IsPlainNumber(defaultValue, number) && number != 4) {
            Run(query, "UPDATE " + quotedTable + " SET " + quotedColumn + "=" + std::to_string(number));
        } else {
            std::string quoted = "'";
            for (const char c : defaultValue) {
                if (c == '\'')
                    quoted += '\'';
                quoted += c;
            }
            Run(query, "UPDATE " + quotedTable + " SET " + quotedColumn + "=" + quoted + "'");
        }
        return true;
    } catch (const EDatabaseError &) {
        return false;
    }
}
