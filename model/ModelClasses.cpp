#include "ModelClasses.h"

#include "CQuorviCntrItem.h"
#include "CTxBackGround.h"
#include "CTxBezierParts.h"
#include "CTxCntrItem.h"
#include "CTxFigParts.h"
#include "CTxGroupParts.h"
#include "CTxImageItem.h"
#include "CTxImageParts.h"
#include "CTxLineParts.h"
#include "CTxOLEParts.h"
#include "CTxParts.h"
#include "CTxPolyParts.h"
#include "CTxRectParts.h"
#include "CTxWmfParts.h"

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
    CRuntimeClass::Register(RUNTIME_CLASS(CTxImageParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxWmfParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxOLEParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxCntrItem));
    CRuntimeClass::Register(RUNTIME_CLASS(CQuorviCntrItem));
}
