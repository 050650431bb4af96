#include "CFontList.h"

#include "graphics/CArchive.h"
#include "graphics/SjisString.h"
#include "platform/Cp932.h"
#include "platform/FaceNames.h"

#include <QCollator>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace {

FcConfig* g_config = nullptr;

// The face name stored in a record: at most 31 bytes of whole characters.
void SetFace(ENUMLOGFONT& record, std::string face)
{
    SjisTruncate(face, CFontList::kMaxFaceBytes);
    std::memset(record.elfLogFont.lfFaceName, 0, sizeof record.elfLogFont.lfFaceName);
    std::memcpy(record.elfLogFont.lfFaceName, face.data(), face.size());
}

void SetFixed(CHAR* dst, std::size_t size, std::string text)
{
    SjisTruncate(text, size - 1);
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), text.size());
}

// A record of a stored table: all zero but the face name.
std::unique_ptr<ENUMLOGFONT> BlankRecord()
{
    auto r = std::make_unique<ENUMLOGFONT>();
    std::memset(static_cast<void*>(r.get()), 0, sizeof(ENUMLOGFONT));
    return r;
}

QString FcText(const FcChar8* s)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

// One outline family as fontconfig lists it, with its most regular face.
struct Family {
    QStringList names;     // every name of the family, in fontconfig's order
    QStringList languages; // the language of each name
    bool japanese = false; // covers Japanese
    int score = -1;        // how far the chosen face is from regular upright (lower is better)
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    int spacing = FC_PROPORTIONAL;
    QString style;
    QString fullName;
};

QString FirstString(FcPattern* p, const char* object, const char* langObject)
{
    // The name in Japanese when there is one, else the first.
    FcChar8* value = nullptr;
    QString first;
    for (int i = 0; FcPatternGetString(p, object, i, &value) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        const QString text = FcText(value);
        if (i == 0)
            first = text;
        if (langObject && FcPatternGetString(p, langObject, i, &lang) == FcResultMatch &&
            FcText(lang).startsWith(QLatin1String("ja")) && cp932::CanEncode(text))
            return text;
    }
    return first;
}

bool IsOutlineFormat(FcPattern* p)
{
    FcChar8* format = nullptr;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    const QString f = FcText(format);
    return f == QLatin1String("TrueType") || f == QLatin1String("CFF");
}

std::vector<Family> ListFamilies()
{
    std::vector<Family> families;
    std::lock_guard lock(FontConfigMutex());
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FONTFORMAT, FC_LANG, FC_STYLE, FC_FULLNAME,
                         FC_FULLNAMELANG, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(g_config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return families;

    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        if (!IsOutlineFormat(p))
            continue;
        Family f;
        FcChar8* value = nullptr;
        for (int n = 0; FcPatternGetString(p, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
            f.names << FcText(value);
            FcChar8* lang = nullptr;
            f.languages << (FcPatternGetString(p, FC_FAMILYLANG, n, &lang) == FcResultMatch
                                ? FcText(lang)
                                : QString());
        }
        if (f.names.isEmpty())
            continue;
        FcLangSet* langs = nullptr;
        f.japanese = FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
        FcPatternGetInteger(p, FC_SPACING, 0, &f.spacing);
        f.style = FirstString(p, FC_STYLE, nullptr);
        f.fullName = FirstString(p, FC_FULLNAME, FC_FULLNAMELANG);
        f.score = std::abs(f.weight - FC_WEIGHT_REGULAR) + (f.slant != FC_SLANT_ROMAN ? 1000 : 0);

        // One entry per family (keyed by its first name), keeping its most regular face.
        auto same = std::find_if(families.begin(), families.end(), [&](const Family& g) {
            return g.names.first() == f.names.first();
        });
        if (same == families.end()) {
            families.push_back(std::move(f));
        } else {
            same->japanese = same->japanese || f.japanese;
            if (f.score < same->score) {
                const bool japanese = same->japanese;
                *same = std::move(f);
                same->japanese = japanese;
            }
        }
    }
    FcFontSetDestroy(set);
    return families;
}

// The name a family is listed under: the Japanese one when code page 932 holds it, else the
// first one it holds; empty when it holds none.
std::string ListedName(const Family& f)
{
    for (int i = 0; i < f.names.size(); ++i)
        if (f.languages.value(i).startsWith(QLatin1String("ja")) && cp932::CanEncode(f.names[i]))
            return cp932::FromQString(f.names[i]);
    for (const QString& n : f.names)
        if (cp932::CanEncode(n))
            return cp932::FromQString(n);
    return {};
}

std::unique_ptr<ENUMLOGFONT> MakeRecord(const Family& f, const std::string& face)
{
    auto r = BlankRecord();
    LOGFONT& lf = r->elfLogFont;
    lf.lfWeight = FcWeightToOpenType(f.weight);
    if (lf.lfWeight <= 0)
        lf.lfWeight = FW_NORMAL;
    lf.lfItalic = f.slant != FC_SLANT_ROMAN ? 1 : 0;
    lf.lfCharSet = f.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = BYTE((f.spacing >= FC_DUAL ? FIXED_PITCH : VARIABLE_PITCH) | FF_DONTCARE);
    SetFace(*r, face);
    SetFixed(r->elfFullName, sizeof r->elfFullName,
             cp932::CanEncode(f.fullName) ? cp932::FromQString(f.fullName) : face);
    SetFixed(r->elfStyle, sizeof r->elfStyle, cp932::FromQString(f.style));
    return r;
}

// The comparison key: width, kana type and case folded, then Japanese collation.
QString FoldedName(const std::string& face)
{
    QString s = cp932::ToQString(face).normalized(QString::NormalizationForm_KC);
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
            c = QChar(char16_t(u - 0x60));
    }
    return s.toCaseFolded();
}

} // namespace

const int kFontSizes[kFontSizeCount] = {5,  6,  7,  8,  9,  10, 11, 12, 14, 16,
                                        18, 20, 22, 24, 26, 28, 36, 48, 72};

CFontList::CFontList() = default;
CFontList::~CFontList() = default;

const CFontList& CFontList::Installed()
{
    static CFontList list;
    static std::once_flag once;
    std::call_once(once, [] { list.Enumerate(nullptr); });
    return list;
}

void CFontList::SetFontConfig(_FcConfig* config)
{
    g_config = config;
}

void CFontList::RemoveAll()
{
    m_records.clear();
}

BOOL CFontList::Enumerate(CDC*)
{
    RemoveAll();
    const std::vector<Family> families = ListFamilies();
    for (const Family& f : families) {
        const std::string face = ListedName(f);
        if (face.empty() || face[0] == '@')
            continue;
        auto record = MakeRecord(f, face);
        if (!FindFace(FaceName(*record)))
            m_records.push_back(std::move(record));
    }
    // The Windows faces that stored documents name, under the family they are drawn with.
    for (const auto& [windowsFace, installed] : FaceNameTable()) {
        const std::string face = cp932::FromQString(windowsFace);
        if (face.empty() || face[0] == '@' || FindFace(face))
            continue;
        for (const Family& f : families) {
            if (f.names.contains(installed, Qt::CaseInsensitive)) {
                m_records.push_back(MakeRecord(f, face));
                break;
            }
        }
    }
    return m_records.empty() ? FALSE : TRUE;
}

void CFontList::Sort(BOOL ascending)
{
    QCollator collator(QLocale(QLocale::Japanese, QLocale::Japan));
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    struct Item {
        std::unique_ptr<ENUMLOGFONT> record;
        QCollatorSortKey key;
    };
    std::vector<Item> remaining;
    remaining.reserve(m_records.size());
    for (auto& r : m_records) {
        QCollatorSortKey key = collator.sortKey(FoldedName(FaceName(*r)));
        remaining.push_back({std::move(r), std::move(key)});
    }
    m_records.clear();

    // Each step takes the last of the smallest (largest) remaining names, so that equal names
    // come out in the reverse of their previous order.
    while (!remaining.empty()) {
        std::size_t candidate = 0;
        for (std::size_t i = 1; i < remaining.size(); ++i) {
            const int c = remaining[candidate].key.compare(remaining[i].key);
            if (ascending ? !(c < 0) : !(c > 0))
                candidate = i;
        }
        m_records.push_back(std::move(remaining[candidate].record));
        remaining.erase(remaining.begin() + std::ptrdiff_t(candidate));
    }
}

void CFontList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(m_records.size());
        for (const auto& r : m_records)
            ar << FaceName(*r);
        return;
    }
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        std::string face;
        ar >> face;
        AddFace(face);
    }
}

const ENUMLOGFONT* CFontList::FindFace(const std::string& face) const
{
    const int i = FindFaceIndex(face);
    return i < 0 ? nullptr : m_records[std::size_t(i)].get();
}

int CFontList::FindFaceIndex(const std::string& face) const
{
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (FaceName(*m_records[i]) == face)
            return int(i);
    return -1;
}

const ENUMLOGFONT* CFontList::GetAt(int number) const
{
    if (number < 0 || number >= GetCount())
        return nullptr;
    return m_records[std::size_t(number)].get();
}

int CFontList::TranslateIndex(int number, const CFontList& other) const
{
    const ENUMLOGFONT* r = other.GetAt(number);
    return r ? FindFaceIndex(FaceName(*r)) : -1;
}

void CFontList::AddFace(const std::string& face)
{
    auto r = BlankRecord();
    SetFace(*r, face);
    m_records.push_back(std::move(r));
}

std::string CFontList::FaceName(const ENUMLOGFONT& record)
{
    const char* f = record.elfLogFont.lfFaceName;
    return std::string(f, strnlen(f, sizeof record.elfLogFont.lfFaceName));
}

BOOL FillFontSizeCombo(QComboBox* combo)
{
    if (!combo)
        return FALSE;
    combo->clear();
    for (int size : kFontSizes)
        combo->addItem(QString::number(size));
    return TRUE;
}

BOOL FillFontSizeListBox(QListWidget* list)
{
    if (!list)
        return FALSE;
    list->clear();
    for (int size : kFontSizes)
        list->addItem(QString::number(size));
    return TRUE;
}
