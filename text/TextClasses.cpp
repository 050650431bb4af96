/*
 * Registers the three part classes one by one; a new storable class needs its own call here.
 */
#include "TextClasses.h"

#include "CTxArtTextParts.h"
#include "CTxStampParts.h"
#include "CTxTextParts.h"

#include "graphics/CRuntimeClass.h"

void RegisterTextClasses()
{
    CRuntimeClass::Register(RUNTIME_CLASS(CTxTextParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxArtTextParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxStampParts));
}
