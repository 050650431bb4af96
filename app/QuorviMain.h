// The application's entry, shared by the executable and the tests.
#pragma once

// Sets the application's names on the running QApplication (the profile's organisation and
// application) and registers the storable classes.
void InitApplicationNames();
