// Attribute transfer by id: the ids through which property sheets, the document's drawing
// defaults, groups and the font mapping move values into and out of parts
// (CTxParts::GetAttribute / SetAttribute), and the lists that travel through them.
//
// A call answers 1 when the part handled the id, 0 when it does not know it. Values are copied
// byte for byte from or into the part's own record:
//   1  faces: get appends the face names the part uses to a FaceNameList (extra: the document's
//      font list); set takes a FaceReplacementList (extra 0) and replaces a face that equals an
//      old name exactly
//   2  character size (double), 3 style bits (bold, italic, underline), 4..6 further 32-bit
//      values of the text-like parts
//   7  second face of a frame part, as id 1
//   10 PaintStyle (128 bytes)
//   11 paint class (int32): 3 when the fill kind is gradient, else 2
//   12 one colour of the paint style: the data is a DWORD that holds the index on entry (0 fill,
//      1 pattern) and the colour on exit; another index answers 0 and leaves it unchanged
//   13 ColorRemapList (set only)
//   20 LineStyle (24 bytes), 30 ArrowStyle (32 bytes), 40 FigureShape (64 bytes)
//   50 BlockEffectStyle (3 32-bit words), 60 PictureStyle (112 bytes)
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CTxParts;

enum PartAttribute : int {
    kAttrFaces = 1,
    kAttrCharSize = 2,
    kAttrStyleBits = 3,
    kAttrText4 = 4,
    kAttrText5 = 5,
    kAttrText6 = 6,
    kAttrSecondFace = 7,
    kAttrPaintStyle = 10,
    kAttrPaintClass = 11,
    kAttrPaintColor = 12,
    kAttrColorRemap = 13,
    kAttrLineStyle = 20,
    kAttrArrowStyle = 30,
    kAttrFigureShape = 40,
    kAttrBlockEffect = 50,
    kAttrPictureStyle = 60,
};

// Answers of id 11.
constexpr int kPaintClassGradient = 3;
constexpr int kPaintClassOther = 2;

// Face names (CP932) as id 1 and id 7 report them.
using FaceNameList = std::vector<std::string>;

// One replacement of the face mapping after loading (id 1 and 7, set).
struct FaceReplacement {
    std::string oldFace; // face stored in the document
    int oldIndex = -1;   // its index in the document's font list
    std::string newFace; // installed face chosen for it
    int newIndex = -1;   // its index in the screen font list
};
using FaceReplacementList = std::vector<FaceReplacement>;

// One pair of a colour remap (id 13).
struct ColorRemap {
    COLORREF oldColor = 0;
    COLORREF newColor = 0;
};
using ColorRemapList = std::vector<ColorRemap>;

// The new colour of the first pair whose old colour equals c, else c unchanged.
COLORREF RemapColor(const ColorRemapList& list, COLORREF c);

// The face a replacement list gives for `face`: the new face of the first pair whose old face
// equals it exactly; null when none does.
const std::string* FindFaceReplacement(const FaceReplacementList& list, const std::string& face);

// Appends to `out` the names of `fresh` that `out` does not hold yet (in their order).
void AppendNewFaces(FaceNameList& out, const FaceNameList& fresh);

// The faces one part uses, added to `out` without duplicates: id 1 and then id 7 (only frames
// answer id 7), each into a fresh list. Answers whether the part handled id 1.
int CollectPartFaces(CTxParts& part, FaceNameList& out, std::intptr_t fontList);
