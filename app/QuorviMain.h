// The application's entry, shared by the executable and the tests.
#pragma once

// Sets the application's names on the running QApplication (the profile's organisation and
// application), loads the toolkit's Japanese texts, installs the application-wide rules for
// label letters, dialogs that fit the screen, the mouse wheel and pasting into text boxes, and
// registers the storable classes.
void InitApplicationNames();

// Installs Qt's own Japanese catalogues on the running application, once; answers how many
// were found (0 when the translations are not installed).
int LoadToolkitTranslations();
