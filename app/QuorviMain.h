// The application's entry, shared by the executable and the tests.
#pragma once

class QMainWindow;

// Sets the application's names on the running QApplication and registers the storable classes.
void InitApplicationNames();
// The main window shown until the main frame exists.
QMainWindow* CreateMainWindow();
