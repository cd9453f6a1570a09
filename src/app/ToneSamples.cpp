/*
 * Generates a sine tone sample by sample under a linear fade-in and fade-out envelope; 48000 Hz
 * and 200 ms give 9600 samples with 240-sample ramps.
 */
#include "app/ToneSamples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<int16_t> ToneSamples(int frequencyHz, int durationMs, int sampleRate, double amplitude)
{
    if (frequencyHz <= 0 || durationMs <= 0 || sampleRate <= 0)
        return {};
    const int64_t count = int64_t(sampleRate) * durationMs / 1000;
    // Ramps are capped at half the tone so they never overlap: a 1 ms tone at 48000 Hz has 48
    // samples and ramps of 24.
    const int64_t ramp = std::min<int64_t>(int64_t(sampleRate) * 5 / 1000, count / 2);
    const double peak = std::clamp(amplitude, 0.0, 1.0) * 32767.0;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        double gain = 1.0;
        if (ramp > 0 && i < ramp)
            gain = double(i) / double(ramp);
        else if (ramp > 0 && i >= count - ramp)
            gain = double(count - 1 - i) / double(ramp);
        const double phase = 2.0 * std::numbers::pi * frequencyHz * double(i) / sampleRate;
        samples[size_t(i)] = int16_t(std::lround(peak * gain * std::sin(phase)));
    }
    return samples;
}
