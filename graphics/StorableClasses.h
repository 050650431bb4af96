// Explicit registration of the storable classes (a static library would drop objects that
// register themselves). Each library has one registration function that enters the class
// records of its own storable classes; RegisterStorableClasses, called once at start-up before
// any file is read, calls them all, lowest library first. Registering twice is harmless.
#pragma once

// The storable classes of the graphics library.
void RegisterGraphicsClasses();

// Every storable class of the program. Defined with the program's start-up code (app/), because
// it calls the registration functions of every library. Tests of one library call that
// library's function (and those of the libraries below it) instead.
void RegisterStorableClasses();
