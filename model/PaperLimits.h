// What a sheet may hold: the label limit every reader of a paper definition applies (documents,
// .VLI and .VLB files) and the check of its stored numbers, so that no sheet the program holds
// is one its documents cannot store or its drawing cannot compute with.
#pragma once

#include "CPaperInfo.h"

// Most labels a face of a sheet may have: far more than any label stock has and than the
// user-sheet editor makes, few enough for the print selection (an entry per label) and for
// drawing every label.
constexpr int kMaxPaperLabels = 10000;

// The labels of all blocks and free labels of a layout together, counted without overflow (a
// count above kMaxPaperLabels answers kMaxPaperLabels + 1).
int PaperLabelTotal(const CPaperLayout& layout);
// True when either face has more than kMaxPaperLabels labels.
bool HasTooManyLabels(const CPaperInfo& paper);
// True when every size, position and decoration is a number within kMaxStoredCoordinate.
bool HasUsableNumbers(const CPaperInfo& paper);
