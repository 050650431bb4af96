// The program's one registration of its storable classes, called at start-up before any file is
// read. Each library that has storable classes adds its registration function here, lowest
// library first.
#include "graphics/StorableClasses.h"
#include "carddata/CardDataClasses.h"
#include "catalog/CatalogClasses.h"
#include "model/ModelClasses.h"
#include "text/TextClasses.h"

void RegisterStorableClasses()
{
    RegisterGraphicsClasses();
    RegisterModelClasses();
    RegisterTextClasses();
    RegisterCardDataClasses();
    RegisterCatalogClasses();
}
