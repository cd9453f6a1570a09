/*
 * Keeps one registered factor source in a file-level pointer and falls back to a static source
 * whose every query fails.
 */
#include "analysis/HrFactorSource.h"

namespace {

class NoHrFactorSource final : public HrFactorSource
{
public:
    bool GetHrFactor(int32_t &, int32_t &, double &) override { return false; }
};

HrFactorSource *g_registered = nullptr;

} // namespace

HrFactorSource &HrFactorSource::Instance()
{
    static NoHrFactorSource none;
    return g_registered ? *g_registered : none;
}

void HrFactorSource::Register(HrFactorSource *source)
{
    g_registered = source;
}
