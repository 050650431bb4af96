// The message that refuses a picture larger than the program takes (PictureSizeAllowed of
// platform/ImageLoaders.h), wherever it comes in, with the largest size the program takes.
#pragma once

#include <QString>

// String 42258 with the sizes of the rule filled in.
QString PictureTooLargeText();
// Shows it (OK button).
int ShowPictureTooLarge();
