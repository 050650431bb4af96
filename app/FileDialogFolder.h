// Where the file dialogs start: documents (FileDialogStartFolder of platform/), pictures and
// designs.
#pragma once

#include "platform/DocumentFolder.h"

#include <QString>

// Where the picture dialogs start: the folder of the last picture chosen, else the image folder
// of the program (ILLUST), else the user's pictures folder. The remembered folders are kept as
// they are named.
QString PictureDialogStartFolder();
void RememberPictureDialogFolder(const QString& chosenPath);

// Where the design file dialog starts: the folder of the last design chosen, else the user's
// own designs (TempUser).
QString DesignDialogStartFolder();
void RememberDesignDialogFolder(const QString& chosenPath);
