/*
 * Stores CKytCustomProtocol records in Torvan551Protocols through the helpers of CaKytDataCtrl.
 * The constructor hands the create statement to ApplyConstructorRule, Insert takes its ID from
 * InsertWithNewId, and Delete runs through RunWrite. A protocol's steps travel in the Data column
 * as a blob that EncodeSteps writes and DecodeSteps reads back. ImportFromOldTable turns rows of
 * the older program's table, read through TQuery, into records without writing them.
 */
#include "database/CKytProtocolDataCtrl.h"

#include "core/DayNumber.h"
#include "database/BlobCodec.h"
#include "database/OldBlobs.h"
#include "database/OldTableReader.h"

#include <sqlite3.h>

namespace {

constexpr char kCreate[] =
    "CREATE TABLE Torvan551Protocols ( ID integer primary key not null, Created double, Name varchar(50), "
    "Creator varchar(50), AdditionalInfo text, Mode integer, Data blob );";

} // namespace

CKytProtocolDataCtrl::CKytProtocolDataCtrl(CaKytDatabase *database)
    : CaKytDataCtrl(database)
{
    ApplyConstructorRule("Torvan551Protocols", kCreate, true);
}

bool CKytProtocolDataCtrl::CreateTable()
{
    return ExecCreate(kCreate);
}

QByteArray CKytProtocolDataCtrl::EncodeSteps(const std::vector<CKytCustomProtocol::Step> &steps)
{
    QByteArray blob;
    blob.reserve(qsizetype(steps.size() * 8));
    for (const auto &step : steps) {
        BlobCodec::AppendU32(blob, step.Duration);
        BlobCodec::AppendU32(blob, step.Value);
    }
    return blob;
}

std::vector<CKytCustomProtocol::Step> CKytProtocolDataCtrl::DecodeSteps(const QByteArray &blob)
{
    std::vector<CKytCustomProtocol::Step> steps;
    const qsizetype count = BlobCodec::Count(blob, 8);
    steps.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        // Step i starts at byte i * 8, with its duration in the first four bytes and its value in
        // the next four. For example, step 2 reads its duration at offset 16 and its value at
        // offset 20.
        const char *p = blob.constData() + i * 8;
        steps.push_back({BlobCodec::ReadU32(p), BlobCodec::ReadU32(p + 4)});
    }
    return steps;
}

bool CKytProtocolDataCtrl::GetProtocols(std::vector<CKytCustomProtocol> &protocols)
{
    // SELECT * is read by position, so the column indexes below follow kCreate's order: ID 0,
    // Created 1, Name 2, Creator 3, AdditionalInfo 4, Mode 5, Data 6.
    SqlStatement st(Handle(), "Select * FROM Torvan551Protocols ORDER BY Name ASC");
    if (!st.IsValid())
        return false;
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        CKytCustomProtocol protocol;
        protocol.SetID(st.ColumnInt(0));
        protocol.SetCreated(st.ColumnDouble(1));
        protocol.SetName(st.ColumnText(2));
        protocol.SetCreator(st.ColumnText(3));
        protocol.SetAdditionalInfo(st.ColumnText(4));
        protocol.SetMode(st.ColumnInt(5));
        protocol.Steps = DecodeSteps(st.ColumnBlob(6));
        protocols.push_back(std::move(protocol));
    }
    // Protocols read before a failing step stay appended; the result comes from Finished with the
    // code that ended the loop.
    return st.Finished(rc);
}

bool CKytProtocolDataCtrl::Insert(CKytCustomProtocol &protocol)
{
    return InsertWithNewId(
        "INSERT INTO Torvan551Protocols (ID, Created, Name, Creator, AdditionalInfo, Mode, Data) VALUES (?, ?, ?, "
        "?, ?, ?, ?)",
        "Torvan551Protocols", [&](SqlStatement &st, int id) {
            // The binder writes the new ID, and Created when it was 0, into the caller's object
            // before the row is written, so both stay changed even if the write then fails.
            protocol.SetID(id);
            if (protocol.Created == 0.0)
                protocol.SetCreated(DayNumber::Now());
            // Parameters are 1-based, one above the column indexes that GetProtocols reads. The
            // first failing bind ends the chain with false.
            return st.BindInt(1, protocol.ID) && st.BindDouble(2, protocol.Created) && st.BindText(3, protocol.Name)
                && st.BindText(4, protocol.Creator) && st.BindText(5, protocol.AdditionalInfo)
                && st.BindInt(6, protocol.Mode) && st.BindBlob(7, EncodeSteps(protocol.Steps));
        });
}

bool CKytProtocolDataCtrl::Delete(CKytCustomProtocol &protocol)
{
    return RunWrite("DELETE FROM Torvan551Protocols WHERE ID = ?",
                    [&](SqlStatement &st) { return st.BindInt(1, protocol.ID); });
}

bool CKytProtocolDataCtrl::ImportFromOldTable(const std::string &table, std::vector<CKytCustomProtocol> &protocols,
                                              TQuery &query)
{
    return OldTableReader::ReadAllRows(query, table, [&] {
        CKytCustomProtocol protocol;
        protocol.SetOldId(OldTableReader::Text(query, "ID"));
        // Created is always the import time, not a value of the old row. The old ID goes to OldId,
        // and ID is not set here.
        protocol.SetCreated(DayNumber::Now());
        protocol.SetName(OldTableReader::Text(query, "Name"));
        protocol.SetCreator(OldTableReader::Text(query, "Creator"));
        protocol.SetAdditionalInfo(OldTableReader::Text(query, "ProtocolInfo"));
        // Mode and Steps both come out of the one DataFile blob decoded by OldBlobs.
        OldBlobs::Protocol data = OldBlobs::DecodeProtocol(OldTableReader::Blob(query, "DataFile"));
        protocol.SetMode(data.Mode);
        protocol.Steps = std::move(data.Steps);
        protocols.push_back(std::move(protocol));
    });
}
