#include "CPersonRecordMerge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

namespace {

// The 68 strings, each with its length in front, in file order.
contentdigest::Digest StringsDigest(const CPersonRecord& record)
{
    thread_local std::string bytes;
    bytes.clear();
    record.ForEachString([](const std::string& s) {
        const std::uint32_t size = std::uint32_t(s.size());
        bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        bytes.append(s);
    });
    return contentdigest::Of(bytes.data(), bytes.size());
}

using NamePair = std::pair<std::string, std::string>;

NamePair NamesOf(const CPersonRecord& record)
{
    return {record.names[0][0], record.names[1][0]};
}

std::string ShownName(const std::string& japanese, const std::string& english)
{
    return japanese.empty() ? english : japanese;
}

std::unique_ptr<CPersonRecord> CopyOf(const CPersonRecord& record)
{
    return std::make_unique<CPersonRecord>(record);
}

// For each record of mine, the base place of the person it came from (-1: added), matched by
// identity; a second record of one identity counts as added.
std::vector<int> MineToBase(const PersonBase& base, const PersonRecords& mine)
{
    std::unordered_map<unsigned long long, std::size_t> at;
    for (std::size_t b = 0; b < base.size(); ++b)
        if (base[b].identity != 0)
            at.emplace(base[b].identity, b);
    std::vector<bool> taken(base.size(), false);
    std::vector<int> out(mine.size(), -1);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const auto it = at.find(mine[i]->identity);
        if (mine[i]->identity == 0 || it == at.end() || taken[it->second])
            continue;
        taken[it->second] = true;
        out[i] = int(it->second);
    }
    return out;
}

} // namespace

CPersonBaseEntry CPersonBaseEntry::Of(const CPersonRecord& record)
{
    CPersonBaseEntry entry;
    entry.identity = record.identity;
    entry.strings = StringsDigest(record);
    entry.names[0] = record.names[0][0];
    entry.names[1] = record.names[1][0];
    entry.flags = record.flags;
    return entry;
}

CPersonRecordMerge::CPersonRecordMerge(const PersonBase& base, const PersonRecords& mine,
                                       const PersonRecords& theirs)
    : m_base(base), m_mine(mine), m_theirs(theirs)
{
    const std::size_t n = base.size();
    m_mineOf.assign(n, -1);
    m_theirOf.assign(n, -1);
    m_myState.assign(n, State::kDeleted);
    m_theirState.assign(n, State::kDeleted);
    std::vector<contentdigest::Digest> mineDigest(n);

    // This side, by identity.
    const std::vector<int> mineToBase = MineToBase(base, mine);
    int last = -1;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const int b = mineToBase[i];
        if (b < 0) {
            m_mineAdded.push_back(int(i));
            continue;
        }
        m_mineReordered = m_mineReordered || b < last;
        last = b;
        m_mineOf[std::size_t(b)] = int(i);
        mineDigest[std::size_t(b)] = StringsDigest(*mine[i]);
        const CPersonBaseEntry& e = base[std::size_t(b)];
        m_myState[std::size_t(b)] = mineDigest[std::size_t(b)] != e.strings ? State::kChanged
            : mine[i]->flags != e.flags                                     ? State::kMarksOnly
                                                                            : State::kUnchanged;
    }

    // The other side, by contents: the same strings first, then the same names.
    m_theirDigest.reserve(theirs.size());
    std::map<contentdigest::Digest, std::deque<int>> byStrings;
    for (std::size_t j = 0; j < theirs.size(); ++j) {
        m_theirDigest.push_back(StringsDigest(*theirs[j]));
        byStrings[m_theirDigest.back()].push_back(int(j));
    }
    std::vector<bool> claimed(theirs.size(), false);
    for (std::size_t b = 0; b < n; ++b) {
        auto it = byStrings.find(base[b].strings);
        if (it == byStrings.end() || it->second.empty())
            continue;
        const int j = it->second.front();
        it->second.pop_front();
        claimed[std::size_t(j)] = true;
        m_theirOf[b] = j;
        m_theirState[b] = State::kUnchanged;
    }
    std::map<NamePair, std::deque<int>> byName;
    for (std::size_t j = 0; j < theirs.size(); ++j)
        if (!claimed[j])
            byName[NamesOf(*theirs[j])].push_back(int(j));
    for (std::size_t b = 0; b < n; ++b) {
        if (m_theirOf[b] >= 0 || (base[b].names[0].empty() && base[b].names[1].empty()))
            continue;
        auto it = byName.find({base[b].names[0], base[b].names[1]});
        if (it == byName.end() || it->second.empty())
            continue;
        const int j = it->second.front();
        it->second.pop_front();
        claimed[std::size_t(j)] = true;
        m_theirOf[b] = j;
        m_theirState[b] = State::kChanged;
    }
    for (std::size_t j = 0; j < theirs.size(); ++j)
        if (!claimed[j])
            m_theirAdded.push_back(int(j));

    // What both sides changed.
    m_questionAt.assign(n, -1);
    for (std::size_t b = 0; b < n; ++b) {
        Question q;
        q.base = b;
        q.mine = m_mineOf[b] >= 0 ? m_mine[std::size_t(m_mineOf[b])].get() : nullptr;
        q.theirs = m_theirOf[b] >= 0 ? m_theirs[std::size_t(m_theirOf[b])].get() : nullptr;
        const State mineState = m_myState[b], theirState = m_theirState[b];
        if (mineState == State::kChanged && theirState == State::kChanged &&
            mineDigest[b] != m_theirDigest[std::size_t(m_theirOf[b])])
            q.clash = Clash::kBothChanged;
        else if (mineState == State::kChanged && theirState == State::kDeleted)
            q.clash = Clash::kChangedHereDeletedThere;
        else if (mineState == State::kDeleted && theirState == State::kChanged)
            q.clash = Clash::kDeletedHereChangedThere;
        else
            continue;
        m_questionAt[b] = int(m_questions.size());
        m_questions.push_back(q);
    }
}

CPersonRecordMerge::Answer CPersonRecordMerge::AnswerOf(const Question& question, bool keepMine)
{
    Answer answer;
    answer.clash = question.clash;
    answer.theirs = question.theirs ? StringsDigest(*question.theirs) : contentdigest::Digest{};
    answer.keepMine = keepMine;
    return answer;
}

const CPersonRecordMerge::Answer* CPersonRecordMerge::Find(const Answers& answers,
                                                           std::size_t b) const
{
    const auto it = answers.find(b);
    if (it == answers.end())
        return nullptr;
    if (m_questionAt[b] < 0)
        return nullptr;
    const Question& q = m_questions[std::size_t(m_questionAt[b])];
    const contentdigest::Digest theirs =
        m_theirOf[b] >= 0 ? m_theirDigest[std::size_t(m_theirOf[b])] : contentdigest::Digest{};
    return it->second.clash == q.clash && it->second.theirs == theirs ? &it->second : nullptr;
}

std::vector<CPersonRecordMerge::Question>
CPersonRecordMerge::Unanswered(const Answers& answers) const
{
    std::vector<Question> out;
    for (const Question& q : m_questions)
        if (!Find(answers, q.base))
            out.push_back(q);
    return out;
}

std::unique_ptr<CPersonRecord> CPersonRecordMerge::Outcome(std::size_t b,
                                                           const Answers& answers) const
{
    const CPersonRecord* mine = m_mineOf[b] >= 0 ? m_mine[std::size_t(m_mineOf[b])].get() : nullptr;
    const CPersonRecord* theirs =
        m_theirOf[b] >= 0 ? m_theirs[std::size_t(m_theirOf[b])].get() : nullptr;
    const Answer* answer = Find(answers, b);
    const bool keepMine = answer && answer->keepMine;
    // The marks follow the side that changed them, this one first.
    const auto marked = [&](std::unique_ptr<CPersonRecord> r) {
        if (mine && mine->flags != m_base[b].flags)
            r->flags = mine->flags;
        return r;
    };
    // This side's strings in the place of the file's record.
    const auto mineFor = [&](const CPersonRecord* there) {
        auto r = CopyOf(*mine);
        r->identity = there ? there->identity : 0;
        if (there && mine->flags == m_base[b].flags)
            r->flags = there->flags;
        return r;
    };
    switch (m_myState[b]) {
    case State::kUnchanged: return theirs ? CopyOf(*theirs) : nullptr;
    case State::kMarksOnly: return theirs ? marked(CopyOf(*theirs)) : nullptr;
    case State::kChanged:
        switch (m_theirState[b]) {
        case State::kChanged:
            if (StringsDigest(*mine) == m_theirDigest[std::size_t(m_theirOf[b])] || !keepMine)
                return marked(CopyOf(*theirs));
            return mineFor(theirs);
        case State::kDeleted: return keepMine ? mineFor(nullptr) : nullptr;
        default: return mineFor(theirs);
        }
    case State::kDeleted:
        if (m_theirState[b] == State::kChanged && !keepMine)
            return CopyOf(*theirs);
        return nullptr;
    }
    return nullptr;
}

PersonRecords CPersonRecordMerge::Result(const Answers& answers) const
{
    struct Item {
        long long major;
        int minor;
        long long minorOrder;
        std::unique_ptr<CPersonRecord> record;
    };
    std::vector<Item> items;
    const auto add = [&](long long major, int minor, long long order,
                         std::unique_ptr<CPersonRecord> r) {
        if (r)
            items.push_back({major, minor, order, std::move(r)});
    };
    const auto newPerson = [](const CPersonRecord& r) {
        auto copy = CopyOf(r);
        copy->identity = 0;
        return copy;
    };
    // The side whose order holds; the persons of the base missing from it follow the nearest
    // person before them that it has, and the other side's additions go at the end.
    const bool mineFirst = m_mineReordered;
    const std::vector<int>& placeOf = mineFirst ? m_mineOf : m_theirOf;
    const std::size_t primarySize = mineFirst ? m_mine.size() : m_theirs.size();
    std::vector<int> baseAt(primarySize, -1);
    for (std::size_t b = 0; b < m_base.size(); ++b)
        if (placeOf[b] >= 0)
            baseAt[std::size_t(placeOf[b])] = int(b);
    for (std::size_t k = 0; k < primarySize; ++k) {
        if (baseAt[k] >= 0)
            add((long long)k, 0, 0, Outcome(std::size_t(baseAt[k]), answers));
        else if (mineFirst)
            add((long long)k, 0, 0, newPerson(*m_mine[k]));
        else
            add((long long)k, 0, 0, CopyOf(*m_theirs[k]));
    }
    long long before = -1;
    for (std::size_t b = 0; b < m_base.size(); ++b) {
        if (placeOf[b] >= 0)
            before = placeOf[b];
        else
            add(before, 1, (long long)b, Outcome(b, answers));
    }
    if (mineFirst)
        for (int j : m_theirAdded)
            add((long long)primarySize, 2, j, CopyOf(*m_theirs[std::size_t(j)]));
    else
        for (int i : m_mineAdded)
            add((long long)primarySize, 2, i, newPerson(*m_mine[std::size_t(i)]));
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(a.major, a.minor, a.minorOrder) < std::tie(b.major, b.minor, b.minorOrder);
    });
    PersonRecords out;
    out.reserve(items.size());
    for (Item& item : items)
        out.push_back(std::move(item.record));
    return out;
}

bool CPersonRecordMerge::SameAsBase(const PersonBase& base, const PersonRecords& mine)
{
    if (base.size() != mine.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (mine[i]->identity != base[i].identity || mine[i]->flags != base[i].flags ||
            StringsDigest(*mine[i]) != base[i].strings)
            return false;
    return true;
}

std::vector<CPersonRecordMerge::Change> CPersonRecordMerge::Changes(const PersonBase& base,
                                                                    const PersonRecords& mine)
{
    std::vector<Change> out;
    const std::vector<int> mineToBase = MineToBase(base, mine);
    std::vector<bool> kept(base.size(), false);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const CPersonRecord& r = *mine[i];
        const std::string name = ShownName(r.names[0][0], r.names[1][0]);
        const int b = mineToBase[i];
        if (b < 0) {
            out.push_back({Change::kAdded, name});
            continue;
        }
        kept[std::size_t(b)] = true;
        const CPersonBaseEntry& e = base[std::size_t(b)];
        if (r.flags != e.flags || StringsDigest(r) != e.strings)
            out.push_back({Change::kChanged, name});
    }
    for (std::size_t b = 0; b < base.size(); ++b)
        if (!kept[b])
            out.push_back({Change::kDeleted, ShownName(base[b].names[0], base[b].names[1])});
    return out;
}
