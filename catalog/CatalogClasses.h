// The storable classes of the catalogue library (thumbnail cache entries). Called by the
// program's start-up registration and by tests; harmless twice.
#pragma once

void RegisterCatalogClasses();
