#pragma once

#include "core/TestAttachments.h"
#include "database/CaKytDataCtrl.h"

#include <QByteArray>

#include <string>
#include <vector>

class TQuery;

// Table Torvan551TestSignals: extra signal series of a stored test.
class CKytSignalsDataCtrl : public CaKytDataCtrl<TestSignal>
{
public:
    explicit CKytSignalsDataCtrl(CaKytDatabase *database);

    bool CreateTable();
    // Appends every signal of tests created at that time, by TableName.
    bool GetSignals(std::vector<TestSignal> &signalList, double testCreated);
    // Compares time, table and name; not the values.
    bool Exists(const TestSignal &signal);
    // Appends every signal of the older program's table, its table name mapped
    // to this system's. False when the query failed; what was appended stays.
    static bool ImportFromOldTable(const std::string &table, std::vector<TestSignal> &signalList, TQuery &query);

    bool Insert(TestSignal &signal) override;
    bool Delete(TestSignal &signal) override;
    bool Update(TestSignal &) override { return true; }

    // The Data blob: little-endian IEEE doubles, 8 bytes each; no bytes for no
    // values. A trailing rest shorter than a value is ignored.
    static QByteArray EncodeValues(const std::vector<double> &values);
    static std::vector<double> DecodeValues(const QByteArray &blob);
};
