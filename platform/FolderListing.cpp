#include "FolderListing.h"

#include <algorithm>
#include <vector>

namespace {

// A name as it is compared: its code points upper-cased, then as they are.
struct NameKey {
    QList<uint> upper, exact;

    explicit NameKey(const QString& name) : exact(name.toUcs4())
    {
        upper.reserve(exact.size());
        for (const uint c : exact)
            upper.append(QChar::toUpper(char32_t(c)));
    }
    bool operator<(const NameKey& other) const
    {
        if (upper != other.upper)
            return upper < other.upper;
        return exact < other.exact;
    }
};

} // namespace

QFileInfoList ListFolderEntries(const QString& folder, QDir::Filters filters)
{
    const QFileInfoList found = QDir(folder).entryInfoList(filters, QDir::Unsorted);
    std::vector<std::pair<NameKey, qsizetype>> keyed;
    keyed.reserve(std::size_t(found.size()));
    for (qsizetype i = 0; i < found.size(); ++i)
        keyed.emplace_back(NameKey(found[i].fileName()), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QFileInfoList sorted;
    sorted.reserve(found.size());
    for (const auto& [key, index] : keyed)
        sorted.append(found[index]);
    return sorted;
}
