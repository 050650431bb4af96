/*
 * Keeps a bounded list of paths, stores it as numbered profile entries and turns each path into
 * menu text. Only ReadList and WriteList touch the profile, so what Add and Remove change stays in
 * memory until WriteList runs. Indexes start at 0 here, while entry names and menu numbers start
 * at 1.
 */
#include "CRecentFileList.h"

#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>

CRecentFileList::CRecentFileList(int size, const QString& section, const QString& entryFormat)
    : m_nSize(size), m_strSection(section), m_strEntryFormat(entryFormat)
{ }

void CRecentFileList::ReadList()
{
    m_paths.clear();
    for (int i = 1; i <= m_nSize; ++i) {
        const QString path = CProfile::GetProfileText(m_strSection, m_strEntryFormat.arg(i));
        // Of a repeated path the lowest-numbered entry stays, which is the newest.
        if (!path.isEmpty() && !m_paths.contains(path))
            m_paths << path;
    }
}

void CRecentFileList::WriteList() const
{
    // Without this, a list that has shrunk would leave its old higher-numbered entries behind.
    CProfile::RemoveSection(m_strSection);
    for (int i = 0; i < int(m_paths.size()); ++i)
        CProfile::WriteProfileText(m_strSection, m_strEntryFormat.arg(i + 1), m_paths[i]);
    // Another start of the program reads it at once.
    CProfile::Sync();
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // One absolute, cleaned spelling lets removeAll find the entry: "/a/b/../c.txt" and "/a/c.txt"
    // become the same.
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (int(m_paths.size()) > m_nSize)
        m_paths.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < int(m_paths.size()))
        m_paths.removeAt(index);
}

QString CRecentFileList::GetMenuText(int index) const
{
    if (index < 0 || index >= int(m_paths.size()))
        return {};
    QString name = AbbreviateName(m_paths[index], kMaxDisplayLength);
    // A menu takes a single & as its key marker. Doubling comes after the shortening, so the limit
    // counts visible characters.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int number = index + 1;
    const QString key = number < 10 ? QStringLiteral("&%1").arg(number)
                                    : QStringLiteral("%1&%2").arg(number / 10).arg(number % 10);
    return key + QLatin1Char(' ') + name;
}

QString CRecentFileList::AbbreviateName(const QString& path, int maxLength)
{
    QString name = path;
    const QString home = QDir::homePath();
    if (home.size() > 1 && name.startsWith(home + QLatin1Char('/')))
        name = QLatin1Char('~') + name.mid(home.size());
    if (name.size() <= maxLength)
        return name;

    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const QString base = name.mid(slash + 1);
    if (slash < 0 || maxLength < base.size())
        return base;
    // The head that stays: "~", or the root and its first folder.
    const int head = name.startsWith(QLatin1String("~/")) ? 1 : int(name.indexOf('/', 1));
    const QString ellipsis = QStringLiteral("/...");
    if (head < 0 || head >= slash || maxLength < head + ellipsis.size() + 1 + base.size())
        return base;
    // Folders after the head go until "<head>/.../<folders>/<file>" fits.
    int tail = head;
    // With maxLength 20, "/usr/share/docs/a/plan.txt" has head 4; tail goes 4, 10, 15 and leaves
    // "/usr/.../a/plan.txt", 19 characters. The check above ensures a fit at the last slash, so
    // indexOf always finds one.
    while (head + ellipsis.size() + (name.size() - tail) > maxLength)
        tail = int(name.indexOf(QLatin1Char('/'), tail + 1));
    return name.left(head) + ellipsis + name.mid(tail);
}
