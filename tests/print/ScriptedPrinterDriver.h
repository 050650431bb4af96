// A scripted printer driver for the adapter and setup dialog tests.
#pragma once

#include "print/CPrinterDriver.h"

#include <map>
#include <set>

// Answers printer-driver queries from tables that a test fills in. A queue is entered in `queues`
// under its name, and Find looks it up for the overrides, which report failure or an empty make
// for a name that is not there. GetDefaults copies a state out to the caller; SetOption and
// Validate then change that copy, and GetOptions and JobOptions read it back. The scripted
// defaults and options stay as the test wrote them, so several states can be worked on from one
// queue.
struct ScriptedQueue {
    QString make;
    bool defaultsReadable = true;
    CPrinterDriverState defaults;
    std::map<DriverList, CDriverChoiceList> lists;
    std::map<int, std::pair<int, int>> dimensions;
    bool hasRange = true;
    int minW = 500, minL = 500, maxW = 3290, maxL = 4830;
    std::map<int, int> numbers; // maker's paper number -> paper code
    std::set<DriverFeature> features;
    std::set<int> slowMedia; // media that do not take quality 2
    std::set<int> refusedMedia;
    // The queue's options for the editor, current = the default. "MediaType" choices are the
    // media codes as text and go into the state's media type; others into its option map.
    CDriverOptionList options;
};

class ScriptedPrinterDriver : public CPrinterDriver {
public:
    std::map<QString, ScriptedQueue> queues;
    int validations = 0;

    // Null for an unknown name. The pointer leads to the map's own entry, so it stays valid while
    // other queues are added.
    ScriptedQueue* Find(const QString& d)
    {
        auto it = queues.find(d);
        return it == queues.end() ? nullptr : &it->second;
    }
    QString GetMake(const QString& d) override { return Find(d) ? Find(d)->make : QString(); }
    bool GetDefaults(const QString& d, CPrinterDriverState& s) override
    {
        if (!Find(d) || !Find(d)->defaultsReadable)
            return false;
        s = Find(d)->defaults;
        return true;
    }
    bool GetChoices(const QString& d, DriverList list, CDriverChoiceList& out) override
    {
        if (!Find(d))
            return false;
        // A list that was not scripted comes out empty with true, since operator[] creates the
        // entry; false is kept for an unknown queue.
        out = Find(d)->lists[list];
        return true;
    }
    bool GetUserSizeRange(const QString& d, int& a, int& b, int& c, int& e) override
    {
        ScriptedQueue* q = Find(d);
        if (!q || !q->hasRange)
            return false;
        a = q->minW, b = q->minL, c = q->maxW, e = q->maxL;
        return true;
    }
    bool GetPaperDimensions(const QString& d, int code, int& w, int& l) override
    {
        ScriptedQueue* q = Find(d);
        if (!q || !q->dimensions.count(code))
            return false;
        // The count check above keeps operator[] from adding a 0 x 0 size for an unknown code.
        std::tie(w, l) = q->dimensions[code];
        return true;
    }
    bool TranslatePaperNumber(const QString& d, int number, int& code) override
    {
        ScriptedQueue* q = Find(d);
        if (!q || !q->numbers.count(number))
            return false;
        code = q->numbers[number];
        return true;
    }
    bool Supports(const QString& d, DriverFeature f) override
    {
        return Find(d) && Find(d)->features.count(f);
    }
    // Corrects the state in place and still returns true; false means refused, with the state
    // untouched. Refused calls are counted too.
    bool Validate(const QString& d, CPrinterDriverState& s) override
    {
        ++validations;
        ScriptedQueue* q = Find(d);
        if (!q || q->refusedMedia.count(s.mediaType))
            return false;
        if (s.quality == 2 && q->slowMedia.count(s.mediaType))
            s.quality = 1;
        // A state without bit 4 gains all three bits, so flags of 1 become 29; with bit 4 set, the
        // flags stay as they are.
        if (s.source == 257 && !(s.rollFlags & 4))
            s.rollFlags |= 4 | 8 | 16;
        return true;
    }
    QStringList JobOptions(const QString&, const CPrinterDriverState& s) override
    {
        QStringList options{QStringLiteral("PageSize"), QString::number(s.paperCode),
                            QStringLiteral("MediaType"), QString::number(s.mediaType)};
        for (const auto& [keyword, choice] : s.options)
            options << keyword << choice;
        return options;
    }
    bool GetOptions(const QString& d, const CPrinterDriverState& s, CDriverOptionList& out) override
    {
        out.clear();
        if (!Find(d))
            return false;
        // Taken by value: writing the state's choice into `current` must not change the queue's
        // default, which SetOption compares against.
        for (CDriverOption o : Find(d)->options) {
            if (o.keyword == QLatin1String("MediaType"))
                o.current = QString::number(s.mediaType);
            else if (s.options.count(o.keyword))
                o.current = s.options.at(o.keyword);
            out.push_back(o);
        }
        return !out.empty();
    }
    bool SetOption(const QString& d, CPrinterDriverState& s, const QString& keyword,
                   const QString& choice) override
    {
        if (!Find(d))
            return false;
        for (const CDriverOption& o : Find(d)->options) {
            if (o.keyword != keyword)
                continue;
            // Choosing the default again erases the entry, so the map holds just the departures
            // from the defaults. The choice is not checked against the option's list.
            if (keyword == QLatin1String("MediaType"))
                s.mediaType = choice.toInt();
            else if (choice == o.current)
                s.options.erase(keyword);
            else
                s.options[keyword] = choice;
            return true;
        }
        return false;
    }
};
