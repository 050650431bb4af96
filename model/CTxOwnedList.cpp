#include "CTxOwnedList.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr std::size_t kPiecesKept = 4;
constexpr std::size_t kKeptBytes = 24 * 1024 * 1024;
constexpr std::size_t kSharedPiecesKept = 16;

// The printed pieces shared by the threads of print jobs, while any thread keeps renderings.
struct SharedPieces {
    std::mutex mutex;
    int keepers = 0; // outermost KeptRenderings alive, on every thread
    struct Entry {
        std::array<std::uint64_t, 2> rendering;
        QRect crop;
        int zoom = 1;
        std::shared_ptr<const CTxPrintedPiece> piece;
    };
    std::deque<Entry> entries; // the latest made first
};

SharedPieces& Shared()
{
    static SharedPieces shared;
    return shared;
}

} // namespace

struct CTxOwnedList::KeptRenderings::Data {
    struct Entry {
        const void* owner = nullptr;
        Content content;
    };
    std::deque<Entry> entries; // the latest flushed first
    std::size_t bytes = 0;

    // Takes owner's entry out of the kept ones into content (when given); false when none.
    bool Take(const void* owner, Content* content)
    {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [owner](const Entry& e) { return e.owner == owner; });
        if (it == entries.end())
            return false;
        bytes -= it->content.Bytes();
        if (content)
            *content = std::move(it->content);
        entries.erase(it);
        return true;
    }
};

namespace {

thread_local CTxOwnedList::KeptRenderings* t_kept = nullptr;

} // namespace

CTxOwnedList::KeptRenderings::KeptRenderings()
{
    if (!t_kept) {
        d = std::make_unique<Data>();
        t_kept = this;
        const std::lock_guard lock(Shared().mutex);
        ++Shared().keepers;
    }
}

CTxOwnedList::KeptRenderings::~KeptRenderings()
{
    if (t_kept != this)
        return;
    t_kept = nullptr;
    std::deque<SharedPieces::Entry> ended; // let go outside the lock
    const std::lock_guard lock(Shared().mutex);
    if (--Shared().keepers == 0)
        ended.swap(Shared().entries);
}

std::size_t CTxOwnedList::Content::Bytes() const
{
    std::size_t bytes = 0;
    if (rendering) {
        if (const CMemBuffer* image = rendering->GetImage())
            bytes += image->GetSize();
        if (const CMemBuffer* mask = rendering->GetMask())
            bytes += mask->GetSize();
    }
    for (const auto& piece : printed)
        bytes += std::size_t(piece->image.sizeInBytes());
    return bytes;
}

void CTxOwnedList::DeleteAll()
{
    m_content.rendering.reset();
    m_content.printed.clear();
    m_content.keys.clear();
}

void CTxOwnedList::Flush(const void* owner)
{
    KeptRenderings::Data* kept = t_kept ? t_kept->d.get() : nullptr;
    if (!kept || !m_content.rendering) {
        DeleteAll();
        return;
    }
    const std::size_t bytes = m_content.Bytes();
    if (bytes > kKeptBytes) {
        DeleteAll();
        return;
    }
    // One entry an owner: an older one of the same part is replaced.
    kept->Take(owner, nullptr);
    kept->entries.push_front({owner, std::move(m_content)});
    kept->bytes += bytes;
    m_content = Content();
    while (kept->bytes > kKeptBytes && !kept->entries.empty()) {
        kept->bytes -= kept->entries.back().content.Bytes();
        kept->entries.pop_back();
    }
}

bool CTxOwnedList::TakeBack(const void* owner)
{
    KeptRenderings::Data* kept = t_kept ? t_kept->d.get() : nullptr;
    return kept && IsEmpty() && kept->Take(owner, &m_content);
}

const CTxPrintedPiece* CTxOwnedList::GetPrintedPiece(const QRect& crop, int zoom) const
{
    for (const auto& piece : m_content.printed)
        if (piece->crop == crop && piece->zoom == zoom)
            return piece.get();
    return nullptr;
}

std::shared_ptr<const CTxPrintedPiece>
CTxOwnedList::SharedPrintedPiece(const std::array<std::uint64_t, 2>& rendering, const QRect& crop,
                                 int zoom,
                                 const std::function<std::unique_ptr<CTxPrintedPiece>()>& make)
{
    SharedPieces& shared = Shared();
    // The piece kept for these pixels, crop and zoom (null: none); under the lock.
    const auto known = [&]() -> std::shared_ptr<const CTxPrintedPiece> {
        for (const SharedPieces::Entry& entry : shared.entries)
            if (entry.rendering == rendering && entry.crop == crop && entry.zoom == zoom)
                return entry.piece;
        return nullptr;
    };
    {
        const std::lock_guard lock(shared.mutex);
        if (auto piece = known())
            return piece;
    }
    // Made outside the lock: another thread may make the same piece meanwhile, and the first
    // one kept serves both.
    std::shared_ptr<const CTxPrintedPiece> piece = make();
    if (!piece)
        return piece;
    std::shared_ptr<const CTxPrintedPiece> dropped;
    const std::lock_guard lock(shared.mutex);
    if (shared.keepers == 0)
        return piece;
    if (auto first = known())
        return first;
    shared.entries.push_front({rendering, crop, zoom, piece});
    if (shared.entries.size() > kSharedPiecesKept) {
        dropped = std::move(shared.entries.back().piece);
        shared.entries.pop_back();
    }
    return piece;
}

void CTxOwnedList::SetPrintedPiece(std::shared_ptr<const CTxPrintedPiece> piece)
{
    auto& printed = m_content.printed;
    printed.erase(std::remove_if(printed.begin(), printed.end(),
                                 [&](const auto& p) {
                                     return p->crop == piece->crop && p->zoom == piece->zoom;
                                 }),
                  printed.end());
    printed.insert(printed.begin(), std::move(piece));
    if (printed.size() > kPiecesKept)
        printed.resize(kPiecesKept);
}
