// The time a test has. ctest stops a test after the build's QUORVI_TEST_TIMEOUT (300 s, longer in
// the sanitizer builds, where the program runs several times slower); the bounds of the test's own
// waits (for a program it started, a probe, a window, a child) are written for the 300 s of the
// ordinary build and stretched as the build stretches ctest's time, so that they keep their share
// of it: a wait for something that never comes ends, and says what it waited for, before ctest
// stops the test. A bound is never a measure of speed; it only ends a wait that would never end.
//
// A test may wait several times, each wait with its own bound. The shared waits (a program's end,
// a probe, a window's condition, a child) take their bound through Left(), which cuts it to what
// is left of the test's time less a margin, so that their sum never runs past ctest's time either.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace testtime {

// The seconds ctest gives each test of this build.
inline constexpr int kBudgetSeconds = QUORVI_TEST_SECONDS;

// A bound of a test's own wait, given in milliseconds of the ordinary build (300 s a test), in
// milliseconds of this build.
constexpr int Ms(int ordinaryMs)
{
    return int(std::int64_t(ordinaryMs) * kBudgetSeconds / 300);
}

// When the running test began: the shared main sets it as each test starts.
inline std::chrono::steady_clock::time_point& TestStart()
{
    static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return start;
}

// The time kept back at the end of the test's time, to stop what it waited for and say so.
inline constexpr int kMarginMs = Ms(20000);

// A wait's bound of ms, cut to what is left of the test's time less the margin (at least a
// second, or ms when that is shorter).
inline int Left(int ms)
{
    using namespace std::chrono;
    const std::int64_t used =
        duration_cast<milliseconds>(steady_clock::now() - TestStart()).count();
    const std::int64_t left = std::int64_t(kBudgetSeconds) * 1000 - kMarginMs - used;
    const std::int64_t floor = std::min<std::int64_t>(ms, 1000);
    return int(std::max(std::min<std::int64_t>(ms, left), floor));
}

} // namespace testtime
