#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Items attached to a stored test through the test's creation time and table name.
struct TestTag
{
    int32_t ID = 0;
    double TestCreated = 0.0;
    QString TableName;
    int32_t Seconds = 0;
    QString Info;
};

struct TestSignal
{
    int32_t ID = 0;
    double TestCreated = 0.0;
    QString TableName;
    std::vector<double> Data;
    QString SignalName;
};
