// Putting the changes one copy of the program made to the card records onto the records another
// copy saved meanwhile.
//
// The file keeps no identity of a person, so the persons are told apart as follows. The base is
// what this copy last read from or wrote to the file (CPersonBaseEntry, person by person); this
// copy's records keep the identity of the base person they came from (CPersonRecord::identity),
// so that what it added, changed and deleted is known exactly. What the file holds now is matched
// to the base by contents: a person whose 68 strings are still there unchanged is the same
// person; a base person no longer there whose name (Japanese and English) a new person of the
// file bears was changed there; any other was deleted there, and the file's other persons were
// added there. Each change of this copy is then put onto the file's records: a person changed
// or deleted on both sides, differently, is a question (which version to keep), a person whose
// print marks alone changed keeps this copy's marks and the other side's strings, and added
// persons of both sides are all kept. The order is the file's, unless this copy reordered its
// persons (a sort, a move), which then holds; persons added on the other side follow at the end.
#pragma once

#include "CPersonRecord.h"
#include "platform/ContentDigest.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

using PersonRecords = std::vector<std::unique_ptr<CPersonRecord>>;

// One person of the base.
struct CPersonBaseEntry {
    unsigned long long identity = 0;
    contentdigest::Digest strings{}; // of the 68 strings
    std::string names[2];            // the Japanese and the English name
    WORD flags = 0;

    static CPersonBaseEntry Of(const CPersonRecord& record);
};
using PersonBase = std::vector<CPersonBaseEntry>;

class CPersonRecordMerge {
public:
    enum class Clash {
        kBothChanged,             // changed here, changed otherwise there
        kChangedHereDeletedThere, // changed here, deleted there
        kDeletedHereChangedThere, // deleted here, changed there
    };
    struct Question {
        std::size_t base = 0; // the person's place in the base
        Clash clash = Clash::kBothChanged;
        const CPersonRecord* mine = nullptr;   // null when deleted here
        const CPersonRecord* theirs = nullptr; // null when deleted there
    };
    // An answer for the person at a place of the base: kept while the question stays the same
    // (the same clash and the same version there), so that a merge done again after the file
    // changed once more asks only what is new.
    struct Answer {
        Clash clash = Clash::kBothChanged;
        contentdigest::Digest theirs{};
        bool keepMine = false;
    };
    using Answers = std::map<std::size_t, Answer>;

    // One change of this copy, for telling the user of persons not saved.
    struct Change {
        enum Kind { kAdded, kChanged, kDeleted } kind = kAdded;
        std::string name; // the Japanese name, else the English one (CP932)
    };

    // base: what the file held when this copy read or wrote it; mine: this copy's records now;
    // theirs: what the file holds now. All three must outlive the merge.
    CPersonRecordMerge(const PersonBase& base, const PersonRecords& mine,
                       const PersonRecords& theirs);

    // The persons changed or deleted on both sides, in the base's order.
    const std::vector<Question>& Questions() const { return m_questions; }
    // The questions answers has no answer for.
    std::vector<Question> Unanswered(const Answers& answers) const;
    static Answer AnswerOf(const Question& question, bool keepMine);
    // The merged records (copies): a question without an answer keeps the other side's
    // version. Each record keeps the identity of the file's record it stands for, and a person
    // new to the file has none (0).
    PersonRecords Result(const Answers& answers) const;

    // Whether mine holds exactly the persons of base, unchanged and in its order.
    static bool SameAsBase(const PersonBase& base, const PersonRecords& mine);
    // What mine added, changed and deleted since base.
    static std::vector<Change> Changes(const PersonBase& base, const PersonRecords& mine);

private:
    enum class State { kUnchanged, kMarksOnly, kChanged, kDeleted };
    // The outcome for the base person b: a copy of what is kept, or null.
    std::unique_ptr<CPersonRecord> Outcome(std::size_t b, const Answers& answers) const;
    const Answer* Find(const Answers& answers, std::size_t b) const;

    const PersonBase& m_base;
    const PersonRecords& m_mine;
    const PersonRecords& m_theirs;
    std::vector<int> m_mineOf;  // [base] index in mine, -1 when deleted here
    std::vector<int> m_theirOf; // [base] index in theirs, -1 when deleted there
    std::vector<State> m_myState, m_theirState;
    std::vector<int> m_mineAdded;  // indexes in mine
    std::vector<int> m_theirAdded; // indexes in theirs
    std::vector<contentdigest::Digest> m_theirDigest;
    std::vector<Question> m_questions;
    std::vector<int> m_questionAt; // [base] index in m_questions, -1 when none
    bool m_mineReordered = false;
};
