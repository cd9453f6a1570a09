/*
 * Wraps TQuery for reading the older program's tables. The open functions close any previous query
 * and build a SELECT with the quoted table name, Finish releases the query, and the field readers
 * take one column of the current row by name.
 */
#include "database/OldTableReader.h"

#include "core/CKytPerson.h"
#include "database/SqlStatement.h"

namespace OldTableReader {

void OpenAll(TQuery &query, const std::string &table)
{
    // Closing first lets one query object be reused for the next table.
    query.Close();
    query.SetSql("SELECT * FROM " + QuoteIdentifier(table));
    query.Prepare();
    query.Open();
}

void OpenPersonRows(TQuery &query, const std::string &table, const CKytPerson &person)
{
    query.Close();
    query.SetSql("SELECT * FROM " + QuoteIdentifier(table) + " WHERE Id = :parPersonID");
    query.ParamByName("parPersonID").SetAsString(person.OldId);
    query.Prepare();
    query.Open();
}

void Finish(TQuery &query)
{
    query.Close();
    query.UnPrepare();
}

QByteArray Blob(TQuery &query, const char *column)
{
    return TBlobStream::ReadAll(query.FieldByName(column));
}

QString Text(TQuery &query, const char *column)
{
    return query.FieldByName(column).AsString();
}

int32_t Integer(TQuery &query, const char *column)
{
    return query.FieldByName(column).AsInteger();
}

} // namespace OldTableReader
