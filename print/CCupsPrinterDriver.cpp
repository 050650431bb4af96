/*
 * Answers questions about CUPS print queues, translating between the PPD's option keywords and the
 * integer codes that a driver state carries. Read does the fetching: on the first request for a
 * device it copies what it needs from CUPS and the PPD into a cached Queue, and the member
 * functions that ask about a device's choices work from that copy. Validate, SetOption and
 * GetOptions bring a state and the queue's lists together, and JobOptions turns the codes back
 * into keywords for a job. QueueNames and Describe ask CUPS directly and bypass the cache.
 */
#include "CCupsPrinterDriver.h"

#include <QFile>
#include <cstring>
#include <cups/cups.h>
#include <cups/ppd.h>

// The PPD interface is the one that lists a queue's vendor options (media types, input slots).
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {
int TenthsOfMm(float points)
{
    return static_cast<int>(points * 254.0f / 72.0f + 0.5f);
}

// Zero means the keyword is not in the table; Read then makes up a code from the choice's
// position.
int StandardPaperCode(const QString& keyword)
{
    static const std::map<QString, int> codes = {
        {"Letter", 1}, {"Legal", 5}, {"A3", 8},        {"A4", 9},  {"A5", 11},
        {"B4", 12},    {"B5", 13},   {"Postcard", 43}, {"A6", 70}, {"B6", 88}};
    const auto it = codes.find(keyword);
    return it == codes.end() ? 0 : it->second;
}

// Returns the first entry with the code, which matters because several sources can share one, such
// as two rolls that are both 257. The pointer leads into the list passed in, so it must not
// outlive that list or a change to it.
const CCupsPrinterDriver::Choice* FindCode(const std::vector<CCupsPrinterDriver::Choice>& list,
                                           int code)
{
    for (const auto& c : list)
        if (c.code == code)
            return &c;
    return nullptr;
}

// The counterpart of FindCode for the way from the option editor to a state; the keyword must
// match exactly, case included.
const CCupsPrinterDriver::Choice* FindKeyword(const std::vector<CCupsPrinterDriver::Choice>& list,
                                              const QString& keyword)
{
    for (const auto& c : list)
        if (c.keyword == keyword)
            return &c;
    return nullptr;
}

const CDriverOption* FindOption(const CDriverOptionList& list, const QString& keyword)
{
    for (const auto& o : list)
        if (o.keyword == keyword)
            return &o;
    return nullptr;
}

// A choice is a pair of PPD keyword and shown text, and only the keyword is compared.
bool HasChoice(const CDriverOption& option, const QString& choice)
{
    for (const auto& c : option.choices)
        if (c.first == choice)
            return true;
    return false;
}

// The options a driver state holds in its own fields rather than in its option map.
bool IsStateField(const QString& keyword)
{
    // Validate and JobOptions use this to keep these keywords out of the option map's path;
    // otherwise a job could name PageSize twice, once from the paper code and once from the map.
    static const QStringList fields = {"PageSize", "InputSlot", "MediaType", "cupsPrintQuality",
                                       "Borderless"};
    return fields.contains(keyword);
}

// Needs a PPD whose defaults are already marked, because the marked choice becomes the option's
// current value. Subgroups are walked by recursion after the group's own options, so the output
// keeps the PPD's order within a group.
void AddGroupOptions(ppd_group_t* group, CDriverOptionList& out)
{
    for (int i = 0; i < group->num_options; ++i) {
        const ppd_option_t& option = group->options[i];
        // The page region follows the page size; several-of choices have no single choice.
        if (option.ui == PPD_UI_PICKMANY || !strcmp(option.keyword, "PageRegion"))
            continue;
        CDriverOption o;
        o.keyword = QString::fromUtf8(option.keyword);
        o.text = QString::fromUtf8(option.text);
        if (o.text.isEmpty())
            o.text = o.keyword;
        for (int c = 0; c < option.num_choices; ++c) {
            QString text = QString::fromUtf8(option.choices[c].text);
            const QString keyword = QString::fromUtf8(option.choices[c].choice);
            o.choices.emplace_back(keyword, text.isEmpty() ? keyword : text);
            if (option.choices[c].marked)
                o.current = keyword;
        }
        // With no marked choice, the default that the PPD names for the option is taken instead.
        if (o.current.isEmpty())
            o.current = QString::fromUtf8(option.defchoice);
        if (!o.choices.empty())
            out.push_back(std::move(o));
    }
    for (int i = 0; i < group->num_subgroups; ++i)
        AddGroupOptions(&group->subgroups[i], out);
}

// Appends without clearing, so the caller must pass an empty list. Only code and text go out;
// keyword and dimensions stay inside the driver.
void ToList(const std::vector<CCupsPrinterDriver::Choice>& in, CDriverChoiceList& out)
{
    for (const auto& c : in)
        out.push_back({c.code, c.text});
}
} // namespace

CCupsPrinterDriver::CCupsPrinterDriver() = default;
CCupsPrinterDriver::~CCupsPrinterDriver() = default;

// A destination with an instance name is a saved set of options for a queue, not a queue of its
// own, so it is passed over. The names are copied into QStrings before the destination array is
// freed.
QStringList CCupsPrinterDriver::QueueNames()
{
    QStringList names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

// The result is emptied first, so a queue that CUPS does not know leaves no text from an earlier
// call.
bool CCupsPrinterDriver::Describe(const QString& device, Description& out)
{
    out = Description();
    const QByteArray name = device.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return false;
    // cupsGetOption gives null for an attribute the queue lacks, and fromUtf8 turns that into an
    // empty string.
    auto option = [dest](const char* key) {
        return QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options));
    };
    // The numbers are the IPP printer states: 3 idle, 4 processing, 5 stopped. A missing or other
    // value falls through to the unknown text.
    const QString state = option("printer-state");
    if (state == QLatin1String("3"))
        out.state = QStringLiteral("待機中");
    else if (state == QLatin1String("4"))
        out.state = QStringLiteral("印刷中");
    else if (state == QLatin1String("5"))
        out.state = QStringLiteral("停止");
    else
        out.state = QStringLiteral("不明");
    // A reason is added in brackets after the state, so state 5 with the reason media-empty reads
    // "停止 (media-empty)". The word none stands for no reason and is not shown.
    const QString reasons = option("printer-state-reasons");
    if (!reasons.isEmpty() && reasons != QLatin1String("none"))
        out.state += QStringLiteral(" (%1)").arg(reasons);
    out.type = option("printer-make-and-model");
    out.location = option("printer-location");
    out.comment = option("printer-info");
    cupsFreeDests(1, dest);
    return true;
}

// Fills the cache entry on first use and returns it from then on. The reference stays good while
// other queues are added, since std::map does not move its elements. A caller must look at valid
// before trusting the PPD lists, because the entry also comes back when the queue or its PPD could
// not be read.
const CCupsPrinterDriver::Queue& CCupsPrinterDriver::Read(const QString& device)
{
    Queue& q = m_queues[device];
    if (q.read)
        return q;
    // Set before the work starts, so a queue that fails is remembered as read and CUPS is not
    // asked again for it by this object.
    q.read = true;
    const QByteArray name = device.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return q;
    q.make = QString::fromUtf8(
        cupsGetOption("printer-make-and-model", dest->num_options, dest->options));
    // The marker names come as one comma-separated text: "Black,Cyan" gives cartridge 1 Black and
    // cartridge 2 Cyan. Empty parts are skipped and take up no number.
    const QStringList markers =
        QString::fromUtf8(cupsGetOption("marker-names", dest->num_options, dest->options))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < markers.size(); ++i)
        q.cartridges.push_back({int(i) + 1, markers[i].trimmed(), markers[i].trimmed()});
    cupsFreeDests(1, dest);

    // cupsGetPPD leaves a temporary copy of the PPD on disk that the caller must delete, so both
    // the failed open and the normal end remove it.
    const char* ppdPath = cupsGetPPD(name.constData());
    if (!ppdPath)
        return q;
    ppd_file_t* ppd = ppdOpenFile(ppdPath);
    if (!ppd) {
        QFile::remove(QString::fromLocal8Bit(ppdPath));
        return q;
    }
    // Has to come before the option groups and the defaults are read, since both look for marked
    // choices.
    ppdMarkDefaults(ppd);
    if (q.make.isEmpty() && ppd->manufacturer)
        q.make = QString::fromUtf8(ppd->manufacturer);
    // From here on the PPD is open. Maker and cartridges come from the queue's attributes and can
    // be filled even when this stays false.
    q.valid = true;

    // Builds one list from a PPD option, with codeOf choosing the code from keyword, position and
    // option. An option the PPD lacks gives an empty list, which Validate reads as no restriction.
    auto choices = [&](const char* keyword, auto codeOf) {
        std::vector<Choice> list;
        ppd_option_t* option = ppdFindOption(ppd, keyword);
        if (!option)
            return list;
        for (int i = 0; i < option->num_choices; ++i) {
            Choice c;
            c.keyword = QString::fromUtf8(option->choices[i].choice);
            c.text = QString::fromUtf8(option->choices[i].text);
            if (c.text.isEmpty())
                c.text = c.keyword;
            c.code = codeOf(c.keyword, i, option);
            list.push_back(c);
        }
        return list;
    };
    // Known papers keep their standard code and the rest are numbered by position: an unknown size
    // in fourth place, index 3, becomes 1003. Such a code therefore holds only for this queue's
    // order of choices.
    q.sizes = choices("PageSize", [&](const QString& k, int i, ppd_option_t*) {
        if (k == QLatin1String("Custom"))
            return 256;
        const int code = StandardPaperCode(k);
        return code ? code : 1000 + i;
    });
    for (auto& c : q.sizes) {
        // A size the PPD gives no dimensions for keeps 0 by 0, which GetPaperDimensions reports as
        // unknown.
        if (ppd_size_t* size = ppdPageSize(ppd, c.keyword.toUtf8().constData())) {
            c.width = TenthsOfMm(size->width);
            c.length = TenthsOfMm(size->length);
        }
    }
    ppd_size_t minSize{}, maxSize{};
    if (ppd->variable_sizes && ppdPageSizeLimits(ppd, &minSize, &maxSize)) {
        q.customSize = true;
        q.minWidth = TenthsOfMm(minSize.width);
        q.minLength = TenthsOfMm(minSize.length);
        q.maxWidth = TenthsOfMm(maxSize.width);
        q.maxLength = TenthsOfMm(maxSize.length);
        // The PPD may already list Custom as a page size; adding it again would show code 256
        // twice.
        if (!FindCode(q.sizes, 256))
            q.sizes.push_back({256, "Custom", QStringLiteral("ユーザー定義サイズ")});
    }
    // The order of the tests decides: a roll or disc source keeps 257 or 4 even when it is the
    // default, and only then does the default get 7. With Auto as the default, then Rear and Disc,
    // the codes are 7, 301 and 4. "CD" is matched in capitals only, so that the letters cd inside
    // another word do not count.
    q.sources = choices("InputSlot", [&](const QString& k, int i, ppd_option_t* option) {
        if (k.contains(QLatin1String("roll"), Qt::CaseInsensitive))
            return 257;
        if (k.contains(QLatin1String("disc"), Qt::CaseInsensitive) ||
            k.contains(QLatin1String("CD"), Qt::CaseSensitive))
            return 4;
        if (k == QString::fromUtf8(option->defchoice))
            return 7;
        return 300 + i;
    });
    // Counting from 1 leaves 0 free for a queue without media types, as the defaults below use it.
    q.media = choices("MediaType", [](const QString&, int i, ppd_option_t*) { return i + 1; });
    // Here 0 stays free too: Validate takes a quality of 0 as none chosen, and JobOptions then
    // finds no keyword to send.
    q.qualities = choices("cupsPrintQuality", [](const QString& k, int i, ppd_option_t*) {
        if (k == QLatin1String("High"))
            return 1;
        if (k == QLatin1String("Normal"))
            return 2;
        if (k == QLatin1String("Draft"))
            return 3;
        return 10 + i;
    });
    q.borderlessOption = ppdFindOption(ppd, "Borderless") != nullptr;
    for (const auto& c : q.sizes) {
        const ppd_size_t* size = ppdPageSize(ppd, c.keyword.toUtf8().constData());
        const bool named = c.keyword.contains(QLatin1String(".Borderless"), Qt::CaseInsensitive) ||
            c.keyword.contains(QLatin1String("FullBleed"), Qt::CaseInsensitive);
        // The printable area reaches the edge when its left and bottom margins are zero or less
        // and its right and top meet the full page size. A size of zero width is not counted.
        const bool edge = size && size->width > 0 && size->left <= 0 && size->bottom <= 0 &&
            size->right >= size->width && size->top >= size->length;
        q.borderlessSizes = q.borderlessSizes || named || edge;
    }
    if (q.borderlessOption || q.borderlessSizes) {
        // A constraint between borderless printing and a media type keeps that media out.
        auto refused = [ppd](const QString& media) {
            const QByteArray m = media.toUtf8();
            for (int i = 0; i < ppd->num_consts; ++i) {
                const ppd_const_t& k = ppd->consts[i];
                // Tests one order of a constraint, and the caller tries both because a PPD may
                // name the two options either way round. An empty choice in a constraint covers
                // the whole option, so Borderless True against MediaType with no choice refuses
                // each media type.
                auto pair = [&](const char* o1, const char* c1, const char* o2, const char* c2) {
                    return !std::strcmp(o1, "Borderless") && (!*c1 || !std::strcmp(c1, "True")) &&
                        !std::strcmp(o2, "MediaType") && (!*c2 || m == c2);
                };
                if (pair(k.option1, k.choice1, k.option2, k.choice2) ||
                    pair(k.option2, k.choice2, k.option1, k.choice1))
                    return true;
            }
            return false;
        };
        for (const auto& c : q.media)
            if (!refused(c.keyword))
                q.borderlessMedia.push_back(c);
    }
    for (int i = 0; i < ppd->num_groups; ++i)
        AddGroupOptions(&ppd->groups[i], q.options);

    // Turns the marked default into a code of the given list. The fallback serves when nothing is
    // marked or the marked keyword is not in the list.
    auto defaultCode = [&](const char* keyword, const std::vector<Choice>& list, int fallback) {
        if (ppd_choice_t* marked = ppdFindMarkedChoice(ppd, keyword))
            for (const auto& c : list)
                if (c.keyword == QString::fromUtf8(marked->choice))
                    return c.code;
        return fallback;
    };
    // A queue without page sizes falls back to 9, A4; otherwise the first listed size stands in
    // for a missing default.
    q.defaults.paperCode = defaultCode("PageSize", q.sizes, q.sizes.empty() ? 9 : q.sizes[0].code);
    q.defaults.source = defaultCode("InputSlot", q.sources, 7);
    q.defaults.mediaType = defaultCode("MediaType", q.media, q.media.empty() ? 0 : 1);
    q.defaults.quality = defaultCode("cupsPrintQuality", q.qualities, 0);
    // Bit 4 of the roll flags goes with source 257, the same pairing that Validate keeps.
    q.defaults.rollFlags = q.defaults.source == 257 ? 4 : 0;
    // Closing frees the strings and structures of the PPD, so it must follow the last use of ppd;
    // what the queue keeps has been copied by now.
    ppdClose(ppd);
    QFile::remove(QString::fromLocal8Bit(ppdPath));
    return q;
}

// Does not ask for valid, because the maker can be known from the queue's attributes alone.
QString CCupsPrinterDriver::GetMake(const QString& device)
{
    return Read(device).make;
}

bool CCupsPrinterDriver::GetDefaults(const QString& device, CPrinterDriverState& state)
{
    const Queue& q = Read(device);
    if (!q.valid)
        return false;
    state = q.defaults;
    return true;
}

// The list is cleared even on failure. True with an empty list means that the PPD was read but
// offers no such choices.
bool CCupsPrinterDriver::GetChoices(const QString& device, DriverList list, CDriverChoiceList& out)
{
    const Queue& q = Read(device);
    out.clear();
    if (!q.valid)
        return false;
    switch (list) {
    case DriverList::PaperSize: ToList(q.sizes, out); break;
    case DriverList::PaperSource: ToList(q.sources, out); break;
    case DriverList::MediaType: ToList(q.media, out); break;
    case DriverList::Quality: ToList(q.qualities, out); break;
    case DriverList::Cartridge: ToList(q.cartridges, out); break;
    case DriverList::BorderlessMedia: ToList(q.borderlessMedia, out); break;
    }
    return true;
}

// Depends on customSize alone, which Read sets only after the PPD gave its limits. The four
// outputs are left untouched on false.
bool CCupsPrinterDriver::GetUserSizeRange(const QString& device, int& minWidth, int& minLength,
                                          int& maxWidth, int& maxLength)
{
    const Queue& q = Read(device);
    if (!q.customSize)
        return false;
    minWidth = q.minWidth;
    minLength = q.minLength;
    maxWidth = q.maxWidth;
    maxLength = q.maxLength;
    return true;
}

// Dimensions are in tenths of a millimetre. The custom entry that Read adds itself has none, so
// code 256 from there gives false.
bool CCupsPrinterDriver::GetPaperDimensions(const QString& device, int code, int& width,
                                            int& length)
{
    const Choice* c = FindCode(Read(device).sizes, code);
    if (!c || c->width <= 0 || c->length <= 0)
        return false;
    width = c->width;
    length = c->length;
    return true;
}

// Paper number 54 is looked for by its dimensions, while other numbers pass through unchanged if
// the queue lists them as a code.
bool CCupsPrinterDriver::TranslatePaperNumber(const QString& device, int number, int& code)
{
    const Queue& q = Read(device);
    if (number == 54) {
        // The photo paper: the L size, 89 x 127 mm.
        for (const auto& c : q.sizes) {
            // The half millimetre of tolerance takes up the rounding from points: 252 by 360
            // points comes out as 889 by 1270 and still matches.
            if (std::abs(c.width - 890) <= 5 && std::abs(c.length - 1270) <= 5) {
                code = c.code;
                return true;
            }
        }
        return false;
    }
    if (!FindCode(q.sizes, number))
        return false;
    code = number;
    return true;
}

// Borderless is answered from the PPD option only; edge-to-edge page sizes do not count here. The
// disc tray is present when some source received code 4.
bool CCupsPrinterDriver::Supports(const QString& device, DriverFeature feature)
{
    const Queue& q = Read(device);
    switch (feature) {
    case DriverFeature::Borderless: return q.borderlessOption;
    case DriverFeature::Overhang: return false;
    case DriverFeature::DiscTray: return FindCode(q.sources, 4) != nullptr;
    }
    return false;
}

// Besides judging the state it adjusts it: quality, options and roll flags may differ afterwards.
// A later test can still fail once the quality has been replaced, so callers should pass a copy
// and keep it only on true.
bool CCupsPrinterDriver::Validate(const QString& device, CPrinterDriverState& state)
{
    const Queue& q = Read(device);
    if (!q.valid)
        return false;
    if (!q.sizes.empty() && !FindCode(q.sizes, state.paperCode))
        return false;
    // The limits themselves are allowed, and they are tested only for the user size on a queue
    // that has limits.
    if (state.paperCode == 256 && q.customSize &&
        (state.width < q.minWidth || state.width > q.maxWidth || state.length < q.minLength ||
         state.length > q.maxLength))
        return false;
    if (!q.sources.empty() && !FindCode(q.sources, state.source))
        return false;
    if (!q.media.empty() && !FindCode(q.media, state.mediaType))
        return false;
    // An unlisted quality is replaced by the default instead of being refused, so a caller can
    // tell from the changed value that the queue does not offer it.
    if (state.quality && !q.qualities.empty() && !FindCode(q.qualities, state.quality))
        state.quality = q.defaults.quality;
    if (state.borderless && !q.borderlessOption)
        return false;
    // Choices of another queue are dropped, not passed on.
    for (auto it = state.options.begin(); it != state.options.end();) {
        // erase returns the next element, so the iterator is advanced by hand only when the entry
        // stays.
        const CDriverOption* o = FindOption(q.options, it->first);
        if (!o || IsStateField(it->first) || !HasChoice(*o, it->second))
            it = state.options.erase(it);
        else
            ++it;
    }
    // Only bit 4 follows the source; the other flag bits pass through as they came.
    if (state.source == 257)
        state.rollFlags |= 4;
    else
        state.rollFlags &= ~4;
    return true;
}

// The result is a flat list in which each keyword is followed by its value. A code with no entry
// in the queue's list adds nothing, which leaves that option to the queue's own default.
QStringList CCupsPrinterDriver::JobOptions(const QString& device, const CPrinterDriverState& state)
{
    const Queue& q = Read(device);
    QStringList options;
    // The user size is written in millimetres with one decimal: 890 by 1270 tenths becomes
    // Custom.89.0x127.0mm.
    if (state.paperCode == 256 && q.customSize)
        options << QStringLiteral("PageSize")
                << QStringLiteral("Custom.%1x%2mm")
                       .arg(state.width / 10.0, 0, 'f', 1)
                       .arg(state.length / 10.0, 0, 'f', 1);
    else if (const Choice* c = FindCode(q.sizes, state.paperCode))
        options << QStringLiteral("PageSize") << c->keyword;
    if (const Choice* c = FindCode(q.sources, state.source))
        options << QStringLiteral("InputSlot") << c->keyword;
    if (const Choice* c = FindCode(q.media, state.mediaType))
        options << QStringLiteral("MediaType") << c->keyword;
    if (const Choice* c = FindCode(q.qualities, state.quality))
        options << QStringLiteral("cupsPrintQuality") << c->keyword;
    // False is sent as well as True, so that a queue whose default is borderless can be overruled
    // by the job.
    if (q.borderlessOption)
        options << QStringLiteral("Borderless")
                << (state.borderless ? QStringLiteral("True") : QStringLiteral("False"));
    // The state is const and may come unvalidated, so the test from Validate is repeated here as a
    // filter.
    for (const auto& [keyword, choice] : state.options) {
        const CDriverOption* o = FindOption(q.options, keyword);
        if (o && !IsStateField(keyword) && HasChoice(*o, choice))
            options << keyword << choice;
    }
    return options;
}

bool CCupsPrinterDriver::GetOptions(const QString& device, const CPrinterDriverState& state,
                                    CDriverOptionList& out)
{
    const Queue& q = Read(device);
    out.clear();
    if (!q.valid)
        return false;
    // Each option is copied, because the choices and the current value are changed for this state
    // while the cached list must keep the queue's defaults.
    for (CDriverOption o : q.options) {
        const Choice* c = nullptr;
        if (o.keyword == QLatin1String("PageSize")) {
            // The custom size is set from the paper, not chosen here.
            if (state.paperCode != 256)
                std::erase_if(o.choices, [](const auto& choice) {
                    return choice.first == QLatin1String("Custom");
                });
            else if (!HasChoice(o, QStringLiteral("Custom")))
                o.choices.emplace_back(QStringLiteral("Custom"),
                                       QStringLiteral("ユーザー定義サイズ"));
            c = FindCode(q.sizes, state.paperCode);
        } else if (o.keyword == QLatin1String("InputSlot")) {
            c = FindCode(q.sources, state.source);
        } else if (o.keyword == QLatin1String("MediaType")) {
            c = FindCode(q.media, state.mediaType);
        } else if (o.keyword == QLatin1String("cupsPrintQuality")) {
            c = FindCode(q.qualities, state.quality);
        } else if (o.keyword == QLatin1String("Borderless")) {
            o.current = state.borderless ? QStringLiteral("True") : QStringLiteral("False");
        } else {
            const auto it = state.options.find(o.keyword);
            // A stored choice that the option does not have is ignored, and the default stays
            // current.
            if (it != state.options.end() && HasChoice(o, it->second))
                o.current = it->second;
        }
        // A code that matches no entry likewise leaves the default showing.
        if (c)
            o.current = c->keyword;
        out.push_back(std::move(o));
    }
    return !out.empty();
}

// Changes the state without validating the combination as a whole. The keyword must be one of the
// queue's options; those with a field of their own are written there as a code, and the others go
// into the option map.
bool CCupsPrinterDriver::SetOption(const QString& device, CPrinterDriverState& state,
                                   const QString& keyword, const QString& choice)
{
    const Queue& q = Read(device);
    const CDriverOption* o = FindOption(q.options, keyword);
    if (!o)
        return false;
    // Leaves the field as it was when the choice is not in the list.
    auto setCode = [&](const std::vector<Choice>& list, int& field) {
        const Choice* c = FindKeyword(list, choice);
        if (!c)
            return false;
        field = c->code;
        return true;
    };
    if (keyword == QLatin1String("PageSize"))
        return setCode(q.sizes, state.paperCode);
    if (keyword == QLatin1String("InputSlot"))
        return setCode(q.sources, state.source);
    if (keyword == QLatin1String("MediaType"))
        return setCode(q.media, state.mediaType);
    if (keyword == QLatin1String("cupsPrintQuality"))
        return setCode(q.qualities, state.quality);
    if (!HasChoice(*o, choice))
        return false;
    // Choosing the default again removes the entry instead of storing it, so the option follows
    // the queue once more.
    if (keyword == QLatin1String("Borderless"))
        state.borderless = choice == QLatin1String("True") ? 1 : 0;
    else if (choice == o->current)
        state.options.erase(keyword);
    else
        state.options[keyword] = choice;
    return true;
}
