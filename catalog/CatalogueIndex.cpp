/*
 * Reads and writes the index text, with one banner serving both directions. ReadIndex opens the
 * file and passes its bytes to ReadIndexText, which splits them into lines, checks the banner byte
 * for byte and builds groups and subgroups in the caller's list. IndexText puts the same banner
 * before its lines, so its output passes that check. The list owns the albums; FindGroup only
 * lends a pointer into it.
 */
#include "CatalogueIndex.h"

#include "platform/Cp932.h"
#include "platform/RegularFile.h"

#include <QFile>

namespace catalogue {

const std::vector<std::string>& IndexBanner()
{
    // Built once, on the first call. The title's 16 characters take 2 bytes each in CP932, so 10 +
    // 32 + 9 gives the same 51 bytes between the semicolons as the other lines.
    static const std::vector<std::string> banner = [] {
        const std::string rule = ";" + std::string(51, '=') + ";";
        const std::string title = ";" + std::string(10, ' ') +
            cp932::FromQString(QStringLiteral("カルセトニアインデックスファイル")) +
            std::string(9, ' ') + ";";
        const std::string blank = ";" + std::string(51, ' ') + ";";
        return std::vector<std::string>{rule, title, blank, rule};
    }();
    return banner;
}

namespace {

// Lines without their CR LF or LF.
std::vector<std::string> SplitLines(const QByteArray& text)
{
    std::vector<std::string> lines;
    // A final line end yields no extra empty line, while an empty line in between is kept:
    // "a\r\n\r\nb" gives "a", "" and "b".
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        lines.emplace_back(text.constData() + start, std::size_t(stop - start));
        start = end + 1;
    }
    return lines;
}

std::unique_ptr<CAlbumInfo> NewAlbum(const std::string& name, const QString& base,
                                     const std::string& folder)
{
    auto album = std::make_unique<CAlbumInfo>();
    album->m_strName = name;
    album->m_strBaseFolder = base;
    album->m_strRelativeFolder = folder;
    album->m_nDisc = 0;
    return album;
}

} // namespace

CAlbumInfo* FindGroup(const CAlbumList& list, const std::string& name)
{
    for (const auto& group : list)
        if (group->m_strName == name)
            return group.get();
    return nullptr;
}

int ReadIndexText(const QByteArray& text, const QString& baseFolder, CAlbumList& list)
{
    QString base = baseFolder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const std::vector<std::string> lines = SplitLines(text);
    const std::vector<std::string>& banner = IndexBanner();
    if (lines.size() < banner.size())
        return 0;
    for (std::size_t i = 0; i < banner.size(); ++i)
        if (lines[i] != banner[i])
            return 0;
    for (std::size_t i = banner.size(); i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t first = line.find(',');
        const std::size_t last = line.rfind(',');
        // Skips lines with fewer than two commas or no group name. In "A,b,c,dir" the commas used
        // are at 1 and 5, giving group "A", subgroup "b,c" and folder "dir".
        if (first == std::string::npos || first == 0 || last <= first)
            continue;
        const std::string group = line.substr(0, first);
        const std::string subgroup = line.substr(first + 1, last - first - 1);
        const std::string folder = line.substr(last + 1);
        CAlbumInfo* existing = FindGroup(list, group);
        if (!existing) {
            if (subgroup.empty()) {
                list.push_back(NewAlbum(group, base, folder));
            } else {
                auto g = NewAlbum(group, base, std::string());
                // A group made for a subgroup is only a parent: it has no folder of its own, and
                // the child carries both base and folder.
                g->m_strBaseFolder.clear();
                g->AddChild(NewAlbum(subgroup, base, folder));
                list.push_back(std::move(g));
            }
        } else if (existing->GetChildCount() > 0 && !subgroup.empty() &&
                   !existing->FindChild(subgroup)) {
            // Reached only for groups that already have children. A group read with a folder of
            // its own takes no subgroups, and of two equal names the first one stays.
            existing->AddChild(NewAlbum(subgroup, base, folder));
        }
    }
    return list.empty() ? 0 : 1;
}

int ReadIndex(const QString& folder, const QString& name, CAlbumList& list)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QFile file(dir + name);
    if (OpenRegularFile(file) != 0)
        return 0;
    // An index is a few kilobytes; one far larger is not an index.
    constexpr qint64 kMaxIndex = 4 << 20;
    // Tested before readAll, so an oversized file is never brought into memory. The limit is
    // 4194304 bytes, and a file of exactly that size is still read.
    if (file.size() > kMaxIndex)
        return 0;
    return ReadIndexText(file.readAll(), dir, list);
}

QByteArray IndexText(const std::vector<IndexLine>& lines)
{
    QByteArray out;
    for (const std::string& b : IndexBanner())
        out += QByteArray::fromStdString(b) + "\r\n";
    for (const IndexLine& l : lines)
        out += QByteArray::fromStdString(l.group + "," + l.subgroup + "," + l.folder) + "\r\n";
    return out;
}

} // namespace catalogue
