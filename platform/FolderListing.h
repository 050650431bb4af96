// The entries of a folder in the order the program lists them, whatever order the folder's own
// file system keeps: by name without regard to case. Every listing of a folder of pictures goes
// through here (the file pages and their folder trees, the photo page, the catalogue packer), so
// that lists, thumbnails, thumbnail caches and packages follow the names, the same at every start.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// The entries of folder that filters let through, in name order: the names compared character
// by character, each character upper-cased on its own (one character for one, as a file
// system's table of capitals does) and taken by its code point, not by the rules of a language;
// a name comes before the longer names it begins. Names equal so (cat.png and CAT.png) follow
// their own characters' code points, capitals first. Folders and files are not grouped: a
// folder stands among the files where its name puts it.
QFileInfoList ListFolderEntries(const QString& folder, QDir::Filters filters);
