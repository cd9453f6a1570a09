#pragma once

#include <chrono>
#include <functional>

// Checks the condition every 10 ms until it holds; false when it still fails after the
// given time. For conditions that other threads make true.
bool Eventually(const std::function<bool()> &condition, std::chrono::milliseconds within);

// The same on the user-interface thread: Qt events are processed while waiting.
bool ProcessUntil(const std::function<bool()> &done,
                  std::chrono::milliseconds within = std::chrono::seconds(15));
