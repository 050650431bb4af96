/*
 * Hands the class records of four part classes to CRuntimeClass::Register, one call each; a
 * further storable part class needs its own call here.
 */
#include "CardDataClasses.h"

#include "CTxBarcodeParts.h"
#include "CTxCustomerBarParts.h"
#include "CTxFrameParts.h"
#include "CTxNumberingParts.h"

#include "graphics/CRuntimeClass.h"

void RegisterCardDataClasses()
{
    CRuntimeClass::Register(RUNTIME_CLASS(CTxBarcodeParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxCustomerBarParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxFrameParts));
    CRuntimeClass::Register(RUNTIME_CLASS(CTxNumberingParts));
}
