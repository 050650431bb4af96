// Registration of the storable classes of the text library.
#pragma once

// Enters the class records of the text library's storable classes in the registry; called by
// the program's start-up registration (RegisterStorableClasses) and by tests. Harmless twice.
void RegisterTextClasses();
