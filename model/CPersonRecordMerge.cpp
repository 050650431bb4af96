#include "CPersonRecordMerge.h"

#include <cstdint>
#include <unordered_map>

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

// What the merge knows of a person; its parts only where it is lined up by them (base, theirs).
CThreeWayMerge::Entry EntryOf(const CPersonRecord& record, bool parts)
{
    CThreeWayMerge::Entry entry;
    entry.content = StringsDigest(record);
    entry.marks = record.flags;
    entry.names[0] = record.names[0][0];
    entry.names[1] = record.names[1][0];
    if (parts) {
        entry.parts.reserve(CPersonRecord::kStringCount);
        record.ForEachString([&](const std::string& s) {
            entry.parts.push_back(CThreeWayMerge::Entry::PartHash(s));
        });
    }
    return entry;
}

CThreeWayMerge::Entries EntriesOf(const PersonRecords& records, bool parts)
{
    CThreeWayMerge::Entries entries;
    entries.reserve(records.size());
    for (const auto& r : records)
        entries.push_back(EntryOf(*r, parts));
    return entries;
}

std::string ShownName(const std::string& japanese, const std::string& english)
{
    return japanese.empty() ? english : japanese;
}

// For each record of mine, the base place of the person it came from (-1: added), matched by
// identity; a second record of one identity counts as added.
std::vector<int> MineToBase(const PersonBase& base, const PersonRecords& mine)
{
    std::unordered_map<unsigned long long, std::size_t> at;
    for (std::size_t b = 0; b < base.size(); ++b)
        if (base.identities[b] != 0)
            at.emplace(base.identities[b], b);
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

PersonBase PersonBase::Of(const PersonRecords& records)
{
    PersonBase base;
    base.identities.reserve(records.size());
    for (const auto& r : records)
        base.identities.push_back(r->identity);
    base.entries = EntriesOf(records, true);
    return base;
}

CPersonRecordMerge::CPersonRecordMerge(const PersonBase& base, const PersonRecords& mine,
                                       const PersonRecords& theirs)
    : m_base(base), m_mine(mine), m_theirs(theirs), m_mineEntries(EntriesOf(mine, false)),
      m_theirEntries(EntriesOf(theirs, true)),
      m_merge(base.entries, m_mineEntries, MineToBase(base, mine), m_theirEntries)
{ }

std::vector<CPersonRecordMerge::Question>
CPersonRecordMerge::Of(const std::vector<CThreeWayMerge::Question>& questions) const
{
    std::vector<Question> out;
    out.reserve(questions.size());
    for (const CThreeWayMerge::Question& q : questions) {
        const CThreeWayMerge::Entry& base = m_base.entries[q.base];
        out.push_back({q.base, q.clash, q.mine >= 0 ? m_mine[std::size_t(q.mine)].get() : nullptr,
                       q.theirs >= 0 ? m_theirs[std::size_t(q.theirs)].get() : nullptr,
                       ShownName(base.names[0], base.names[1])});
    }
    return out;
}

CThreeWayMerge::Answer CPersonRecordMerge::AnswerOf(const Question& question, bool keepMine) const
{
    for (const CThreeWayMerge::Question& q : m_merge.Questions())
        if (q.base == question.base)
            return m_merge.AnswerOf(q, keepMine);
    return {};
}

PersonRecords CPersonRecordMerge::Result(const Answers& answers) const
{
    PersonRecords out;
    for (const CThreeWayMerge::Pick& pick : m_merge.Result(answers)) {
        const CPersonRecord* mine = pick.mine >= 0 ? m_mine[std::size_t(pick.mine)].get() : nullptr;
        const CPersonRecord* theirs =
            pick.theirs >= 0 ? m_theirs[std::size_t(pick.theirs)].get() : nullptr;
        auto r = std::make_unique<CPersonRecord>(pick.mineContents ? *mine : *theirs);
        if (pick.mineMarks)
            r->flags = mine->flags;
        else if (theirs)
            r->flags = theirs->flags;
        r->identity = theirs ? theirs->identity : 0;
        out.push_back(std::move(r));
    }
    return out;
}

bool CPersonRecordMerge::SameAsBase(const PersonBase& base, const PersonRecords& mine)
{
    if (base.size() != mine.size())
        return false;
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (mine[i]->identity != base.identities[i] || mine[i]->flags != base.entries[i].marks ||
            StringsDigest(*mine[i]) != base.entries[i].content)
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
        const CThreeWayMerge::Entry& e = base.entries[std::size_t(b)];
        if (r.flags != e.marks || StringsDigest(r) != e.content)
            out.push_back({Change::kChanged, name});
    }
    for (std::size_t b = 0; b < base.size(); ++b)
        if (!kept[b])
            out.push_back(
                {Change::kDeleted, ShownName(base.entries[b].names[0], base.entries[b].names[1])});
    return out;
}
