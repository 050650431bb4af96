// The text form of paper definitions (.VLI): reading one record from its lines and writing it.
#include "CPaperInfo.h"

#include "DefinitionText.h"
#include "PaperLimits.h"

#include <charconv>
#include <cstdlib>

namespace {

// atoi and atof of the C library, without regard to the process locale: leading blanks, an
// optional sign, then as much of a number as there is; 0 when there is none.
std::string_view NumberStart(std::string_view s, bool& negative)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    return s.substr(i);
}

int ToInt(std::string_view s)
{
    bool negative;
    s = NumberStart(s, negative);
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        if (v > 0x7FFFFFFF)
            break;
    }
    return int(negative ? -v : v);
}

double ToDouble(std::string_view s)
{
    bool negative;
    s = NumberStart(s, negative);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec != std::errc())
        return 0;
    return negative ? -v : v;
}

std::string Fixed3(double v)
{
    char buf[400]; // room for the largest double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return std::string(buf, r.ptr);
}

bool StartsWith(std::string_view text, std::string_view key)
{
    return text.substr(0, key.size()) == key;
}

// The upper-cased key part and the split values of one layout line.
struct LayoutLine {
    std::string upper;
    std::vector<std::string> values;
    std::string value;
    explicit LayoutLine(const std::string& line)
    {
        upper = deftext::UpperCase(deftext::TrimLeft(line));
        value = line;
        GetDefinitionValue(value);
        values = deftext::SplitValues(value);
    }
    bool Is(std::string_view key) const { return StartsWith(upper, key); }
};

bool ReadDeco(const std::vector<std::string>& v, PaperDeco& d)
{
    if (v.size() < 5)
        return false;
    d.kind = ToInt(v[0]);
    d.x1 = ToDouble(v[1]);
    d.y1 = ToDouble(v[2]);
    d.x2 = ToDouble(v[3]);
    d.y2 = ToDouble(v[4]);
    return true;
}

template <class T>
bool ReadElementHead(const std::vector<std::string>& v, T& e)
{
    if (v.size() < 3)
        return false;
    e.m_nShape = ToInt(v[0]);
    e.m_dWidth = ToDouble(v[1]);
    e.m_dHeight = ToDouble(v[2]);
    e.m_nReserved = v.size() > 3 ? ToInt(v[3]) : 999;
    e.m_dCDCaliber = 0;
    return true;
}

bool AppendPositions(const std::vector<std::string>& v, CDoubleList& list)
{
    if (v.empty())
        return false;
    for (const std::string& s : v)
        list.push_back(ToDouble(s));
    return true;
}

int ParseFixedFace(const LayoutLine& l, std::vector<CPaperFixedBlock>& blocks, bool back)
{
    const std::string_view prefix = back ? "BACK" : "";
    auto key = [&](const char* k) { return l.Is(std::string(prefix) + k); };
    CPaperFixedBlock* last = blocks.empty() ? nullptr : &blocks.back();
    if (key("FIXEDHORZPOS"))
        return last && AppendPositions(l.values, last->m_HorzPos);
    if (key("FIXEDVERTPOS"))
        return last && AppendPositions(l.values, last->m_VertPos);
    if (key("FIXEDDECO")) {
        PaperDeco d;
        if (!last || !ReadDeco(l.values, d))
            return 0;
        last->m_Decos.push_back(d);
        return 1;
    }
    if (key("FIXED")) {
        CPaperFixedBlock b;
        if (!ReadElementHead(l.values, b))
            return 0;
        blocks.push_back(std::move(b));
        return 1;
    }
    if (key("CDCALIBER")) {
        if (!last)
            return 0;
        last->m_dCDCaliber = ToDouble(l.value);
        return 1;
    }
    return -1; // not a key of this face
}

int ParseFreeFace(const LayoutLine& l, std::vector<CPaperFreeLabel>& labels, bool back)
{
    const std::string_view prefix = back ? "BACK" : "";
    auto key = [&](const char* k) { return l.Is(std::string(prefix) + k); };
    CPaperFreeLabel* last = labels.empty() ? nullptr : &labels.back();
    if (key("FREEPOS")) {
        if (!last || l.values.size() < 2)
            return 0;
        last->m_dX = ToDouble(l.values[0]);
        last->m_dY = ToDouble(l.values[1]);
        return 1;
    }
    if (key("FREEDECO")) {
        PaperDeco d;
        if (!last || !ReadDeco(l.values, d))
            return 0;
        last->m_Decos.push_back(d);
        return 1;
    }
    if (key("CDCALIBER")) {
        if (!last)
            return 0;
        last->m_dCDCaliber = ToDouble(l.value);
        return 1;
    }
    return -1;
}

void AppendDecoLines(std::vector<std::string>& lines, const char* key, const CPaperDecoList& decos)
{
    for (const PaperDeco& d : decos)
        lines.push_back(std::string(key) + " = " + std::to_string(d.kind) + "," + Fixed3(d.x1) +
                        "," + Fixed3(d.y1) + "," + Fixed3(d.x2) + "," + Fixed3(d.y2));
}

std::string JoinPositions(const CDoubleList& list)
{
    std::string s;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            s += ", ";
        s += Fixed3(list[i]);
    }
    return s;
}

} // namespace

int CPaperInfo::ParseMediaTypes(const std::string& value, CIntList& list)
{
    for (const std::string& v : deftext::SplitValues(value))
        list.push_back(ToInt(std::string_view(v).substr(0, 3)));
    return 1;
}

int CPaperInfo::ParseFixedLine(const std::string& line)
{
    const LayoutLine l(line);
    // Front keys first (FIXEDHORZPOS ... CDCALIBER), then the back keys; a back key never
    // begins with a front key, so the order of the table is kept.
    int r = ParseFixedFace(l, m_Front.m_Blocks, false);
    if (r < 0)
        r = ParseFixedFace(l, m_Back.m_Blocks, true);
    return r > 0 ? 1 : 0;
}

int CPaperInfo::ParseFreeLine(const std::string& line)
{
    const LayoutLine l(line);
    int r = ParseFreeFace(l, m_Front.m_Labels, false);
    if (r < 0)
        r = ParseFreeFace(l, m_Back.m_Labels, true);
    if (r >= 0)
        return r;
    if (l.Is("BACKFREE") || l.Is("FREE")) {
        CPaperFreeLabel label;
        if (!ReadElementHead(l.values, label))
            return 0;
        (l.Is("BACKFREE") ? m_Back : m_Front).m_Labels.push_back(std::move(label));
        return 1;
    }
    return 0;
}

int CPaperInfo::ParseDecoLine(const std::string& line)
{
    const LayoutLine l(line);
    CPaperDecoList* list = nullptr;
    if (l.Is("SHEETDECO"))
        list = &m_Front.m_Decos;
    else if (l.Is("BACKSHEETDECO"))
        list = &m_Back.m_Decos;
    PaperDeco d;
    if (!list || !ReadDeco(l.values, d))
        return 0;
    list->push_back(d);
    return 1;
}

int CPaperInfo::ParseDefinition(const std::vector<std::string>& lines, std::size_t& pos,
                                int* pLineCount, int* pKeep)
{
    Reset();
    int keep = 0;
    int result = pos < lines.size() ? 1 : 0;
    bool seenGroup = false, seenCompany = false, seenProduct = false, seenSurfaces = false,
         seenType = false, seenSize = false, seenWizard = false;
    bool metLine = false;
    auto done = [&](int r) {
        if (pKeep)
            *pKeep = keep && !HasTooManyLabels(*this) && HasUsableNumbers(*this) ? keep : 0;
        return r;
    };

    while (pos < lines.size()) {
        const std::string& raw = lines[pos++];
        if (pLineCount)
            ++*pLineCount;
        const std::string_view line = deftext::TrimLeft(raw);
        if (deftext::IsEmptyLine(line)) {
            if (!metLine)
                continue;
            return done(result);
        }
        if (line[0] == ';')
            continue;
        metLine = true;
        const std::string upper = deftext::UpperCase(line);
        if (StartsWith(upper, "END"))
            return done(0);

        std::string value(line);
        GetDefinitionValue(value);
        if (StartsWith(upper, "GROUPNAME")) {
            m_strGroupName = value;
            seenGroup = true;
        } else if (StartsWith(upper, "COMPANYNAME")) {
            m_strCompanyName = value;
            seenCompany = true;
        } else if (StartsWith(upper, "PRODUCTNAME")) {
            m_strProductName = value;
            seenProduct = true;
        } else if (StartsWith(upper, "SHEETUSE")) {
            m_strSheetUse = value;
        } else if (StartsWith(upper, "SHEETSURFACES")) {
            m_strSheetSurfaces = value;
            seenSurfaces = true;
        } else if (StartsWith(upper, "SHEETTYPE")) {
            const std::vector<std::string> v = deftext::SplitValues(value);
            if (v.size() >= 4) {
                m_nUnit = ToInt(v[0]);
                SetLayoutKind(ToInt(v[1]));
                m_nSizeCode = ToInt(v[2]);
                m_nLandscape = ToInt(v[3]);
                m_nFifthValue = v.size() > 4 ? ToInt(v[4]) : 999;
                seenType = true;
                if (m_nLayoutKind == kPaperLayoutNone)
                    keep = 1;
            }
        } else if (StartsWith(upper, "SHEETSIZE")) {
            const std::vector<std::string> v = deftext::SplitValues(value);
            if (v.size() >= 2) {
                m_dWidth = ToDouble(v[0]);
                m_dHeight = ToDouble(v[1]);
                seenSize = m_dWidth > 0 && m_dHeight > 0;
            }
        } else if (StartsWith(upper, "WIZARDNAME")) {
            m_strWizardName = value;
            seenWizard = true;
        } else if (StartsWith(upper, "MEDIATYPEE")) {
            ParseMediaTypes(value, m_EpsonMedia);
        } else if (StartsWith(upper, "MEDIATYPEC")) {
            ParseMediaTypes(value, m_CanonMedia);
        } else if (StartsWith(upper, "BACKMEDIATYPEE")) {
            ParseMediaTypes(value, m_EpsonMediaBack);
        } else if (StartsWith(upper, "BACKMEDIATYPEC")) {
            ParseMediaTypes(value, m_CanonMediaBack);
        } else if (seenGroup && seenCompany && seenProduct && seenSurfaces && seenType &&
                   seenSize) {
            if (!seenWizard)
                m_strWizardName.clear();
            const std::string whole(line);
            if (m_nLayoutKind == kPaperLayoutFixed)
                keep = ParseFixedLine(whole);
            else if (m_nLayoutKind == kPaperLayoutFree)
                keep = ParseFreeLine(whole);
            else
                keep = ParseDecoLine(whole);
        }
    }
    return done(result);
}

int CPaperInfo::WriteDefinition(std::vector<std::string>& lines) const
{
    const std::size_t first = lines.size();
    lines.push_back("GroupName = " + m_strGroupName);
    lines.push_back("CompanyName = " + m_strCompanyName);
    lines.push_back("ProductName = " + m_strProductName);
    lines.push_back("SheetUse = " + m_strSheetUse);
    lines.push_back("SheetSurfaces = " + m_strSheetSurfaces);
    lines.push_back("SheetType = " + std::to_string(m_nUnit) + "," + std::to_string(m_nLayoutKind) +
                    "," + std::to_string(m_nSizeCode) + "," + std::to_string(m_nLandscape));
    lines.push_back("SheetSize = " + Fixed3(m_dWidth) + "," + Fixed3(m_dHeight));
    auto head = [](const char* key, int shape, double w, double h) {
        return std::string(key) + " = " + std::to_string(shape) + "," + Fixed3(w) + "," + Fixed3(h);
    };
    auto caliber = [&](int shape, double c) {
        if (shape == kPaperShapeCD && c != 0)
            lines.push_back("CDCaliber = " + Fixed3(c));
    };
    if (m_nLayoutKind == kPaperLayoutFixed) {
        for (const CPaperFixedBlock& b : m_Front.m_Blocks) {
            lines.push_back(head("Fixed", b.m_nShape, b.m_dWidth, b.m_dHeight));
            if (!b.m_HorzPos.empty())
                lines.push_back("FixedHorzPos = " + JoinPositions(b.m_HorzPos));
            if (!b.m_VertPos.empty())
                lines.push_back("FixedVertPos = " + JoinPositions(b.m_VertPos));
            caliber(b.m_nShape, b.m_dCDCaliber);
            AppendDecoLines(lines, "FixedDeco", b.m_Decos);
        }
    } else if (m_nLayoutKind == kPaperLayoutFree) {
        for (const CPaperFreeLabel& l : m_Front.m_Labels) {
            lines.push_back(head("Free", l.m_nShape, l.m_dWidth, l.m_dHeight));
            lines.push_back("FreePos = " + Fixed3(l.m_dX) + "," + Fixed3(l.m_dY));
            caliber(l.m_nShape, l.m_dCDCaliber);
            AppendDecoLines(lines, "FreeDeco", l.m_Decos);
        }
    } else {
        AppendDecoLines(lines, "SheetDeco", m_Front.m_Decos);
    }
    return int(lines.size() - first);
}
