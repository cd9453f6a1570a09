#pragma once

#include "analysis/HrFactorSource.h"
#include "core/CKytPerson.h"
#include "core/TestParams.h"
#include "support/TempDir.h"

#include <QDate>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Answers like the heart-rate factor table: -1/-1.0 without a row, the row otherwise.
class FakeHrFactors final : public HrFactorSource
{
public:
    bool GetHrFactor(int32_t &maxHr, int32_t &age, double &factor) override;

    std::map<int32_t, double> Rows;
    bool QueryFails = false;
    int Calls = 0;
};

// Every evaluation test runs against small fixture tables in a scratch folder, a fake
// factor table and a text lookup that names each class by its key.
//
// Nomogram cells name themselves: row r, column c holds r * 100 + c + 1 for men and
// the same plus 0.5 for women. Class thresholds: t_i of age group g is 20 + 5i + g for
// men and 60 + 5i + g for women.
class AnalysisFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static float MenCell(int heartRate, int column) { return float((heartRate - 118) * 100 + column + 1); }
    static float WomenCell(int heartRate, int column) { return MenCell(heartRate, column) + 0.5f; }
    static int32_t MenThreshold(int group, int i) { return 20 + 5 * i + group; }
    static int32_t WomenThreshold(int group, int i) { return 60 + 5 * i + group; }
    // What the fake lookup returns for a class.
    static std::string ClassName(int classNumber) { return "Classify/_ClassifyNames" + std::to_string(classNumber); }

    QString File(const QString &name) const { return m_dir.File(name); }
    static void WriteFile(const QString &path, const QByteArray &bytes);
    static QByteArray NomogramBytes(bool women, int values = 477);
    static QByteArray ClassFileBytes(bool women, const char *separator = " ");
    void WriteFixtureTables();

    // A person born on `birth`, "M" or another sex text.
    CKytPerson *Person(const QString &sex, const QDate &birth);
    static double Day(int y, int m, int d);
    // Samples newest first, seconds from `last` down to `first`, heart rate `hr` each.
    static std::vector<TestParams::TestData> Samples(int32_t last, int32_t first, int32_t hr = 120);

    FakeHrFactors m_factors;

private:
    TempDir m_dir;
    std::vector<std::unique_ptr<CKytPerson>> m_persons;
};
