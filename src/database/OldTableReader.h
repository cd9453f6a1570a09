#pragma once

#include "database/TQuery.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>

class CKytPerson;

// The steps every reader of an older table shares. Table names come from the
// caller (a prefix and a fixed name) and are quoted as identifiers, never
// pasted into the SQL as they stand.
namespace OldTableReader {

// Close, then "SELECT * FROM <table>", Prepare, Open.
void OpenAll(TQuery &query, const std::string &table);
// The same, only the rows whose "Id" is the person's OldId (given as text).
void OpenPersonRows(TQuery &query, const std::string &table, const CKytPerson &person);
// Close and UnPrepare after the last row.
void Finish(TQuery &query);

// Opens the query with open(query), runs readRow() on each row, then finishes.
// False on EDatabaseError, from opening as from reading; other exceptions pass to the
// caller. An empty table is read at once, with nothing left to finish.
template <typename Open, typename ReadRow>
bool ReadRows(TQuery &query, Open &&open, ReadRow &&readRow)
{
    try {
        open(query);
        if (query.RecordCount() <= 0)
            return true;
        for (int row = 0; row < query.RecordCount(); ++row) {
            readRow();
            query.Next();
        }
        Finish(query);
        return true;
    } catch (const EDatabaseError &) {
        return false;
    }
}

// Every row of the table.
template <typename ReadRow>
bool ReadAllRows(TQuery &query, const std::string &table, ReadRow &&readRow)
{
    return ReadRows(query, [&](TQuery &q) { OpenAll(q, table); }, std::forward<ReadRow>(readRow));
}

// The person's rows of the table.
template <typename ReadRow>
bool ReadPersonRows(TQuery &query, const std::string &table, const CKytPerson &person, ReadRow &&readRow)
{
    return ReadRows(query, [&](TQuery &q) { OpenPersonRows(q, table, person); }, std::forward<ReadRow>(readRow));
}

// The blob of the column of the current row, read from its start.
QByteArray Blob(TQuery &query, const char *column);
QString Text(TQuery &query, const char *column);
int32_t Integer(TQuery &query, const char *column);

} // namespace OldTableReader
