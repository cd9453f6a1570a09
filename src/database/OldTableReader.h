#pragma once

#include "database/TQuery.h"

#include <QByteArray>
#include <QString>

#include <string>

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

// The blob of the column of the current row, read from its start.
QByteArray Blob(TQuery &query, const char *column);
QString Text(TQuery &query, const char *column);
int32_t Integer(TQuery &query, const char *column);

} // namespace OldTableReader
