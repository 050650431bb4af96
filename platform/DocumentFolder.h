// Where the dialogs that open and save the user's own files (cards, card-record exports and
// imports) start.
#pragma once

#include <QString>

// The folder of the given document, else the folder set as Config/DefaultFolder, else the folder
// the user last chose a document in, else the user's documents folder; only folders that exist
// count.
QString FileDialogStartFolder(const QString& documentPath);

// Remembers the folder of a document the user chose in an open or save dialog. The folder is
// kept as it is named, whatever characters its name holds.
void RememberFileDialogFolder(const QString& chosenPath);

// The pieces the other dialogs' start folders are made of: whether path names a folder that
// exists; the folder kept as Config/entry when it still exists (else empty); and keeping the
// folder of chosenPath as Config/entry, as it is named.
bool IsExistingFolder(const QString& path);
QString RememberedFolder(const QString& entry);
void RememberFolderOf(const QString& entry, const QString& chosenPath);
