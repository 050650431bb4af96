#include "CThreeWayMerge.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

// How far from its place a record of theirs is looked for by its contents.
constexpr std::size_t kNear = 8;

struct DigestHash {
    std::size_t operator()(const contentdigest::Digest& d) const { return std::size_t(d[0]); }
};

// Whether the names of a and b, where both have one, are all the same (and there is one).
bool SameNames(const CThreeWayMerge::Entry& a, const CThreeWayMerge::Entry& b)
{
    bool any = false;
    for (int k = 0; k < 2; ++k) {
        if (a.names[k].empty() || b.names[k].empty())
            continue;
        if (a.names[k] != b.names[k])
            return false;
        any = true;
    }
    return any;
}

// Whether one name may be the other changed: what they begin and end with alike is at least
// half of the longer.
bool SimilarName(const std::string& a, const std::string& b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t front = 0;
    while (front < shorter && a[front] == b[front])
        ++front;
    std::size_t back = 0;
    while (back < shorter - front && a[a.size() - 1 - back] == b[b.size() - 1 - back])
        ++back;
    return (front + back) * 2 >= std::max(a.size(), b.size());
}

// Whether b may be a changed: their names, where both have one, are similar (and there is one),
// and no more of their parts differ than are the same, and two.
bool Alike(const CThreeWayMerge::Entry& a, const CThreeWayMerge::Entry& b)
{
    bool any = false;
    for (int k = 0; k < 2; ++k) {
        if (a.names[k].empty() || b.names[k].empty())
            continue;
        if (!SimilarName(a.names[k], b.names[k]))
            return false;
        any = true;
    }
    if (!any)
        return false;
    const std::size_t n = std::max(a.parts.size(), b.parts.size());
    std::size_t same = 0, differ = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t x = i < a.parts.size() ? a.parts[i] : 0;
        const std::uint32_t y = i < b.parts.size() ? b.parts[i] : 0;
        if (x == y)
            same += x != 0;
        else
            ++differ;
    }
    return differ <= same + 2;
}

// The longest run of pairs (sorted by their first) whose seconds rise too: the indexes of its
// pairs.
std::vector<std::size_t> LongestRising(const std::vector<std::pair<std::size_t, int>>& pairs)
{
    std::vector<std::size_t> tails; // [length - 1] the pair ending the best run of that length
    std::vector<int> before(pairs.size(), -1);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[i].second,
                                         [&](std::size_t k, int t) { return pairs[k].second < t; });
        if (at != tails.begin())
            before[i] = int(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<std::size_t> run;
    for (int i = tails.empty() ? -1 : int(tails.back()); i >= 0; i = before[std::size_t(i)])
        run.push_back(std::size_t(i));
    std::reverse(run.begin(), run.end());
    return run;
}

} // namespace

std::uint32_t CThreeWayMerge::Entry::PartHash(const std::string& part)
{
    if (part.empty())
        return 0;
    const std::size_t h = std::hash<std::string>()(part);
    const std::uint32_t folded = std::uint32_t(h ^ (std::uint64_t(h) >> 32));
    return folded == 0 ? 1 : folded;
}

CThreeWayMerge::CThreeWayMerge(const Entries& base, const Entries& mine,
                               const std::vector<int>& mineOrigin, const Entries& theirs)
    : m_base(base), m_mine(mine), m_theirs(theirs)
{
    const std::size_t n = base.size();
    m_mineOf.assign(n, -1);
    m_myState.assign(n, State::kDeleted);
    int last = -1;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const int b = i < mineOrigin.size() ? mineOrigin[i] : -1;
        if (b < 0 || std::size_t(b) >= n || m_mineOf[std::size_t(b)] >= 0) {
            m_mineAdded.push_back(int(i));
            continue;
        }
        m_bMineReordered = m_bMineReordered || b < last;
        last = b;
        m_mineOf[std::size_t(b)] = int(i);
        const Entry& e = base[std::size_t(b)];
        m_myState[std::size_t(b)] = mine[i].content != e.content ? State::kChanged
            : mine[i].marks != e.marks                           ? State::kMarksOnly
                                                                 : State::kUnchanged;
    }
    Align();
    FindQuestions();
}

void CThreeWayMerge::Pair(std::size_t b, int t, bool byLikeness)
{
    m_theirOf[b] = t;
    m_baseOf[std::size_t(t)] = int(b);
    m_byLikeness[b] = byLikeness;
    m_theirState[b] =
        m_theirs[std::size_t(t)].content == m_base[b].content ? State::kUnchanged : State::kChanged;
    ++m_nFound;
}

void CThreeWayMerge::Align()
{
    const std::size_t n = m_base.size();
    m_theirOf.assign(n, -1);
    m_baseOf.assign(m_theirs.size(), -1);
    m_byLikeness.assign(n, false);
    m_theirState.assign(n, State::kDeleted);

    // The same contents, in order where a record is there more than once.
    std::unordered_map<contentdigest::Digest, std::deque<int>, DigestHash> byContents;
    for (std::size_t t = 0; t < m_theirs.size(); ++t)
        byContents[m_theirs[t].content].push_back(int(t));
    for (std::size_t b = 0; b < n; ++b) {
        const auto it = byContents.find(m_base[b].content);
        if (it == byContents.end() || it->second.empty())
            continue;
        Pair(b, it->second.front(), false);
        it->second.pop_front();
    }
    // The same names, found by the first, else by the second.
    for (int k = 0; k < 2; ++k) {
        std::unordered_map<std::string, std::vector<int>> byName;
        for (std::size_t t = 0; t < m_theirs.size(); ++t)
            if (m_baseOf[t] < 0 && !m_theirs[t].names[k].empty())
                byName[m_theirs[t].names[k]].push_back(int(t));
        for (std::size_t b = 0; b < n; ++b) {
            if (m_theirOf[b] >= 0 || m_base[b].names[k].empty())
                continue;
            const auto it = byName.find(m_base[b].names[k]);
            if (it == byName.end())
                continue;
            for (int t : it->second) {
                if (m_baseOf[std::size_t(t)] < 0 &&
                    SameNames(m_base[b], m_theirs[std::size_t(t)])) {
                    Pair(b, t, false);
                    break;
                }
            }
        }
    }

    // The pairs that stayed in order mark the stretches the others are lined up in.
    std::vector<std::pair<std::size_t, int>> pairs;
    for (std::size_t b = 0; b < n; ++b)
        if (m_theirOf[b] >= 0)
            pairs.emplace_back(b, m_theirOf[b]);
    const std::vector<std::size_t> anchors = LongestRising(pairs);
    const auto stretch = [&](std::size_t fromB, std::size_t toB, int fromT, int toT) {
        std::vector<std::size_t> bases;
        std::vector<int> theirs;
        for (std::size_t b = fromB; b < toB; ++b)
            if (m_theirOf[b] < 0)
                bases.push_back(b);
        for (int t = fromT; t < toT; ++t)
            if (m_baseOf[std::size_t(t)] < 0)
                theirs.push_back(t);
        PairInGap(bases, theirs);
    };
    std::size_t fromB = 0;
    int fromT = 0;
    for (std::size_t a : anchors) {
        stretch(fromB, pairs[a].first, fromT, pairs[a].second);
        fromB = pairs[a].first + 1;
        fromT = pairs[a].second + 1;
    }
    stretch(fromB, n, fromT, int(m_theirs.size()));
}

void CThreeWayMerge::PairInGap(const std::vector<std::size_t>& bases,
                               const std::vector<int>& theirs)
{
    std::size_t next = 0; // pairs keep their order
    for (std::size_t p = 0; p < bases.size(); ++p) {
        const std::size_t from = std::max(next, p > kNear ? p - kNear : 0);
        const std::size_t to = std::min(theirs.size(), p + kNear + 1);
        for (std::size_t q = from; q < to; ++q) {
            if (Alike(m_base[bases[p]], m_theirs[std::size_t(theirs[q])])) {
                Pair(bases[p], theirs[q], true);
                next = q + 1;
                break;
            }
        }
    }
}

void CThreeWayMerge::KeepWhatTheirsLacks()
{
    m_bKeepLacking = true;
    for (std::size_t b = 0; b < m_base.size(); ++b) {
        if (!m_byLikeness[b])
            continue;
        m_baseOf[std::size_t(m_theirOf[b])] = -1;
        m_theirOf[b] = -1;
        m_byLikeness[b] = false;
        m_theirState[b] = State::kDeleted;
        --m_nFound;
    }
    FindQuestions();
}

void CThreeWayMerge::FindQuestions()
{
    m_questions.clear();
    m_questionAt.assign(m_base.size(), -1);
    for (std::size_t b = 0; b < m_base.size(); ++b) {
        const State mine = m_myState[b], theirs = m_theirState[b];
        Question q;
        q.base = b;
        q.mine = m_mineOf[b];
        q.theirs = m_theirOf[b];
        if (mine == State::kChanged && theirs == State::kChanged &&
            m_mine[std::size_t(q.mine)].content != m_theirs[std::size_t(q.theirs)].content)
            q.clash = Clash::kBothChanged;
        else if (mine == State::kChanged && theirs == State::kDeleted && !m_bKeepLacking)
            q.clash = Clash::kChangedHereDeletedThere;
        else if (mine == State::kDeleted && theirs == State::kChanged)
            q.clash = Clash::kDeletedHereChangedThere;
        else
            continue;
        m_questionAt[b] = int(m_questions.size());
        m_questions.push_back(q);
    }
}

CThreeWayMerge::Answer CThreeWayMerge::AnswerOf(const Question& question, bool keepMine) const
{
    Answer answer;
    answer.clash = question.clash;
    if (question.theirs >= 0)
        answer.theirs = m_theirs[std::size_t(question.theirs)].content;
    answer.keepMine = keepMine;
    return answer;
}

const CThreeWayMerge::Answer* CThreeWayMerge::Find(const Answers& answers, std::size_t b) const
{
    const auto it = answers.find(b);
    if (it == answers.end() || m_questionAt[b] < 0)
        return nullptr;
    const Answer now = AnswerOf(m_questions[std::size_t(m_questionAt[b])], false);
    return it->second.clash == now.clash && it->second.theirs == now.theirs ? &it->second : nullptr;
}

std::vector<CThreeWayMerge::Question> CThreeWayMerge::Unanswered(const Answers& answers) const
{
    std::vector<Question> out;
    for (const Question& q : m_questions)
        if (!Find(answers, q.base))
            out.push_back(q);
    return out;
}

std::optional<CThreeWayMerge::Pick> CThreeWayMerge::Outcome(std::size_t b,
                                                            const Answers& answers) const
{
    const int mine = m_mineOf[b], theirs = m_theirOf[b];
    const Answer* answer = Find(answers, b);
    const bool keepMine = answer && answer->keepMine;
    const bool marked = mine >= 0 && m_mine[std::size_t(mine)].marks != m_base[b].marks;
    // This copy's record, new to the file.
    const Pick mineAlone{mine, -1, true, true};
    switch (m_myState[b]) {
    case State::kUnchanged:
        if (theirs >= 0)
            return Pick{-1, theirs, false, false};
        return m_bKeepLacking ? std::optional<Pick>(mineAlone) : std::nullopt;
    case State::kMarksOnly:
        if (theirs >= 0)
            return Pick{mine, theirs, false, true};
        return m_bKeepLacking ? std::optional<Pick>(mineAlone) : std::nullopt;
    case State::kChanged:
        switch (m_theirState[b]) {
        case State::kChanged:
            if (!keepMine ||
                m_mine[std::size_t(mine)].content == m_theirs[std::size_t(theirs)].content)
                return Pick{mine, theirs, false, marked};
            return Pick{mine, theirs, true, marked};
        case State::kDeleted:
            return keepMine || m_bKeepLacking ? std::optional<Pick>(mineAlone) : std::nullopt;
        default: return Pick{mine, theirs, true, marked};
        }
    case State::kDeleted:
        if (m_theirState[b] == State::kChanged && !keepMine)
            return Pick{-1, theirs, false, false};
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<CThreeWayMerge::Pick> CThreeWayMerge::Result(const Answers& answers) const
{
    struct Item {
        long long major;
        int minor;
        long long order;
        Pick pick;
    };
    std::vector<Item> items;
    const auto add = [&](long long major, int minor, long long order, std::optional<Pick> pick) {
        if (pick)
            items.push_back({major, minor, order, *pick});
    };
    // A record added alike on both sides is there once: each addition of mine finds its twin
    // among the other side's.
    std::vector<int> twinOfMine(m_mine.size(), -1), twinOfTheirs(m_theirs.size(), -1);
    {
        std::unordered_map<contentdigest::Digest, std::deque<int>, DigestHash> added;
        for (std::size_t t = 0; t < m_theirs.size(); ++t)
            if (m_baseOf[t] < 0)
                added[m_theirs[t].content].push_back(int(t));
        for (int i : m_mineAdded) {
            const auto it = added.find(m_mine[std::size_t(i)].content);
            if (it == added.end() || it->second.empty())
                continue;
            twinOfMine[std::size_t(i)] = it->second.front();
            twinOfTheirs[std::size_t(it->second.front())] = i;
            it->second.pop_front();
        }
    }
    // The side whose order holds; the base records missing from it follow the nearest record
    // before them that it has, and the other side's additions go at the end.
    const bool mineFirst = m_bMineReordered;
    const std::vector<int>& placeOf = mineFirst ? m_mineOf : m_theirOf;
    const std::size_t primarySize = mineFirst ? m_mine.size() : m_theirs.size();
    std::vector<int> baseAt(primarySize, -1);
    for (std::size_t b = 0; b < m_base.size(); ++b)
        if (placeOf[b] >= 0)
            baseAt[std::size_t(placeOf[b])] = int(b);
    for (std::size_t k = 0; k < primarySize; ++k) {
        const int i = int(k);
        if (baseAt[k] >= 0)
            add(i, 0, 0, Outcome(std::size_t(baseAt[k]), answers));
        else if (mineFirst)
            add(i, 0, 0, Pick{i, twinOfMine[k], true, true});
        else
            add(i, 0, 0, Pick{-1, i, false, false});
    }
    long long before = -1;
    for (std::size_t b = 0; b < m_base.size(); ++b) {
        if (placeOf[b] >= 0)
            before = placeOf[b];
        else
            add(before, 1, (long long)b, Outcome(b, answers));
    }
    if (mineFirst) {
        for (std::size_t t = 0; t < m_theirs.size(); ++t)
            if (m_baseOf[t] < 0 && twinOfTheirs[t] < 0)
                add((long long)primarySize, 2, (long long)t, Pick{-1, int(t), false, false});
    } else {
        for (int i : m_mineAdded)
            if (twinOfMine[std::size_t(i)] < 0)
                add((long long)primarySize, 2, i, Pick{i, -1, true, true});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return std::tie(a.major, a.minor, a.order) < std::tie(b.major, b.minor, b.order);
    });
    std::vector<Pick> out;
    out.reserve(items.size());
    for (const Item& item : items)
        out.push_back(item.pick);
    return out;
}
