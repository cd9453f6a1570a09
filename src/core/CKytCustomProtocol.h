#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One row of Torvan551Protocols: a workload protocol as a list of steps.
class CKytCustomProtocol
{
public:
    struct Step
    {
        uint32_t Duration = 0; // seconds
        uint32_t Value = 0;    // in the unit of Mode
        friend bool operator==(const Step &, const Step &) = default;
    };

    // What the step values mean.
    enum StepMode : int32_t { PowerW = 0, ForceN = 1, OxygenTenthsLitre = 2, OxygenMlPerKg = 3 };

    void SetID(int32_t v) { ID = v; }
    void SetOldId(const QString &v) { OldId = v; }
    void SetName(const QString &v) { Name = v; }
    void SetAdditionalInfo(const QString &v) { AdditionalInfo = v; }
    void SetCreator(const QString &v) { Creator = v; }
    void SetCreated(double v) { Created = v; }
    void SetMode(int32_t v) { Mode = v; }

    int32_t ID = 0;
    QString OldId;
    double Created = 0.0;
    QString Name;
    QString AdditionalInfo;
    QString Creator;
    int32_t Mode = 0;
    std::vector<Step> Steps; // filled by the loader, read by the test and the screens
};
