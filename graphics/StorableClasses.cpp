#include "StorableClasses.h"

#include "CDIB.h"
#include "CPCD.h"
#include "CRuntimeClass.h"
#include "CWMF.h"

void RegisterGraphicsClasses()
{
    // One line per storable class of this library.
    CRuntimeClass::Register(RUNTIME_CLASS(CDIB));
    CRuntimeClass::Register(RUNTIME_CLASS(CPCD));
    CRuntimeClass::Register(RUNTIME_CLASS(CWMF));
}
