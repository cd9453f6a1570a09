#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

// Sleeps for the duration, waking early when stop is requested; false then.
inline bool SleepUnlessStopped(std::chrono::milliseconds duration, const std::stop_token &stop)
{
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    return !cv.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}
