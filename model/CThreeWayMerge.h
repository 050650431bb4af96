// Putting the changes one running copy of the program made to a list of records it shares with
// other copies (the card records, the user sheets) onto the list another copy saved meanwhile:
// the one rule by which such lists are merged.
//
// Three versions of the list meet: the base (what this copy last read from or wrote to the
// file), mine (this copy's list now, each record knowing the base record it came from) and
// theirs (what the file holds now). The file keeps no identity of a record, so theirs is lined up
// with the base as a three-way comparison lines up lines, by contents and position: a record
// whose contents are unchanged, or whose names are unchanged, is the same record, wherever it now
// stands; between those that stayed in order, a record is paired with one at or near its place
// whose names are like its own (they begin or end alike) and that differs from it in few parts (a
// record changed there, its names as well). A base record left without a partner was deleted
// there; a record of theirs left without one was added there.
//
// Each change of mine then goes onto theirs. A record changed or deleted on both sides,
// differently, is a question: which version to keep. One whose marks alone changed here keeps
// this copy's marks and the other side's contents. Records added on either side are all kept,
// one added alike on both sides once. The order is theirs, unless this copy reordered its
// records, which then holds; the other side's additions follow at the end, and a record kept
// that the side whose order holds has not follows the nearest one before it that it has.
//
// A theirs that keeps fewer than half of the base's records (paired in any of these ways) is not
// taken for the base changed by another copy, but for another list put in its place or one that
// lost most of it (LooksReplaced): the caller says so, and may keep what this copy still has of
// the records theirs lacks (KeepWhatTheirsLacks) rather than take them for deleted there.
#pragma once

#include "platform/ContentDigest.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CThreeWayMerge {
public:
    // A record as the merge sees it.
    struct Entry {
        contentdigest::Digest content{}; // of what the file keeps of it, the marks left out
        WORD marks = 0;                  // what changes on its own (the print marks)
        std::string names[2];            // what the user knows it by (empty: nothing)
        // A hash of each of its parts (fields, lines) in order, 0 for an empty one: for base and
        // theirs, whose records are lined up by how much of them is the same.
        std::vector<std::uint32_t> parts;

        static std::uint32_t PartHash(const std::string& part);
    };
    using Entries = std::vector<Entry>;

    enum class Clash {
        kBothChanged,             // changed here, changed otherwise there
        kChangedHereDeletedThere, // changed here, deleted there
        kDeletedHereChangedThere, // deleted here, changed there
    };
    struct Question {
        std::size_t base = 0; // the record's place in the base
        Clash clash = Clash::kBothChanged;
        int mine = -1;   // its version here (-1: deleted here)
        int theirs = -1; // its version there (-1: deleted there)
    };
    // An answer for the record at a place of the base: kept while the question stays the same
    // (the same clash and the same version there), so that a merge done again after the file
    // changed once more asks only what is new.
    struct Answer {
        Clash clash = Clash::kBothChanged;
        contentdigest::Digest theirs{};
        bool keepMine = false;
    };
    using Answers = std::map<std::size_t, Answer>;

    // One record of the merged list: the contents of mine's record or of theirs', the marks of
    // mine's or of the one whose contents are taken; theirs: the file's record it stands for (-1:
    // a record new to the file).
    struct Pick {
        int mine = -1;
        int theirs = -1;
        bool mineContents = false;
        bool mineMarks = false;
    };

    // mineOrigin[i]: the base record mine[i] came from, -1 for one added here (a base record
    // claimed twice counts once: the later is added here). The lists must outlive the merge.
    CThreeWayMerge(const Entries& base, const Entries& mine, const std::vector<int>& mineOrigin,
                   const Entries& theirs);

    // Whether theirs keeps fewer than half of the base's records (and the base had some).
    bool LooksReplaced() const { return !m_base.empty() && m_nFound * 2 < m_base.size(); }
    // How many records of the base theirs keeps.
    std::size_t KeptThere() const { return m_nFound; }
    // The records theirs lacks are kept as this copy has them: no record of theirs is taken for
    // one of the base by likeness alone, and none this copy still has is taken for deleted.
    void KeepWhatTheirsLacks();

    // The records changed or deleted on both sides, in the base's order.
    const std::vector<Question>& Questions() const { return m_questions; }
    // The questions answers has no answer for.
    std::vector<Question> Unanswered(const Answers& answers) const;
    Answer AnswerOf(const Question& question, bool keepMine) const;
    // The merged list: a question without an answer keeps the other side's version.
    std::vector<Pick> Result(const Answers& answers) const;

private:
    enum class State { kUnchanged, kMarksOnly, kChanged, kDeleted };
    void Align();
    void Pair(std::size_t b, int t, bool byLikeness);
    void PairInGap(const std::vector<std::size_t>& bases, const std::vector<int>& theirs);
    void FindQuestions();
    std::optional<Pick> Outcome(std::size_t b, const Answers& answers) const;
    const Answer* Find(const Answers& answers, std::size_t b) const;

    const Entries& m_base;
    const Entries& m_mine;
    const Entries& m_theirs;
    std::vector<int> m_mineOf;      // [base] index in mine, -1 when deleted here
    std::vector<int> m_theirOf;     // [base] index in theirs, -1 when deleted there
    std::vector<int> m_baseOf;      // [theirs] index in base, -1 when added there
    std::vector<bool> m_byLikeness; // [base] paired with theirs by likeness alone
    std::vector<State> m_myState, m_theirState;
    std::vector<int> m_mineAdded; // indexes in mine
    std::vector<Question> m_questions;
    std::vector<int> m_questionAt; // [base] index in m_questions, -1 when none
    std::size_t m_nFound = 0;
    bool m_bMineReordered = false;
    bool m_bKeepLacking = false;
};
