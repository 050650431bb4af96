#include "ModelClasses.h"

#include "CTxBackGround.h"
#include "CTxBezierParts.h"
#include "CTxFigParts.h"
#include "CTxGroupParts.h"
#include "CTxImageItem.h"
#include "CTxLineParts.h"
#include "CTxParts.h"
#include "CTxPolyParts.h"
#include "CTxRectParts.h"

#include "graphics/CRuntimeClass.h"

void RegisterModelClasses()
{
    CRuntimeClass::Register(RUNTIME_CLASS(CTxParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxRectParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxGroupParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxPolyParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxLineParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxFigParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxBezierParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxBackGround));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxImageItem));
}
