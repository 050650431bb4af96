// What the photo panel needs of the document: the current face's background and its
// decorative-frame picture. The application fills it; a function left empty answers 0 / null.
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

#include <functional>

class CTxParts;

struct PhotoTarget {
    // The current face's background, or null.
    std::function<CTxParts*()> getBackGround;
    // Installs background (taken over when nonzero; paint kind 0 removes the face's
    // background); takes the undo snapshot. 0: nothing to do, the caller keeps it.
    std::function<int(CTxParts*)> setBackGround;
    // The face's decorative-frame picture, or null.
    std::function<CTxParts*()> getFrameParts;
    // Loads, turns and sizes a frame picture to the label and adds it (taken over when 1).
    std::function<int(CTxParts*)> insertFrameImage;
    // Removes a part from the face (with undo).
    std::function<int(CTxParts*)> deleteParts;
    // Recolours a one-colour frame picture (with undo).
    std::function<int(CTxParts*, COLORREF)> setFrameImageColor;
    // Repaints the card.
    std::function<void()> invalidate;
    // The rectangle of the label the canvas shows.
    std::function<DRect()> labelRect;
    // The main frame's accelerators: 1 while the user types in an edit box, 0 after.
    std::function<void(int)> switchAccelerators;
};
