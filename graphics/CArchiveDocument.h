// What stored records see of the document being read or written, through CArchive::m_pDocument.
// The document implements it; records choose the layouts of older files by its file version.
#pragma once

class CArchiveDocument {
public:
    virtual ~CArchiveDocument() = default;
    // Version of the file being read; the current version at all other times.
    virtual int GetFileVersion() const = 0;
};
