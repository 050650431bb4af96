// The catalogue index: a CP932 text file that names a catalogue's albums. Four banner lines,
// then album lines "group,subgroup,folder" (split at the first and the last comma; the
// subgroup may be empty or hold commas, the folder may be empty and is relative to the
// index's folder, "\" separated).
//
// The banner: line 1 and line 4 are ";" + 51 "=" + ";", line 2 is ";" + 10 blanks +
// "カルセトニアインデックスファイル" + 9 blanks + ";", and line 3 is ";" + 51 blanks + ";"
// (53 bytes each). Our own catalogues are written with exactly these lines.
#pragma once

#include "CAlbumInfo.h"

#include <QString>
#include <string>
#include <vector>

namespace catalogue {

// The four banner lines in CP932.
const std::vector<std::string>& IndexBanner();

// Reads folder + name into list (not emptied first): groups are appended, subgroups added to
// groups read earlier. 1 when the list holds at least one group afterwards, 0 when the file
// cannot be opened, its banner differs or the list stays empty. folder may lack its final
// separator; every album records it (with "/") as its base folder.
int ReadIndex(const QString& folder, const QString& name, CAlbumList& list);
// The same from the file's bytes (tests, fuzzing).
int ReadIndexText(const QByteArray& text, const QString& baseFolder, CAlbumList& list);

// The top-level group of that name (byte comparison), or null.
CAlbumInfo* FindGroup(const CAlbumList& list, const std::string& name);

// One album line of an index to write.
struct IndexLine {
    std::string group, subgroup, folder; // CP932
};
// The text of an index (banner, then the lines, CR LF ended).
QByteArray IndexText(const std::vector<IndexLine>& lines);

} // namespace catalogue
