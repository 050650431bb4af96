// What the catalogue panels need of the document: its insert and background entry points. The
// application fills it (the catalogue library cannot reach the document itself); a function
// left empty makes the matching request answer 0.
#pragma once

#include "graphics/Geometry.h"

#include <QString>
#include <functional>

class CTxParts;

struct CatalogueTarget {
    // Inserts a new picture part; nonzero when the document took it (else the caller deletes
    // it).
    std::function<int(CTxParts*)> insertImage;
    // The current page's background (null when it has none), and setting a new one (taken
    // over when nonzero).
    std::function<CTxParts*()> getBackGround;
    std::function<int(CTxParts*)> setBackGround;
    // Undo snapshot of the current page before a change.
    std::function<void()> saveUndo;
    // The edited label's rectangle, centred on the origin (for a card without background).
    std::function<DRect()> labelRect;
};

namespace catalogue {

// A new picture part of the file, inserted into the card: a bitmap read at its natural size
// within the label, a metafile passed on by its path (the document makes it a metafile part).
// An empty path shows message 42160; a file that cannot be read shows a message as well. 1
// when the part was inserted.
int InsertPictureFile(const CatalogueTarget& target, const QString& path);

// The drag format of a catalogue picture (its path, UTF-8).
inline const char* PictureMimeType()
{
    return "application/x-quorvi-catalogue-picture";
}

} // namespace catalogue
