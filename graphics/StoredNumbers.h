// Checks of numbers read from files before anything computes with them, and the conversion of
// computed doubles to integers that cannot be undefined whatever a file held.
#pragma once

#include <cstdint>

// Largest coordinate or length (in any unit a record keeps) that a stored record may hold: 100 m
// in tenths of a millimetre. Readers refuse records beyond it, so that what is computed from
// such values stays far inside the range of int.
constexpr double kMaxStoredCoordinate = 1e6;
// Whether v is a number no farther from 0 than kMaxStoredCoordinate.
bool IsStoredCoordinate(double v);

// A computed double turned into an integer for drawing or layout: truncated toward zero like a
// cast, but never undefined: not-a-number gives 0 and values beyond the range give its ends
// (for int ±2^30, so that two such values still add up).
int TruncToInt(double v);
std::int16_t TruncToInt16(double v);
// The same, rounded half away from zero (2.5 gives 3, -2.5 gives -3) in place of truncated.
int RoundToInt(double v);
