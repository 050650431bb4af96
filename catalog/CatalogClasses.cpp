/*
 * Registers the runtime class of CNewAlbumObj by its class record.
 */
#include "CatalogClasses.h"

#include "CNewAlbumObj.h"

#include "graphics/CRuntimeClass.h"

void RegisterCatalogClasses()
{
    CRuntimeClass::Register(RUNTIME_CLASS(CNewAlbumObj));
}
