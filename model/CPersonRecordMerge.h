// Putting the changes one copy of the program made to the card records onto the records another
// copy saved meanwhile, by the rule of CThreeWayMerge.
//
// The base is what this copy last read from or wrote to the file (PersonBase, person by
// person); this copy's records keep the identity of the base person they came from
// (CPersonRecord::identity), so that what it added, changed and deleted is known exactly. A
// person is known by the Japanese and the English name, its parts are its 68 strings, and its
// marks are the print marks (the flags).
#pragma once

#include "CPersonRecord.h"
#include "CThreeWayMerge.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using PersonRecords = std::vector<std::unique_ptr<CPersonRecord>>;

// The base: each person's identity, and what the merge knows of the person.
struct PersonBase {
    std::vector<unsigned long long> identities;
    CThreeWayMerge::Entries entries;

    static PersonBase Of(const PersonRecords& records);
    std::size_t size() const { return identities.size(); }
    bool empty() const { return identities.empty(); }
};

class CPersonRecordMerge {
public:
    using Clash = CThreeWayMerge::Clash;
    using Answers = CThreeWayMerge::Answers;
    struct Question {
        std::size_t base = 0; // the person's place in the base
        Clash clash = Clash::kBothChanged;
        const CPersonRecord* mine = nullptr;   // null when deleted here
        const CPersonRecord* theirs = nullptr; // null when deleted there
        std::string baseName;                  // its name in the base (CP932)
    };

    // One change of this copy, for telling the user of persons not saved.
    struct Change {
        enum Kind { kAdded, kChanged, kDeleted } kind = kAdded;
        std::string name; // the Japanese name, else the English one (CP932)
    };

    // base: what the file held when this copy read or wrote it; mine: this copy's records now;
    // theirs: what the file holds now. All three must outlive the merge.
    CPersonRecordMerge(const PersonBase& base, const PersonRecords& mine,
                       const PersonRecords& theirs);

    // Whether the file holds fewer than half of the base's persons (CThreeWayMerge), and how
    // many it holds.
    bool LooksReplaced() const { return m_merge.LooksReplaced(); }
    std::size_t KeptThere() const { return m_merge.KeptThere(); }
    // The persons the file lacks are kept as this copy has them.
    void KeepWhatTheFileLacks() { m_merge.KeepWhatTheirsLacks(); }

    // The persons changed or deleted on both sides, in the base's order, and those answers has
    // no answer for.
    std::vector<Question> Questions() const { return Of(m_merge.Questions()); }
    std::vector<Question> Unanswered(const Answers& answers) const
    {
        return Of(m_merge.Unanswered(answers));
    }
    CThreeWayMerge::Answer AnswerOf(const Question& question, bool keepMine) const;
    // The merged records (copies): a question without an answer keeps the other side's
    // version. Each record keeps the identity of the file's record it stands for, and a person
    // new to the file has none (0).
    PersonRecords Result(const Answers& answers) const;

    // Whether mine holds exactly the persons of base, unchanged and in its order.
    static bool SameAsBase(const PersonBase& base, const PersonRecords& mine);
    // What mine added, changed and deleted since base.
    static std::vector<Change> Changes(const PersonBase& base, const PersonRecords& mine);

private:
    std::vector<Question> Of(const std::vector<CThreeWayMerge::Question>& questions) const;

    const PersonBase& m_base;
    const PersonRecords& m_mine;
    const PersonRecords& m_theirs;
    CThreeWayMerge::Entries m_mineEntries, m_theirEntries;
    CThreeWayMerge m_merge;
};
