/*
 * Stores TestSignal records in Torvan551TestSignals. Each signal belongs to a test through
 * TestCreated and holds its values as a blob of doubles. GetSignals and Exists look rows up by
 * exact TestCreated, Insert takes its ID from InsertWithNewId, and Delete goes by ID. Insert does
 * not look for an existing row; Exists is the separate check by time, table and name.
 * ImportFromOldTable builds records from the older program's table through TQuery without writing
 * them.
 */
#include "database/CKytSignalsDataCtrl.h"

#include "database/BlobCodec.h"

#include "database/OldBlobs.h"
#include "database/OldTableReader.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] = "CREATE TABLE Torvan551TestSignals ( ID integer primary key not null, TestCreated double, "
                           "TableName varchar(50), SignalName varchar(50), Data blob );";

} // namespace

CKytSignalsDataCtrl::CKytSignalsDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    ApplyConstructorRule("Torvan551TestSignals", kCreate, false);
}

bool CKytSignalsDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

QByteArray CKytSignalsDataCtrl::EncodeValues(const std::vector<double> &values)
{
    QByteArray blob;
    // Each value takes 8 bytes, so 4 values reserve 32.
    blob.reserve(qsizetype(values.size() * 8));
    for (const double v : values)
        BlobCodec::AppendF64(blob, v);
    return blob;
}

std::vector<double> CKytSignalsDataCtrl::DecodeValues(const QByteArray &blob)
{
    std::vector<double> values;
    const qsizetype count = BlobCodec::Count(blob, 8);
    values.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        values.push_back(BlobCodec::ReadF64(blob.constData() + i * 8));
    return values;
}

bool CKytSignalsDataCtrl::GetSignals(std::vector<TestSignal> &signalList, double testCreated)
{
    // TestCreated is compared as a double with =, so only the exact stored value matches.
    SqlStatement st(Handle(), "Select * FROM Torvan551TestSignals WHERE TestCreated = ? ORDER BY TableName ASC");
    if (!st.IsValid() || !st.BindDouble(1, testCreated))
        return false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        TestSignal signal;
        signal.ID = st.ColumnInt(0);
        signal.TestCreated = st.ColumnDouble(1);
        signal.TableName = st.ColumnText(2);
        signal.SignalName = st.ColumnText(3);
        signal.Data = DecodeValues(st.ColumnBlob(4));
        signalList.push_back(std::move(signal));
    }
    return st.Finished(rc);
}

bool CKytSignalsDataCtrl::Exists(const TestSignal &signal)
{
    SqlStatement st(Handle(),
                    "Select * FROM Torvan551TestSignals WHERE TestCreated = ? AND TableName = ? AND SignalName = ?");
    // Any matching row gives true. A failed prepare, bind or step gives false, the same as no row.
    return st.IsValid() && st.BindDouble(1, signal.TestCreated) && st.BindText(2, signal.TableName)
        && st.BindText(3, signal.SignalName) && st.Step() == SQLITE_ROW;
}

bool CKytSignalsDataCtrl::Insert(TestSignal &signal)
{
    return InsertWithNewId(
        "INSERT INTO Torvan551TestSignals (ID, TestCreated, TableName, SignalName, Data) VALUES (?, ?, ?, ?, ?)",
        "Torvan551TestSignals", [&](SqlStatement &st, int id) {
            // The new ID is written into the caller's record before the row is written, so it
            // stays set even if the write fails.
            signal.ID = id;
            return st.BindInt(1, signal.ID) && st.BindDouble(2, signal.TestCreated)
                && st.BindText(3, signal.TableName) && st.BindText(4, signal.SignalName)
                && st.BindBlob(5, EncodeValues(signal.Data));
        });
}

bool CKytSignalsDataCtrl::Delete(TestSignal &signal)
{
    return RunWrite("DELETE FROM Torvan551TestSignals WHERE ID = ?",
                    [&](SqlStatement &st) { return st.BindInt(1, signal.ID); });
}

bool CKytSignalsDataCtrl::ImportFromOldTable(const std::string &table, std::vector<TestSignal> &signalList,
                                             TQuery &query)
{
    return OldTableReader::ReadAllRows(query, table, [&] {
        TestSignal signal;
        // The old row's ID becomes the record's ID here.
        signal.ID = OldTableReader::Integer(query, "ID");
        signal.TestCreated = query.FieldByName("TestCreated").AsDateTime();
        signal.TableName = OldBlobs::MapTableName(OldTableReader::Text(query, "Table"));
        signal.SignalName = OldTableReader::Text(query, "Name");
        // The old DATA blob is decoded by OldBlobs::DecodeSignal rather than by DecodeValues.
        signal.Data = OldBlobs::DecodeSignal(OldTableReader::Blob(query, "DATA"));
        signalList.push_back(std::move(signal));
    });
}
