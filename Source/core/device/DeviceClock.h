#pragma once

#include <chrono>
#include <cstdint>

// The clock of the device's waits and of its arrival times: steady milliseconds, so that a clock
// set back or forward neither ends a wait early nor makes one last.
namespace DeviceClock
{
inline int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace DeviceClock
