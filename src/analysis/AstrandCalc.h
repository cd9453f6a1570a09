#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>

// The Astrand nomogram: maximal oxygen uptake (L/min) by heart rate 118..170 and nine
// workload columns, read from "menAstrand.bin" and "womenAstrand.bin", times the factor
// for the person's maximal heart rate.
class AstrandCalc
{
public:
    static constexpr int kFirstHeartRate = 118;
    static constexpr int kLastHeartRate = 170;
    static constexpr int kColumns = 9;
    static constexpr int kValues = (kLastHeartRate - kFirstHeartRate + 1) * kColumns; // 477
    static constexpr int kMenLimit = 1500;   // kpm/min, the men's last column
    static constexpr int kWomenLimit = 900;  // kpm/min, the women's last column

    using Table = std::array<float, kValues>;

    // Loads both nomogram files from the table folder.
    AstrandCalc();

    void SetPerson(int32_t age, const std::string &sex, int32_t maxHeartRate);
    void SetTest(int32_t workload, int32_t heartRate);

    // The table value times the heart-rate factor, in L/min.
    double Calculate();
    double GetFactor() const { return m_hrFactor; }

    bool TablesLoaded() const { return m_tablesLoaded; }
    float GetTableValue() const { return m_tableValue; }

private:
    // A file shorter than the table fills what it holds; the rest stays 0.
    void LoadTable(Table &destination, const QString &fileName);
    void LoadHrFactor();
    void Lookup(const Table &table, const int32_t (&columns)[kColumns]);

    int32_t m_workload = 0;
    int32_t m_heartRate = 0;
    double m_hrFactor = 0.0;
    int32_t m_maxHeartRate = 0;
    [[maybe_unused]] int32_t m_age = 0; // kept with the person; the nomogram does not use it
    std::string m_sex;
    float m_tableValue = 0.0f;
    bool m_tablesLoaded = true;
    Table m_womenTable{};
    Table m_menTable{};
};
