// Opening the files that a user or another program names, for reading, without ever blocking.
//
// Only regular files are read. A named pipe holds the thread that opens it until some writer
// comes (for good when none does), a device may never end or never answer, and a folder or a
// socket holds nothing to read. Such a path is refused before anything is opened; a path
// swapped for one after that look is opened without waiting (O_NONBLOCK) and refused by what
// the opened descriptor turns out to be. Every reader of named files opens them through here.
#pragma once

#include <QString>

class QFile;

// The failure answered for a path that is not a regular file (a named pipe, a device, a socket,
// a folder, links that lead in a circle); every other failure is answered as the system's error
// number (errno), which is never negative.
constexpr int kErrNotRegularFile = -1;

// 0 when path names a regular file (links followed), else kErrNotRegularFile or the error
// number of the look. Nothing is opened: for the words of a refusal before a reader starts.
int RegularFileError(const QString& path);

// Opens path with the open(2) flags (an access mode, O_CREAT; O_CLOEXEC and O_NOCTTY are
// added): the descriptor, in blocking mode from then on, or -1 with the failure in *error (0
// on success). With O_CREAT a missing file is created; a link that leads nowhere is refused
// (kErrNotRegularFile), not followed to make a file where it points.
int OpenRegularFile(const QString& path, int flags, int* error = nullptr);

// Opens the file of file's name for reading: 0, or the failure (the file stays closed). Opened
// so, the QFile answers an empty name.
int OpenRegularFile(QFile& file);

// The sentence of the program's messages for kErrNotRegularFile.
QString NotRegularFileText();
// The same for the file at path: a link there that leads nowhere or in a circle is named so.
QString NotRegularFileText(const QString& path);
// The same for a file that was to be written (CAtomicFile): nothing is written through it.
QString NotRegularFileWriteText();
QString NotRegularFileWriteText(const QString& path);

// Whether the failure of OpenRegularFile for path means that something other than a regular
// file is there: kErrNotRegularFile, or ENOENT for a link there that leads nowhere.
bool IsNotRegularFile(const QString& path, int openError);
// Why path could not be opened for reading (the failure OpenRegularFile answered), as a
// sentence of the program's messages.
QString ReadFailureText(const QString& path, int openError);

// Where a user names a file to read: a path that is not a regular file is refused with a
// message box of the lead sentence, the path and NotRegularFileText(), and true is answered.
// False when the reader may go on (every other failure is the reader's to word).
bool RefuseNotRegularFile(const QString& path, const QString& lead);
