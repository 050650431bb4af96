// The pictures of the application's own windows, drawn by the program: the start-up chooser's
// face and its buttons (ids 360 to 395), the splash picture (369) and the program icon.
#pragma once

#include <QIcon>
#include <QImage>

enum ShellPictureId : int {
    IDB_CHOOSER_BACK = 395,     // the chooser's whole face
    IDB_CHOOSER_OPEN_OFF = 394, // the open button when opening is not allowed
    IDB_SPLASH = 369,
};

// The picture of id, or a null image for an unknown id. Pictures are made once and cached.
QImage ShellPicture(int id);

// The program icon (a card on a sheet), at the usual sizes.
QIcon ProgramIcon();
