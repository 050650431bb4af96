// Where the document open and save dialogs start.
#pragma once

#include <QString>

// The folder of the given document, else the folder set as Config/DefaultFolder, else the folder
// the user last chose a document in, else the user's documents folder; only folders that exist
// count.
QString FileDialogStartFolder(const QString& documentPath);

// Remembers the folder of a document the user chose in an open or save dialog.
void RememberFileDialogFolder(const QString& chosenPath);

// Where the picture dialogs start: the folder of the last picture chosen, else the image folder
// of the program (ILLUST), else the user's pictures folder.
QString PictureDialogStartFolder();
void RememberPictureDialogFolder(const QString& chosenPath);

// Where the design file dialog starts: the folder of the last design chosen, else the user's
// own designs (TempUser).
QString DesignDialogStartFolder();
void RememberDesignDialogFolder(const QString& chosenPath);
