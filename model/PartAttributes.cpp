#include "PartAttributes.h"

#include "CTxParts.h"

#include <algorithm>

COLORREF RemapColor(const ColorRemapList& list, COLORREF c)
{
    for (const ColorRemap& pair : list)
        if (pair.oldColor == c)
            return pair.newColor;
    return c;
}

const std::string* FindFaceReplacement(const FaceReplacementList& list, const std::string& face)
{
    for (const FaceReplacement& r : list)
        if (r.oldFace == face)
            return &r.newFace;
    return nullptr;
}

void AppendNewFaces(FaceNameList& out, const FaceNameList& fresh)
{
    for (const std::string& name : fresh)
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
}

int CollectPartFaces(CTxParts& part, FaceNameList& out, std::intptr_t fontList)
{
    FaceNameList first;
    const int handled = part.GetAttribute(kAttrFaces, &first, fontList);
    AppendNewFaces(out, first);
    FaceNameList second;
    part.GetAttribute(kAttrSecondFace, &second, fontList);
    AppendNewFaces(out, second);
    return handled;
}
