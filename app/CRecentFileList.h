// The documents last opened or saved, newest first, as the File menu lists them: kept in the
// profile section "Recent File List" as "File1".."File10", shown with their number as the
// menu's key and their path shortened.
#pragma once

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    explicit CRecentFileList(int size = 10,
                             const QString& section = QStringLiteral("Recent File List"),
                             const QString& entryFormat = QStringLiteral("File%1"));

    // Reads the list from the profile (entries left empty there are skipped).
    void ReadList();
    // Writes the list to the profile in place of what the section held.
    void WriteList() const;

    // Puts a path at the head of the list; an entry of the same file moves there, and the
    // oldest one falls off a full list.
    void Add(const QString& path);
    void Remove(int index);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return int(m_paths.size()); }
    // The path of an entry, empty when there is none.
    QString GetPath(int index) const { return m_paths.value(index); }
    // The menu item of an entry: "&1 path" .. "&9 path", "1&0 path", the path shortened.
    QString GetMenuText(int index) const;

    // A path shortened to maxLength characters as menus show it: the home folder as "~", then
    // the first folders replaced by "..." (the head and the file name stay); just the file
    // name when even that does not fit.
    static QString AbbreviateName(const QString& path, int maxLength);
    // The length menus shorten to.
    static constexpr int kMaxDisplayLength = 30;

private:
    int m_nSize;
    QString m_strSection;
    QString m_strEntryFormat;
    QStringList m_paths;
};
