#include "TextClasses.h"

#include "CTxTextParts.h"

#include "graphics/CRuntimeClass.h"

void RegisterTextClasses()
{
    CRuntimeClass::Register(RUNTIME_CLASS(CTxTextParts));
}
