// Registration of the storable classes of the card-data library.
#pragma once

// Enters the class records of the card-data library's storable classes; called by the
// program's start-up registration and by tests. Harmless twice.
void RegisterCardDataClasses();
