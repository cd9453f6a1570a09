/*
 * Holds one ramp protocol row as public fields, each with a setter that only assigns, so no value
 * is range-checked or tied to another. Numbers start at 0, flags at false and texts empty.
 */
#pragma once

#include <QString>

#include <cstdint>

// One row of Torvan551RampProtocols. Listed and referred to, never run.
class CKytRampProtocol
{
public:
    void SetID(int32_t v) { ID = v; }
    void SetCreated(double v) { Created = v; }
    void SetName(const QString &v) { Name = v; }
    void SetAdditionalInfo(const QString &v) { AdditionalInfo = v; }
    void SetCreator(const QString &v) { Creator = v; }
    void SetMode(int32_t v) { Mode = v; }
    void SetWarmup(bool v) { Warmup = v; }
    void SetWarmupDuration(int32_t v) { WarmupDuration = v; }
    void SetWarmupWorkload(int32_t v) { WarmupWorkload = v; }
    void SetStepDuration(int32_t v) { StepDuration = v; }
    void SetStepWorkload(int32_t v) { StepWorkload = v; }
    void SetCooldown(bool v) { Cooldown = v; }
    void SetCooldownDuration(int32_t v) { CooldownDuration = v; }
    void SetCooldownWorkload(int32_t v) { CooldownWorkload = v; }
    void SetStartWorkload(int32_t v) { StartWorkload = v; }
    void SetStartWorkloadIncludesWeight(bool v) { StartWorkloadIncludesWeight = v; }

    int32_t ID = 0;
    double Created = 0.0;
    QString Name;
    QString AdditionalInfo;
    QString Creator;
    int32_t Mode = 0;
    // Warmup and Cooldown are flags kept apart from their duration and workload fields, so a false
    // flag can sit beside nonzero values.
    bool Warmup = false;
    int32_t WarmupDuration = 0;
    int32_t WarmupWorkload = 0;
    int32_t StepDuration = 0;
    int32_t StepWorkload = 0;
    bool Cooldown = false;
    int32_t CooldownDuration = 0;
    int32_t CooldownWorkload = 0;
    // StartWorkloadIncludesWeight is a separate flag; nothing here adjusts StartWorkload by it.
    int32_t StartWorkload = 0;
    bool StartWorkloadIncludesWeight = false;
};
