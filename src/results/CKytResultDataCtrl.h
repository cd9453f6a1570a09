#pragma once

#include "core/CKytPerson.h"
#include "core/DayNumber.h"
#include "database/CaKytDataCtrl.h"
#include "results/ResultBlobs.h"
#include "results/TestCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The statements of one result table.
struct ResultTableSql
{
    const char *Table;
    const char *Create;
    const char *List;
    const char *Insert;
    const char *Count;
    const char *Delete;
};

// What the seven result-table controllers share: table creation, the listing of
// a person's tests with the columns every table has, insertion with a new ID,
// count and deletion. A kind adds its own columns through the callbacks.
//
// Columns 0 to 7 of every listing and parameters 1 to 8 of every insertion are
// ID, PersonID, Created, Name, Supervisor, AdditionalInfo, PersonWeight and
// MaxHeartRate.
template <typename T>
class CKytResultDataCtrl : public CaKytDataCtrl<T>
{
public:
    using Cache = TestCache<T>;

    CKytResultDataCtrl(CaKytDatabase *database, const ResultTableSql &sql)
        : CaKytDataCtrl<T>(database), m_sql(sql)
    {
        this->ApplyConstructorRule(m_sql.Table, m_sql.Create, true);
    }

    const char *TableName() const { return m_sql.Table; }

    // No message when the table cannot be made.
    bool CreateTable() { return this->ExecCreate(m_sql.Create); }

    // The number of rows; 0 when the table cannot be counted.
    int Count()
    {
        SqlStatement st(this->Handle(), m_sql.Count);
        if (!st.IsValid())
            return 0;
        int count = 0;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW)
            count = st.ColumnInt(0);
        return st.Finished(rc) ? count : 0;
    }

    // By ID; the test's tags and signals are the data manager's business.
    bool Delete(T &test) override
    {
        return this->RunWrite(m_sql.Delete, [&](SqlStatement &st) { return st.BindInt(1, test.GetID()); });
    }

    // Tests are written only through the kinds' InsertTest.
    bool Insert(T &) override { return true; }
    bool Update(T &) override { return true; }

protected:
    // Whether the person has the test already: how the import knows a test it
    // wrote before. A dated test is known by its creation time, supervisor and
    // additional information. An undated one (creation time 0) gets its time
    // only when it is written, so it is known by everything else it would be
    // written with: bindOwn(statement, test) binds the kind's columns as the
    // insertion does, and the samples are taken newest first, as a record
    // holds them.
    template <typename BindOwn>
    bool ExistsLike(const T &test, int32_t personId, BindOwn &&bindOwn)
    {
        if (test.GetCreated() != 0.0) {
            SqlStatement st(this->Handle(), std::string("Select * FROM ") + m_sql.Table
                                                + " WHERE PersonID = ? AND Created = ? AND Supervisor = ? AND "
                                                  "AdditionalInfo = ?");
            return st.IsValid() && st.BindInt(1, personId) && st.BindDouble(2, test.GetCreated())
                && st.BindText(3, test.GetSupervisor()) && st.BindText(4, test.GetAdditionalInfo())
                && st.Step() == SQLITE_ROW;
        }
        T written = test;
        std::reverse(written.GetData().begin(), written.GetData().end());
        SqlStatement st(this->Handle(), SameRowSql());
        return st.IsValid() && BindDescription(st, written, personId) && bindOwn(st, written)
            && st.Step() == SQLITE_ROW;
    }

    // Reads the person's rows; readOwn(statement, test) sets the kind's columns.
    // Rows found replace the person's cache entry; none leave the cache alone.
    // A failed read changes nothing and is false.
    template <typename ReadOwn>
    bool ListTests(CKytPerson *person, Cache &cache, ReadOwn &&readOwn)
    {
        if (!person)
            return false;
        SqlStatement st(this->Handle(), m_sql.List);
        if (!st.IsValid() || !st.BindInt(1, person->ID))
            return false;
        std::vector<T> tests;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            T test(person);
            test.SetID(st.ColumnInt(0));
            test.SetCreated(st.ColumnDouble(2));
            test.SetName(st.ColumnText(3));
            test.SetSupervisor(st.ColumnText(4));
            test.SetAdditionalInfo(st.ColumnText(5));
            test.SetPersonWeight(st.ColumnDouble(6));
            test.SetMaxHeartRate(st.ColumnInt(7));
            readOwn(st, test);
            tests.push_back(std::move(test));
        }
        if (!st.Finished(rc))
            return false;
        if (!tests.empty())
            cache[person] = std::move(tests);
        return true;
    }

    // Runs the kind's blob query for the test's row; readRow(statement) appends
    // to the record. No row leaves the record as it was.
    template <typename ReadRow>
    bool LoadTestBlobs(const char *sql, const T &test, ReadRow &&readRow)
    {
        SqlStatement st(this->Handle(), sql);
        if (!st.IsValid() || !st.BindInt(1, test.GetID()))
            return false;
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW)
            readRow(st);
        return st.Finished(rc);
    }

    // Stores a finished test under the table's next ID. With reverseData the
    // record's samples are reversed first, whatever follows, so a caller's test
    // always ends newest first (and a retry must not ask again). On success the
    // record holds its new ID and, when it had none, its creation time; on
    // failure both are as before and nothing is stored. A test without a person
    // cannot be stored. bindOwn(statement, test) binds parameters 9 onwards.
    template <typename BindOwn>
    bool InsertTestRow(T &test, bool reverseData, BindOwn &&bindOwn)
    {
        if (reverseData)
            std::reverse(test.GetData().begin(), test.GetData().end());
        const CKytPerson *person = test.GetPerson();
        if (!person)
            return false;
        const int32_t oldId = test.GetID();
        const double oldCreated = test.GetCreated();
        const bool stored = this->InsertWithNewId(m_sql.Insert, m_sql.Table, [&](SqlStatement &st, int id) {
            test.SetID(id);
            if (test.GetCreated() == 0.0)
                test.SetCreated(DayNumber::Now());
            return st.BindInt(1, test.GetID()) && st.BindDouble(3, test.GetCreated()) && st.BindText(4, test.GetName())
                && BindDescription(st, test, person->ID) && bindOwn(st, test);
        });
        if (!stored) {
            test.SetID(oldId);
            test.SetCreated(oldCreated);
        }
        return stored;
    }

    static bool BindSamples(SqlStatement &st, int index, const T &test)
    {
        return st.BindBlob(index, ResultBlobs::EncodeSamples(test.GetData()));
    }
    static bool BindInts(SqlStatement &st, int index, const std::vector<int32_t> &values)
    {
        return st.BindBlob(index, ResultBlobs::EncodeInts(values));
    }

private:
    // Parameters 2 and 5 to 8 of the insertion: all of the shared columns but
    // the ID, the creation time and the name made of it.
    static bool BindDescription(SqlStatement &st, const T &test, int32_t personId)
    {
        return st.BindInt(2, personId) && st.BindText(5, test.GetSupervisor())
            && st.BindText(6, test.GetAdditionalInfo()) && st.BindDouble(7, test.GetPersonWeight())
            && st.BindInt(8, test.GetMaxHeartRate());
    }

    // A row whose columns hold what the insertion's parameters would write, ID,
    // creation time and name aside; NULL (an empty series) matches NULL. The
    // columns are those of the insertion, each with its parameter's number.
    std::string SameRowSql() const
    {
        const std::string insert = m_sql.Insert;
        const size_t open = insert.find('(');
        const std::string list = insert.substr(open + 1, insert.find(')', open) - open - 1);
        std::string where;
        size_t start = 0;
        for (int index = 1; start <= list.size(); ++index) {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            const size_t first = list.find_first_not_of(' ', start);
            const std::string column = list.substr(first, end - first);
            if (index != 1 && index != 3 && index != 4)
                where += std::string(where.empty() ? "" : " AND ") + column + " IS ?" + std::to_string(index);
            start = end + 1;
        }
        return std::string("SELECT ID FROM ") + m_sql.Table + " WHERE " + where + " LIMIT 1";
    }

    ResultTableSql m_sql;
};
