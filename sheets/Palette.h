// The colour palette of the colour buttons: the built-in default colours, the palette file
// of the program folder, and saving it back.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

// The built-in default palette becomes current.
void ResetPalette();
// Loads the palette from fileName, or from the default palette file when it is empty.
// Answers 1 when a palette was read, 0 when none could be (the current one stays).
int LoadPalette(const std::string& fileName = std::string());
// Writes the current palette; 1 when written.
int SavePalette();
// The current palette's colours.
const std::vector<COLORREF>& CurrentPalette();
