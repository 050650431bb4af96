// The off-screen drawing of a part with a block effect (transparency or a blurred edge), with the
// part's render cache.
//
// The part's outline bounds are rendered twice per band, on white and on black, into memory
// bitmaps; the two captures give the mask (BuildMask with the part's transparency), the black one
// the image. A blur fades the mask's edges. The result is kept in the part's render cache with
// key records (points key, rectangle key for rectangle parts, the class's own key), so that an
// unchanged or only moved part is not rendered again, and blended with what is on the target.
//
// On the screen a rendering holds at most 307200 pixels; anything larger is rendered at a
// reduced size (k = 2, 4, ...) and enlarged when composed. No rendering exceeds 32 MB.
#pragma once

#include "CTxCacheKey.h"

#include "graphics/Geometry.h"

#include <functional>
#include <memory>

class CDC;
class CMaskDib;
class CTxEditSite;
class CTxParts;

struct CTxBlockEffectParams {
    double margin = 5.0;  // added to the outline bounds
    int iterations = 50;  // of the mask erosion
    int strength = 0;     // of the mask erosion (the class derives it from the blur width)
    int sides = 15;       // of the mask erosion
    bool rectKey = false; // rectangle parts: the angle and flags are part of the key
    double angle = 0.0;
    int flags = 0;
    // Draws the shape on a band context (its mapping set); printing is the site's invert flag.
    std::function<void(CDC& dc, int printing)> drawShape;
    // The class key: does the cached one match, and a new one for storing.
    std::function<bool(const CTxCacheKey* key)> matchClassKey;
    std::function<std::unique_ptr<CTxCacheKey>()> makeClassKey;
};

class CTxBlockEffectFrame {
public:
    // Renders (or takes from the cache) and composes the part on dc. Raises CUserException when
    // an off-screen bitmap cannot be made.
    static void Draw(CTxParts& part, CDC* dc, CTxEditSite* site,
                     const CTxBlockEffectParams& params);

    // The reduction factor for a rendering of w x h device pixels; w and h become the size of
    // the rendering, which a bitmap can hold.
    static int ComputeReduction(bool printer, int& w, int& h);

    // The application's print-job flag: while it is set, screen drawing does not replace cached
    // renderings (the view sets it for the time of a print job).
    static void SetPrintJobRunning(bool running);
    static bool IsPrintJobRunning();

    // How many renderings were made (not taken from a cache) since the program started.
    static long RenderCount();
};
