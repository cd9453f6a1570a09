#pragma once

#include <cstdint>
#include <vector>

// A sine tone as 16-bit mono samples: durationMs long at sampleRate, with 5 ms ramps at
// both ends so the speaker does not click. Pure: the beeper plays what this returns.
std::vector<int16_t> ToneSamples(int frequencyHz, int durationMs, int sampleRate, double amplitude = 0.5);
