// Our own player of Windows metafiles and enhanced metafiles onto a CDC.
//
// The picture is stretched into a rectangle given in the logical units of the target context:
// a Windows metafile's window (its box until the records set one) and an enhanced metafile's
// frame fill the rectangle. The player keeps the metafile's own mapping, objects and saved
// states, draws through the context's operations, and leaves the context's clip region as the
// outer limit of every clip the records set. The context's state is saved before playing and
// restored afterwards.
//
// Records played: header and end; mapping mode, window and viewport origin and extent (also
// offset and scale), world transforms of enhanced metafiles; saving and restoring; creation,
// selection and deletion of pens, brushes, fonts and regions (palettes are accepted and do
// nothing); lines, polylines, polygons, poly-polygons, rectangles, round rectangles, ellipses,
// arcs, pies, chords, Beziers, poly-draw, paths, clipping, text out, colours and modes, pixels,
// pattern blits and the DIB blit and stretch records. Unknown records are skipped. Every record
// is checked against the block before it is read; a record that does not fit ends the playing.
#pragma once

#include "WinTypes.h"

#include <cstddef>

class CDC;

class CMetafilePlayer {
public:
    // Plays a Windows metafile (the block starting at its 18-byte header) into dest. box is the
    // picture's box in metafile units (the placeable header's, or a default), used as the
    // window until the records set one. Answers false when the header is not valid or a record
    // did not fit (what came before it has been drawn).
    static bool PlayWindowsMetafile(CDC& dc, const BYTE* data, std::size_t size, const RECT& dest,
                                    const RECT& box);
    // Plays an enhanced metafile (the block starting at its header record) into dest; its frame
    // fills dest.
    static bool PlayEnhancedMetafile(CDC& dc, const BYTE* data, std::size_t size, const RECT& dest);
};
