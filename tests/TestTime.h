// The time a test has. ctest stops a test after the build's QUORVI_TEST_TIMEOUT (300 s, longer in
// the sanitizer builds, where the program runs several times slower); the bounds of the test's own
// waits (for a program it started, a probe, a window, a child) are written for the 300 s of the
// ordinary build and stretched as the build stretches ctest's time, so that they keep their share
// of it: a wait for something that never comes ends, and says what it waited for, before ctest
// stops the test. A bound is never a measure of speed; it only ends a wait that would never end.
#pragma once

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

} // namespace testtime
