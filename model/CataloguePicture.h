// The search for a picture whose file a document names but does not hold: pictures of the
// catalogue folders (ILLUST\<category>\<file> and bkg\<file>) are looked up in the program
// folder and on optical discs; anything else, or a search the user gives up, ends with the
// placeholder picture. Backgrounds and image parts share it; each shows its own texts.
#pragma once

#include <QString>

namespace cataloguepicture {

// A stored path split into its catalogue parts.
struct Location {
    QString relative; // path below the program folder or the disc root ("\" separated)
    QString category; // ILLUST folder name in upper case; empty for the background folder
    QString folder;   // last folder in upper case (a category or "BKG")
    QString name;     // file name as stored
};

// Splits a stored Windows path; false when it does not lie in a catalogue folder.
bool Split(const QString& stored, Location& out);
// The program folder with a trailing separator (when it is longer than three characters).
QString ProgramDirWithSlash();
// Looks for the relative path in the program folder, then on every optical disc; when none has
// it, asks askText with Yes and No (Yes looks again). Empty when the user gave up.
QString Search(const QString& relative, const QString& askText);
// Tells that the stored picture was not found and answers the placeholder picture's path.
QString Placeholder(const QString& stored);

} // namespace cataloguepicture
