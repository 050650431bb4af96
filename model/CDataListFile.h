// The small program-folder lists read at start-up (printer media, roll papers, photo papers):
// a code page 932 text file with the extension DAI and a binary cache with the extension DAT.
//
// Text: lines up to the version line "ID = 1.0" are skipped; then one entry per line up to a
// line beginning with "END" or the end of the file; blank lines and lines beginning with ';'
// are ignored. Cache: four banner strings, the WORD version (0x100), the WORD count and the
// entries. The cache lives in the per-user folder and carries the modification time of the text
// it was made from; a cache that is stale, has a wrong banner or cannot be read completely is
// replaced by reading the text again.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <string>
#include <vector>

class CArchive;

class CDataListFile {
public:
    CDataListFile(const char* fileName, const char* titleUtf8);
    virtual ~CDataListFile() = default;

    // Empties the list and reads it: the cache when it can be used, else the text, after which
    // the cache is written. folder: where the text lies (empty: the user folder, then the
    // program folder). 1 when the cache was read or written, else 0 (entries read from the text
    // stay in the list either way).
    int LoadFrom(const QString& folder);
    // Empties the list and reads the text, writing a new cache whether or not one exists.
    int BuildFromTextIn(const QString& folder);

    // The text file for folder (empty when missing) and the cache path.
    QString TextPath(const QString& folder) const;
    QString CachePath() const;

    virtual void RemoveAll() = 0;
    virtual std::size_t Count() const = 0;

protected:
    // One entry of the cache, appended to the list; raises an archive error when damaged.
    virtual void ReadEntry(CArchive& ar) = 0;
    virtual void WriteEntries(CArchive& ar) const = 0;
    // The entry lines (after the version line, up to END), appended to the list.
    virtual void ParseEntries(const std::vector<std::string>& lines) = 0;

private:
    int ReadCache(const QString& path);
    int ReadTextAndWriteCache(const QString& folder);

    const char* m_fileName; // "MEDIADATA.DAI" ...
    const char* m_title;    // second banner line
};

// The key of an entry line (before the first '=', leading blanks removed) and its value (after
// it, leading blanks removed); a line without '=' is its own key and value.
void SplitEntryLine(const std::string& line, std::string& key, std::string& value);
