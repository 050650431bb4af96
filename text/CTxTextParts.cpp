/*
 * Keeps styled text in a box on the canvas and loads, saves, resizes, turns and mirrors it. The
 * text exists as a compact byte block or as an expanded edit buffer, and while there is a buffer
 * it is the one that counts. Code that needs the arrays calls Expand, works on the buffer, and
 * calls Compact if Expand returned 1. A loaded block is checked before it is kept. Handle resizing
 * changes the points first; the factors then scale the text, or the text is wrapped again into the
 * new box.
 */
#include "CTxTextParts.h"

#include "CDCTextMeasure.h"

#include "graphics/CArchive.h"
#include "graphics/StoredNumbers.h"
#include "model/CTxEditSite.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

QUORVI_IMPLEMENT_SERIAL(CTxTextParts, CTxRectParts, CTxParts::kSchema)

namespace {

constexpr std::size_t kOldGradientBytes = 104;

// The text gradient of the old single 104-byte record, and the shadow gradient's fixed
// replacement.
void ConvertOldGradient(const BYTE* old, TextGradientRecord& text, TextGradientRecord& shadow)
{
    // Bytes with no counterpart in the old record, such as 32 to 43, stay zero. The later runs
    // shift by 12: old offset 36 goes to 48 and 68 to 80.
    BYTE raw[sizeof(TextGradientRecord)] = {};
    std::memcpy(raw + 0, old + 0, 2);
    std::memcpy(raw + 4, old + 4, 28);
    std::memcpy(raw + 44, old + 32, 4);
    std::memcpy(raw + 48, old + 36, 32);
    std::memcpy(raw + 80, old + 68, 32);
    std::memcpy(&text, raw, sizeof raw);
    // The shadow gradient is switched off but still gets two valid stops, at 0 and 100.
    shadow = TextGradientRecord{};
    shadow.on = 0;
    shadow.stopCount = 2;
    shadow.stopPos[0] = 0;
    shadow.stopPos[1] = 100;
    shadow.stopColor[0] = 0x0000FFFF;
    shadow.stopColor[1] = 0x000080FF;
}

// Offsets of the arrays inside a compact block of counts n, s, l.
struct BlockLayout {
    // Counts of text bytes, styles and lines. The arrays follow three WORD counts without gaps, so
    // with n = 2 and s = 1 the style indexes start at 8, the styles at 10 and the lines one style
    // record later.
    std::size_t n, s, l;
    std::size_t Text() const { return 6; }
    std::size_t StyleIndex() const { return 6 + n; }
    std::size_t Styles() const { return 6 + 2 * n; }
    std::size_t Lines() const { return Styles() + sizeof(TextStyleRecord) * s; }
    std::size_t Advances() const { return Lines() + sizeof(TextLineRecord) * l; }
    // Advances and positions are doubles, one of 8 bytes for each text byte.
    std::size_t Positions() const { return Advances() + 8 * n; }
    std::size_t Size() const { return TextBlockSize(n, s, l); }
};

// Reads the low byte first from any address, so the block needs no alignment.
WORD ReadWord(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

void WriteWord(BYTE* p, WORD v)
{
    p[0] = BYTE(v & 0xFF);
    p[1] = BYTE(v >> 8);
}

// Copies a compact block into a buffer; false when the block does not hold what its counts say
// or they exceed the capacities.
bool BlockToBuffer(const std::vector<BYTE>& block, TextEditBuffer& b)
{
    if (block.size() < 6)
        return false;
    // All counts are checked before anything is copied, so a refused block leaves the buffer as it
    // was.
    const BlockLayout lay{ReadWord(&block[0]), ReadWord(&block[2]), ReadWord(&block[4])};
    if (lay.n > std::size_t(TextEditBuffer::kMaxBytes) ||
        lay.s > std::size_t(TextEditBuffer::kMaxStyles) ||
        lay.l > std::size_t(TextEditBuffer::kMaxLines) || block.size() < lay.Size())
        return false;
    b.n = WORD(lay.n);
    b.s = WORD(lay.s);
    b.l = WORD(lay.l);
    std::memcpy(b.text.data(), &block[lay.Text()], lay.n);
    std::memcpy(b.styleIndex.data(), &block[lay.StyleIndex()], lay.n);
    std::memcpy(b.styles.data(), &block[lay.Styles()], sizeof(TextStyleRecord) * lay.s);
    std::memcpy(b.lines.data(), &block[lay.Lines()], sizeof(TextLineRecord) * lay.l);
    std::memcpy(b.advances.data(), &block[lay.Advances()], 8 * lay.n);
    std::memcpy(b.positions.data(), &block[lay.Positions()], 8 * lay.n);
    return true;
}

// The counterpart of BlockToBuffer: it packs just the used part of each array, so the block's size
// follows from its three counts.
std::vector<BYTE> BufferToBlock(const TextEditBuffer& b)
{
    const BlockLayout lay{b.n, b.s, b.l};
    std::vector<BYTE> block(lay.Size(), 0);
    WriteWord(&block[0], b.n);
    WriteWord(&block[2], b.s);
    WriteWord(&block[4], b.l);
    std::memcpy(&block[lay.Text()], b.text.data(), lay.n);
    std::memcpy(&block[lay.StyleIndex()], b.styleIndex.data(), lay.n);
    std::memcpy(&block[lay.Styles()], b.styles.data(), sizeof(TextStyleRecord) * lay.s);
    std::memcpy(&block[lay.Lines()], b.lines.data(), sizeof(TextLineRecord) * lay.l);
    std::memcpy(&block[lay.Advances()], b.advances.data(), 8 * lay.n);
    std::memcpy(&block[lay.Positions()], b.positions.data(), 8 * lay.n);
    return block;
}

// A face that fills the whole array has no NUL, so the length is limited to the array.
std::string FaceOf(const TextStyleRecord& style)
{
    return std::string(style.face, strnlen(style.face, sizeof style.face));
}

void SetFace(TextStyleRecord& style, const std::string& face)
{
    // Clearing the whole array removes the tail of a longer old name and supplies the closing NUL.
    std::memset(style.face, 0, sizeof style.face);
    std::size_t n = 0;
    // Cut on a character boundary, leaving room for the NUL.
    while (n < face.size()) {
        const std::size_t len = cp932::CharLength(face, n);
        if (n + len > sizeof style.face - 1)
            break;
        n += len;
    }
    std::memcpy(style.face, face.data(), n);
}

void TurnAbout(double degrees, const DPoint& c, DPoint* pts, int n)
{
    // An angle of exactly 0 leaves the points untouched, without rounding from a needless
    // rotation.
    if (degrees != 0.0)
        RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, pts, n);
}

} // namespace

CTxTextParts::CTxTextParts()
{
    ResetEditingState();
}

// The edit buffer is not taken over, so a copy starts compact, with the text as last packed into
// the block. Clone and the preview in OnHandleDragKeys build on this.
CTxTextParts::CTxTextParts(const CTxTextParts& other)
    : CTxRectParts(other), m_dwReserved1(other.m_dwReserved1), m_dwReserved2(other.m_dwReserved2),
      m_dScale(other.m_dScale), m_header(other.m_header), m_textGradient(other.m_textGradient),
      m_shadowGradient(other.m_shadowGradient), m_block(other.m_block),
      m_bHasBlock(other.m_bHasBlock), m_caretStyle(other.m_caretStyle),
      m_bCreatedFromDefaults(other.m_bCreatedFromDefaults)
{
    ResetEditingState();
}

CTxTextParts::~CTxTextParts()
{
    CTxRectParts::ReleaseContents();
}

// Sets the state that belongs to a session and is not stored. Both constructors and loading call
// it; -1 means that no style or handle is remembered.
void CTxTextParts::ResetEditingState()
{
    m_nCurrentStyle = -1;
    m_bEditing = 0;
    m_bSuppress = 0;
    m_nDragKeys = 0;
    m_nSavedHandle = -1;
    m_bPrintInvert = 0;
}

CTxParts* CTxTextParts::Clone(int)
{
    return new CTxTextParts(*this);
}

// ---- Stored form ------------------------------------------------------------------------------

void CTxTextParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        // The order of these writes is the file format; the loading branch below has to read in
        // the same order.
        ar << m_dwReserved1 << m_dScale;
        ar.Write(&m_header, sizeof m_header);
        ar.Write(&m_textGradient, sizeof m_textGradient);
        ar.Write(&m_shadowGradient, sizeof m_shadowGradient);
        SerializeBlock(ar);
        ar << m_dwReserved2;
        return;
    }
    // The schema is put back straight after it is read because in MFC reading it resets it.
    UINT schema = ar.GetObjectSchema();
    ar.SetObjectSchema(schema);
    if (schema == CArchive::kNoSchema)
        schema = CTxParts::kSchema & ~VERSIONABLE_SCHEMA;
    // A buffer left from before would take precedence over the block about to be loaded.
    m_pBuffer.reset();
    ar >> m_dwReserved1 >> m_dScale;
    // Units per inch beyond any stored length come from damage, not from a canvas or printer:
    // the text is laid out and drawn on the canvas's scale instead.
    if (!IsStoredCoordinate(m_dScale))
        m_dScale = kCanvasUnitsPerInch;
    ar.ReadExact(&m_header, sizeof m_header);
    // Files up to this version hold one gradient of 104 bytes; newer ones hold two full records.
    if (ar.GetFileVersion() <= 0x400) {
        BYTE old[kOldGradientBytes];
        ar.ReadExact(old, sizeof old);
        ConvertOldGradient(old, m_textGradient, m_shadowGradient);
    } else {
        ar.ReadExact(&m_textGradient, sizeof m_textGradient);
        ar.ReadExact(&m_shadowGradient, sizeof m_shadowGradient);
    }
    SerializeBlock(ar);
    m_dwReserved2 = 0;
    // The second reserved value exists from schema 2 on; older objects get 0 and nothing more is
    // read.
    if ((schema & ~VERSIONABLE_SCHEMA) >= 2)
        ar >> m_dwReserved2;
    ResetEditingState();
}

// Saving leaves the part in the form it is in: an open buffer is packed into a temporary block,
// and a part without text writes three zero counts, which loading reads as an empty block.
void CTxTextParts::SerializeBlock(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_pBuffer) {
            const std::vector<BYTE> block = BufferToBlock(*m_pBuffer);
            ar.Write(block.data(), UINT(block.size()));
        } else if (m_bHasBlock && m_block.size() >= 6) {
            ar.Write(m_block.data(), UINT(m_block.size()));
        } else {
            ar << WORD(0) << WORD(0) << WORD(0);
        }
        return;
    }
    m_block.clear();
    m_bHasBlock = false;
    WORD n = 0, s = 0, l = 0;
    ar >> n >> s >> l;
    // The six bytes of counts have been read already, so they are taken off the total.
    const std::size_t rest = TextBlockSize(n, s, l) - 6;
    // A block longer than the stream cannot be skipped: the document is damaged.
    const qint64 remaining = ar.BytesRemaining();
    // This is tested before the block is allocated. A negative remainder does not trigger the
    // error here.
    if (remaining >= 0 && std::uint64_t(remaining) < rest)
        ar.ThrowError(CArchiveException::endOfFile);
    std::vector<BYTE> block(rest + 6, 0);
    WriteWord(&block[0], n);
    WriteWord(&block[2], s);
    WriteWord(&block[4], l);
    if (rest > 0)
        ar.ReadExact(&block[6], UINT(rest));
    // The text is kept only when it is sound; otherwise the part has no text.
    auto check = TextEditBuffer::Create();
    // The whole block has been read by now, so even when its text is dropped the stream stands at
    // the next field.
    if (!BlockToBuffer(block, *check) || !IsConsistent(*check))
        return;
    m_block = std::move(block);
    m_bHasBlock = true;
    // New text typed after loading starts out in the style of the first character.
    if (check->n > 0)
        m_caretStyle = check->styles[check->styleIndex[0]];
}

// Accepts text whose lines cover it without gap or overlap, with valid style indexes, whole
// characters and finite measures. SerializeBlock relies on it before it uses a loaded block.
bool CTxTextParts::IsConsistent(const TextEditBuffer& b)
{
    if (b.n > TextEditBuffer::kMaxBytes || b.s > TextEditBuffer::kMaxStyles ||
        b.l > TextEditBuffer::kMaxLines)
        return false;
    // A text needs styles and lines; the lines of an empty text must be empty too.
    if (b.n > 0 && (b.s == 0 || b.l == 0))
        return false;
    // An index beyond the styles would make later lookups read past the used records.
    for (int k = 0; k < b.n; ++k)
        if (b.styleIndex[std::size_t(k)] >= b.s)
            return false;
    int expect = 0;
    for (int i = 0; i < b.l; ++i) {
        const TextLineRecord& line = b.lines[std::size_t(i)];
        // Each line must begin where the previous one ended: for 5 bytes, lines at 0 of 3 and at 3
        // of 2 pass, while lines at 0 of 3 and at 4 of 1 do not.
        if (line.first != expect || line.first + line.count > b.n)
            return false;
        const int end = line.first + line.count;
        // Characters must not be split by the line's end, and line feeds end lines.
        int k = line.first;
        while (k < end) {
            const BYTE c = b.text[std::size_t(k)];
            if (c == 0x0A && k != end - 1)
                return false;
            // A lead byte at the very end of the text has no partner and counts as a single byte.
            // Anywhere else its second byte must lie in the same line and have the same style.
            if (cp932::IsLeadByte(c) && k + 1 < b.n) {
                if (k + 1 >= end)
                    return false;
                if (b.styleIndex[std::size_t(k + 1)] != b.styleIndex[std::size_t(k)])
                    return false;
                k += 2;
            } else {
                ++k;
            }
        }
        // One infinite or NaN value would spread into positions and bounds computed from it.
        for (int j = line.first; j < end; ++j)
            if (!std::isfinite(b.advances[std::size_t(j)]) ||
                !std::isfinite(b.positions[std::size_t(j)]))
                return false;
        if (!std::isfinite(line.start) || !std::isfinite(line.across) ||
            !std::isfinite(line.thickness) || !std::isfinite(line.extent) ||
            !std::isfinite(line.spacing))
            return false;
        expect = end;
    }
    // The lines must reach the end of the text; with no text this holds when they are all empty.
    return expect == b.n;
}

// ---- Compact and expanded ---------------------------------------------------------------------

int CTxTextParts::Expand()
{
    // Returning 0 for a buffer that is already open tells a nested caller that it did not open it
    // and must not compact it.
    if (m_pBuffer)
        return 0;
    auto buffer = TextEditBuffer::Create();
    // A block that does not unpack also gives 0 and leaves no buffer, which is why callers test
    // m_pBuffer as well as the result.
    if (m_bHasBlock && !BlockToBuffer(m_block, *buffer))
        return 0;
    m_pBuffer = std::move(buffer);
    return 1;
}

// Packs the buffer and releases it. Empty text drops the block with its styles, leaving
// m_caretStyle as the style for what is typed next.
int CTxTextParts::Compact()
{
    if (!m_pBuffer)
        return 0;
    if (m_pBuffer->n == 0) {
        m_block.clear();
        m_bHasBlock = false;
    } else {
        m_block = BufferToBlock(*m_pBuffer);
        m_bHasBlock = true;
    }
    m_pBuffer.reset();
    return 1;
}

// Answers from the buffer if there is one, otherwise from the flag, so nothing needs to be
// expanded.
int CTxTextParts::IsEmpty()
{
    if (m_pBuffer)
        return m_pBuffer->n == 0 ? 1 : 0;
    return m_bHasBlock ? 0 : 1;
}

// Replaces text, style indexes and styles together. All input is checked first, so a false return
// from these checks leaves the old text in place. There must be one index per byte.
bool CTxTextParts::SetText(const std::string& text, const std::vector<BYTE>& styleIndexes,
                           const std::vector<TextStyleRecord>& styles)
{
    if (text.size() > std::size_t(TextEditBuffer::kMaxBytes) ||
        styles.size() > std::size_t(TextEditBuffer::kMaxStyles) ||
        styleIndexes.size() != text.size() || (!text.empty() && styles.empty()))
        return false;
    for (BYTE i : styleIndexes)
        if (i >= styles.size())
            return false;
    // If the part was already expanded, the buffer stays open for whoever opened it.
    const bool own = Expand() == 1;
    if (!m_pBuffer)
        return false;
    TextEditBuffer& b = *m_pBuffer;
    b.n = WORD(text.size());
    b.s = WORD(styles.size());
    std::memcpy(b.text.data(), text.data(), text.size());
    std::copy(styleIndexes.begin(), styleIndexes.end(), b.styleIndex.begin());
    std::copy(styles.begin(), styles.end(), b.styles.begin());
    // Both bytes of a double-byte character carry the style of its lead byte.
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The second byte is skipped as well, because its value may itself look like a lead byte.
        if (cp932::IsLeadByte(BYTE(text[k])) && k + 1 < text.size()) {
            b.styleIndex[k + 1] = b.styleIndex[k];
            ++k;
        }
    }
    // One line per paragraph (at most the capacity; the layout joins and breaks them again).
    b.l = 0;
    std::size_t start = 0;
    // The loop runs one step past the text so that the last paragraph is closed even without a
    // line feed.
    for (std::size_t k = 0; k <= text.size(); ++k) {
        const bool end = k == text.size();
        if (!end && text[k] != '\n')
            continue;
        // A line feed belongs to the line it ends: "AB", LF, "C" gives a line at 0 of 3 bytes and
        // one at 3 of 1.
        const std::size_t stop = end ? k : k + 1;
        // Text ending in a line feed leaves nothing after it, so no empty last line is added.
        if (stop > start || b.l == 0) {
            if (b.l == TextEditBuffer::kMaxLines) {
                b.lines[std::size_t(b.l - 1)].count =
                    WORD(stop - b.lines[std::size_t(b.l - 1)].first);
            } else {
                TextLineRecord line;
                line.first = WORD(start);
                line.count = WORD(stop - start);
                b.lines[b.l++] = line;
            }
        }
        start = stop;
    }
    if (text.empty())
        b.l = 0;
    // The old measures belong to the replaced text, so they are cleared until the layout computes
    // new ones.
    std::fill(b.advances.begin(), b.advances.end(), 0.0);
    std::fill(b.positions.begin(), b.positions.end(), 0.0);
    if (!text.empty())
        m_caretStyle = b.styles[b.styleIndex[0]];
    if (own)
        Compact();
    return true;
}

// Reads the text without expanding the part: in the compact form it starts right after the six
// bytes of counts.
std::string CTxTextParts::GetText()
{
    if (m_pBuffer)
        return std::string(reinterpret_cast<const char*>(m_pBuffer->text.data()), m_pBuffer->n);
    if (!m_bHasBlock || m_block.size() < 6)
        return std::string();
    const std::size_t n = ReadWord(&m_block[0]);
    return std::string(reinterpret_cast<const char*>(&m_block[6]), n);
}

// ---- Defaults and a new box -------------------------------------------------------------------

void CTxTextParts::InitFromDefaults(int, CTxEditSite* site, const TextDefaults* d)
{
    // Without defaults the part is left alone. Otherwise each missing entry keeps the value the
    // part already has.
    if (!d)
        return;
    m_bCreatedFromDefaults = 1;
    if (site)
        m_dScale = site->GetUnitsPerInch();
    if (d->header)
        m_header = *d->header;
    if (d->textGradient)
        m_textGradient = *d->textGradient;
    if (d->caretStyle)
        m_caretStyle = *d->caretStyle;
    if (d->shadowGradient)
        m_shadowGradient = *d->shadowGradient;
    DRect area;
    if (d->area)
        area = DRect{d->area[0], d->area[1], d->area[2], d->area[3]};
    // The box comes last because PlaceNewBox reads the scale and the caret style set above.
    PlaceNewBox(area);
}

// Gives a new text box a usable size. A box dragged large enough keeps its size, while a mere
// click gets a box derived from the area r; both are then raised to a minimum.
void CTxTextParts::PlaceNewBox(const DRect& r)
{
    DRect b = GetRect();
    b.Normalize();
    const double h = SizeToUnits(m_dScale, m_caretStyle.unit, m_caretStyle.size);
    // A box under a tenth of an inch both ways counts as a click: at 254 units per inch the limit
    // is 25.4.
    const double m = m_dScale / 10.0;
    const bool horizontal = IsHorizontal();
    if (b.Width() < m && b.Height() < m) {
        const double x0 = b.left, y0 = b.top;
        // A click inside the area stretches the box to the area's edge, rightwards for horizontal
        // text and leftwards for vertical text, where the clicked point is the top right corner. A
        // click outside takes the area's width instead.
        if (r.left <= x0 && x0 < r.right && r.top <= y0 && y0 < r.bottom) {
            b = horizontal ? DRect{x0, y0, r.right, r.bottom} : DRect{r.left, y0, x0, r.bottom};
        } else {
            const double w = r.Width(), hh = r.Height();
            b = horizontal ? DRect{x0, y0, x0 + w, y0 + hh} : DRect{x0 - w, y0, x0, y0 + hh};
        }
        // Across the lines a clicked box gets 5.4 character heights: a height of 20 gives 108.
        if (horizontal)
            b.bottom = b.top + 5.4 * h;
        else
            b.left = b.right - 5.4 * h;
    }
    // The minimum is one inch along the lines and one character height across them. Vertical text
    // grows to the left, so its right edge stays where the first line begins.
    if (horizontal)
        b = DRect{b.left, b.top, b.left + std::max(b.Width(), m_dScale),
                  b.top + std::max(b.Height(), h)};
    else
        b = DRect{b.right - std::max(b.Width(), h), b.top, b.right,
                  b.top + std::max(b.Height(), m_dScale)};
    SetBox(b);
}

void CTxTextParts::SetBox(const DRect& box)
{
    SetRect(box);
}

// ---- Geometry ---------------------------------------------------------------------------------

void CTxTextParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    double fx = sx, fy = sy;
    // Factors that nearly agree are made equal, so 1.500 and 1.505 do not distort the characters.
    // A site that does not use shape handles keeps them as given.
    if (!(site && !UsesShapeHandles(site)) && std::abs(std::abs(sx) - std::abs(sy)) < 0.01)
        sy = sx;
    // The factors come back through fx and fy, and those are what the text is scaled by. Their
    // sign is dropped because a character size cannot be negative.
    ScaleReporting(site, sx, sy, cx, cy, &fx, &fy);
    ScaleText(nullptr, std::abs(fx), std::abs(fy));
}

// Resizes the points for a dragged handle and reports the factors by which the box changed; the
// text itself is left to the caller.
void CTxTextParts::ResizeByHandle(int handle, double dx, double dy, double& fx, double& fy)
{
    // A factor of 1 is what DragHandle takes to mean that nothing changed.
    fx = fy = 1.0;
    const int mirror = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
    const double rawDx = dx, rawDy = dy;
    // With a single mirroring the handles swap: 0 with 6, 1 with 5 and 2 with 4, while 3 and 7
    // stay. Mirroring both ways keeps the numbers.
    if ((mirror == kMirrorHorizontal || mirror == kMirrorVertical) && handle >= 0 && handle <= 6)
        handle = 6 - handle;
    if (m_wFlags & kMirrorHorizontal)
        dx = -dx;
    if (m_wFlags & kMirrorVertical)
        dy = -dy;
    DPoint c[4];
    GetOutlinePolygon(c, 0.0);
    DPoint fixed;
    if (!ComputeHandleScale(c, m_dAngle, handle, dx, dy, fixed, fx, fy))
        return;
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    // The box is turned upright about the fixed point, scaled along its own sides and turned back.
    // Scaling the turned points directly would skew it.
    TurnAbout(-m_dAngle, fixed, pts, n);
    ScalePoints(fixed.x, fixed.y, pts, fx, fy);
    TurnAbout(m_dAngle, fixed, pts, n);
    for (int i = 0; i < n; ++i) {
        if (m_wFlags & kMirrorHorizontal)
            pts[i].x -= rawDx;
        if (m_wFlags & kMirrorVertical)
            pts[i].y -= rawDy;
    }
    CommitDisplayPoints(1);
    fx = std::abs(fx);
    fy = std::abs(fy);
}

// Ends a drag: resizes the box and then either wraps the text again at its present size or scales
// the characters with the box.
void CTxTextParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    m_nSavedHandle = -1;
    double fx = 1.0, fy = 1.0;
    ResizeByHandle(handle, dx, dy, fx, fy);
    if (fx != 1.0 || fy != 1.0) {
        // Bit 8 without bit 4 asks for wrapping. Otherwise the text is scaled, and with bit 4 the
        // horizontal factor is used both ways so that characters keep their proportions.
        if ((m_nDragKeys & 8) && !(m_nDragKeys & 4)) {
            const bool own = Expand() == 1;
            if (m_pBuffer && m_pBuffer->n > 0)
                RewrapToBox();
            if (own)
                Compact();
        } else {
            if (m_nDragKeys & 4)
                fy = fx;
            ScaleText(nullptr, fx, fy);
        }
    }
    // The keys hold for one drag, so the next one scales unless OnHandleDragKeys sets them again.
    m_nDragKeys = 0;
}

// Adjusts the handle and the movement while dragging, so that the box DragHandle makes matches the
// wrapped text. The results travel through these two references and the members; the return value
// is 0 on every path.
int CTxTextParts::OnHandleDragKeys(CTxEditSite* site, UINT keyFlags, int& handle, DPoint& delta,
                                   const DPoint&)
{
    if (!UsesShapeHandles(site))
        return 0;
    m_nDragKeys = int(keyFlags);
    if ((keyFlags & 4) || !(keyFlags & 8)) {
        // When the mode changes in mid-drag, the handle the user took hold of comes back in place
        // of the corner that stood in for it.
        if (m_nSavedHandle >= 0)
            handle = m_nSavedHandle;
        return 0;
    }
    const bool horizontal = IsHorizontal();
    const int h = m_nSavedHandle >= 0 ? m_nSavedHandle : handle;
    // Handles 1 and 5 are the top and bottom, 3 and 7 the right and left. A side that moves across
    // the lines has no effect here, as wrapping decides that extent.
    if ((horizontal && (h == 1 || h == 5)) || (!horizontal && (h == 3 || h == 7))) {
        delta = DPoint{0.0, 0.0};
        return 0;
    }
    // A side handle moves the end of the lines only: what the pointer wandered across the lines
    // does not count (the corner that stands in for the handle takes the text's thickness).
    if (h == 1 || h == 3 || h == 5 || h == 7) {
        // The movement is turned into the box's own frame, loses its part across the lines, and is
        // turned back to the canvas.
        DPoint own = delta;
        if (m_dAngle != 0.0)
            RotatePoint(PartDegreesToRadians(-m_dAngle), 0.0, 0.0, own);
        (horizontal ? own.y : own.x) = 0.0;
        if (m_dAngle != 0.0)
            RotatePoint(PartDegreesToRadians(m_dAngle), 0.0, 0.0, own);
        delta = own;
    }
    // The box the text will really take: re-wrap a copy into the resized box, keep the corner
    // opposite the handle where it was, and move the handle's corner there.
    CTxTextParts preview(*this);
    double fx = 1.0, fy = 1.0;
    preview.ResizeByHandle(h, delta.x, delta.y, fx, fy);
    const DRect plain = preview.GetRect();
    // The copy starts compact, so Expand returns 1 whenever its block unpacks. The buffer is
    // thrown away rather than packed, since the preview is dropped at the end of this call.
    if (preview.Expand() == 1) {
        if (preview.m_pBuffer->n > 0)
            preview.RewrapToBox();
        preview.DiscardBuffer();
    }
    const DRect wrapped = preview.GetRect();
    // A side handle at an end of the lines becomes the corner that lets the box grow across.
    int replaced = h;
    // For horizontal text the right handle becomes the bottom right corner and the left one the
    // bottom left. For vertical text the bottom handle becomes the bottom left corner and the top
    // one the top left.
    if (horizontal && h == 3)
        replaced = 4;
    else if (horizontal && h == 7)
        replaced = 6;
    else if (!horizontal && h == 5)
        replaced = 6;
    else if (!horizontal && h == 1)
        replaced = 0;
    // The corner of that handle, relative to the opposite one, in the part's own frame
    // (corners from 0 top-left, clockwise).
    static constexpr int kCorner[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    static constexpr int kOpposite[4] = {2, 3, 0, 1};
    auto corner = [](const DRect& r, int i) {
        switch (i) {
        case 0: return DPoint{r.left, r.top};
        case 1: return DPoint{r.right, r.top};
        case 2: return DPoint{r.right, r.bottom};
        default: return DPoint{r.left, r.bottom};
        }
    };
    if (replaced >= 0 && replaced <= 7) {
        const int ci = kCorner[replaced], oi = kOpposite[ci];
        // Measuring from the opposite corner cancels any shift of the whole box. If a box of 100
        // by 40 wraps to 100 by 60, corner 2 moves from (100, 40) to (100, 60), and (0, 20) is
        // added to the movement.
        const DPoint plainRel{corner(plain, ci).x - corner(plain, oi).x,
                              corner(plain, ci).y - corner(plain, oi).y};
        const DPoint wrapRel{corner(wrapped, ci).x - corner(wrapped, oi).x,
                             corner(wrapped, ci).y - corner(wrapped, oi).y};
        DPoint shift{wrapRel.x - plainRel.x, wrapRel.y - plainRel.y};
        // The shift was measured in the box's own frame, while the movement is in canvas
        // directions.
        if (m_dAngle != 0.0)
            RotatePoint(PartDegreesToRadians(m_dAngle), 0.0, 0.0, shift);
        delta.x += shift.x;
        delta.y += shift.y;
    }
    // The original handle is remembered so that the next call still knows which side is being
    // dragged, although the caller now holds the corner.
    if (replaced != h) {
        m_nSavedHandle = h;
        handle = replaced;
    }
    return 0;
}

// Turns the points back to upright, changes the angle and turns them forward again, so the stored
// angle and the points stay in step.
void CTxTextParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    const DPoint c = centre ? *centre : GetPointsBox().Center();
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    TurnAbout(-m_dAngle, c, pts, n);
    const int mirror = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
    const bool one = mirror == kMirrorHorizontal || mirror == kMirrorVertical;
    // Mirroring one way reverses the sense of rotation on screen, so the angle is reduced instead
    // of raised; mirroring both ways restores it.
    m_dAngle = NormalizeAngle(one ? m_dAngle - degrees : m_dAngle + degrees);
    TurnAbout(m_dAngle, c, pts, n);
    CommitDisplayPoints(1);
    // Mirroring both ways equals a half turn, so together with 180 degrees it cancels out. The
    // plain form is stored instead: no mirroring and angle 0.
    if (m_dAngle == 180.0 && mirror == (kMirrorHorizontal | kMirrorVertical)) {
        m_wFlags &= WORD(~(kMirrorHorizontal | kMirrorVertical));
        m_dAngle = 0.0;
        UpdateDisplayPoints();
    }
}

// Switches the flag and leaves the stored points alone. The lock is not tested here but in Flip.
int CTxTextParts::ToggleMirrorHorizontal()
{
    m_wFlags ^= kMirrorHorizontal;
    const int both = kMirrorHorizontal | kMirrorVertical;
    // The same reduction as in Rotate: a half turn plus both mirrorings is stored as none of them.
    if (m_dAngle == 180.0 && (m_wFlags & both) == both) {
        m_wFlags &= WORD(~both);
        m_dAngle = 0.0;
        UpdateDisplayPoints();
    }
    return 1;
}

int CTxTextParts::ToggleMirrorVertical()
{
    m_wFlags ^= kMirrorVertical;
    const int both = kMirrorHorizontal | kMirrorVertical;
    if (m_dAngle == 180.0 && (m_wFlags & both) == both) {
        m_wFlags &= WORD(~both);
        m_dAngle = 0.0;
        UpdateDisplayPoints();
    }
    return 1;
}

void CTxTextParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    if (horizontal)
        ToggleMirrorHorizontal();
    else
        ToggleMirrorVertical();
}

int CTxTextParts::CanRestoreAspectRatio()
{
    return !m_bLock && m_header.lineAlign == 0 ? 1 : 0;
}

// Fits the box to the text again while the first corner of the outline stays where it is on the
// canvas.
void CTxTextParts::RestoreAspectRatio()
{
    if (m_bLock)
        return;
    DPoint before[4];
    GetBoundingPolygon(before, 0.0);
    const DRect box = GetRect();
    const bool own = Expand() == 1;
    if (m_pBuffer) {
        // Fitting along the lines is done for alignment 0 alone, the same condition that
        // CanRestoreAspectRatio reports.
        if (m_header.lineAlign == 0)
            FitAlong();
        FitAcross(1);
    }
    if (own)
        Compact();
    const DRect fitted = GetRect();
    // Only the size of the fitted box is used; its upper left corner is taken from the old one.
    SetBox(DRect{box.left, box.top, box.left + fitted.Width(), box.top + fitted.Height()});
    DPoint after[4];
    GetBoundingPolygon(after, 0.0);
    // A turned box pivots on its centre, so a new size moves its visible corner even though the
    // plain corner is unchanged. The difference is made up by moving the whole part.
    const double dx = before[0].x - after[0].x, dy = before[0].y - after[0].y;
    if (dx != 0.0 || dy != 0.0)
        Offset(dx, dy);
}

int CTxTextParts::BeginInPlaceEdit(CTxPage*, CTxEditSite* site)
{
    // The site supplies no editor window: nothing opens.
    if (site)
        (void)site->CreateEditWindow();
    return 1;
}

// ---- Bounds and invalidation ------------------------------------------------------------------

void CTxTextParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

// Returns four corners that enclose the text box together with slant, shadow and outline. It
// assumes the worst case by applying the largest character size to every style and keeping the
// widest reach on each side.
void CTxTextParts::GetOutlineBounds(DPoint* out, double margin)
{
    const bool own = Expand() == 1;
    const bool horizontal = IsHorizontal();
    // Each style's size with its own unit.
    double S = 0.0;
    double slantL = 0, slantR = 0, slantT = 0, slantB = 0;
    double shL = 0, shR = 0, shT = 0, shB = 0;
    double outline = 0;
    if (m_pBuffer) {
        const TextEditBuffer& b = *m_pBuffer;
        for (int i = 0; i < b.s; ++i) {
            const TextStyleRecord& st = b.styles[std::size_t(i)];
            // The largest size must be known before the second loop, which multiplies by it.
            S = std::max(S, SizeToUnits(m_dScale, st.unit, st.size));
        }
        for (int i = 0; i < b.s; ++i) {
            const TextStyleRecord& st = b.styles[std::size_t(i)];
            if (st.styleBits & TextStyleRecord::kItalic) {
                // Italic without an angle of its own leans by 14 degrees, which at a size of 100
                // reaches about 25 units further.
                const double a = st.slantOn ? st.slantAngle : 14.0;
                const double w = S * std::tan(std::abs(a) * 3.141592653589793 / 180.0);
                // A lean to the right widens horizontal text on the right, but vertical text at
                // the bottom and on the left. A negative angle uses the opposite sides.
                if (a >= 0) {
                    if (horizontal) {
                        slantR = std::max(slantR, w);
                    } else {
                        slantB = std::max(slantB, w);
                        slantL = std::max(slantL, w);
                    }
                } else if (horizontal) {
                    slantL = std::max(slantL, w);
                } else {
                    slantR = std::max(slantR, w);
                    slantT = std::max(slantT, w);
                }
            }
            if (st.shadowOn) {
                // Shadow offsets are percentages of the character size: -10 at size 50 adds 5 on
                // the left and nothing on the right.
                const double x = st.shadowX * S / 100.0, y = st.shadowY * S / 100.0;
                shR = std::max(shR, x);
                shL = std::max(shL, -x);
                shB = std::max(shB, y);
                shT = std::max(shT, -y);
            }
            // Half of an outline's width lies outside the edge it follows.
            if (st.outlineOn)
                outline = std::max(outline, st.outlineWidth / 2.0);
        }
    }
    if (own)
        Compact();
    // Mirroring moves the overhang to the opposite side, so the margins change places before they
    // are applied.
    if (m_wFlags & kMirrorHorizontal) {
        std::swap(slantL, slantR);
        std::swap(shL, shR);
    }
    if (m_wFlags & kMirrorVertical) {
        std::swap(slantT, slantB);
        std::swap(shT, shB);
    }
    const DRect box = GetRect();
    // A slanted character casts a slanted shadow, so these two margins add up. The outline is
    // measured from the plain box, and the larger reach wins on each side.
    const DRect shadowed{box.left - shL, box.top - shT, box.right + shR, box.bottom + shB};
    const DRect slanted{shadowed.left - slantL, shadowed.top - slantT, shadowed.right + slantR,
                        shadowed.bottom + slantB};
    const DRect outlined{box.left - outline, box.top - outline, box.right + outline,
                         box.bottom + outline};
    DRect r{std::min(slanted.left, outlined.left), std::min(slanted.top, outlined.top),
            std::max(slanted.right, outlined.right), std::max(slanted.bottom, outlined.bottom)};
    if (r.left > r.right || r.top > r.bottom)
        r = DRect{};
    r.Inflate(margin, margin, margin, margin);
    RectToPolygon(r.left, r.top, r.right, r.bottom, out);
    double angle = m_dAngle;
    if (angle != 0.0) {
        if (m_wFlags & kMirrorHorizontal)
            angle = NormalizeAngle(180.0 - angle);
        if (m_wFlags & kMirrorVertical)
            angle = NormalizeAngle(360.0 - angle);
    }
    // The corners turn about the centre of the text box, not of the enlarged rectangle, whose
    // centre shifts when the margins are uneven.
    TurnAbout(angle, box.Center(), out, 4);
}

// ---- Attributes -------------------------------------------------------------------------------

int CTxTextParts::GetAttribute(int id, void* out, std::intptr_t)
{
    // The result is 1 when the value is known and 0 when the characters differ or the attribute is
    // not handled.
    const bool own = Expand() == 1;
    int result = 0;
    const TextEditBuffer* b = m_pBuffer.get();
    switch (id) {
    case kAttrFaces: {
        if (!b || !out)
            break;
        auto& list = *static_cast<FaceNameList*>(out);
        for (int i = 0; i < b->s; ++i) {
            const std::string face = FaceOf(b->styles[std::size_t(i)]);
            // Just a repeat of the previous style's face is left out, so a face may still appear
            // twice in the list.
            if (i == 0 || face != FaceOf(b->styles[std::size_t(i - 1)]))
                list.push_back(face);
        }
        result = 1;
        break;
    }
    case kAttrCharSize:
    case kAttrText4: {
        // Empty text counts as uniform and leaves the caller's value as it is.
        if (!b || b->n == 0) {
            result = 1;
            break;
        }
        const TextStyleRecord& first = b->styles[b->styleIndex[0]];
        bool same = true;
        // Characters are compared rather than style records, so a style that no character uses
        // does not make the text look mixed. On a difference nothing is written.
        for (int k = 1; k < b->n && same; ++k) {
            const TextStyleRecord& st = b->styles[b->styleIndex[std::size_t(k)]];
            same = id == kAttrCharSize ? st.size == first.size : st.fillColor == first.fillColor;
        }
        if (!same)
            break;
        if (id == kAttrCharSize)
            *static_cast<double*>(out) = first.size;
        else
            *static_cast<COLORREF*>(out) = first.fillColor;
        result = 1;
        break;
    }
    case kAttrStyleBits: {
        // The caller supplies four integers: bold, italic, underline and shadow. Each becomes 1 if
        // at least one character has the property, and empty text gives four zeros.
        int* v = static_cast<int*>(out);
        v[0] = v[1] = v[2] = v[3] = 0;
        for (int k = 0; b && k < b->n; ++k) {
            const TextStyleRecord& st = b->styles[b->styleIndex[std::size_t(k)]];
            v[0] |= (st.styleBits & TextStyleRecord::kBold) ? 1 : 0;
            v[1] |= (st.styleBits & TextStyleRecord::kItalic) ? 1 : 0;
            v[2] |= (st.styleBits & TextStyleRecord::kUnderline) ? 1 : 0;
            v[3] |= st.shadowOn ? 1 : 0;
        }
        result = 1;
        break;
    }
    case kAttrText5:
        *static_cast<std::int32_t*>(out) = m_header.lineAlign;
        result = 1;
        break;
    case kAttrText6:
        *static_cast<std::int32_t*>(out) = IsHorizontal() ? 0 : 1;
        result = 1;
        break;
    default: break;
    }
    if (own)
        Compact();
    return result;
}

// Handles the replacement of faces and refuses other attributes with 0. With a list it returns 1
// even if no face in the text matched.
int CTxTextParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    if (id != kAttrFaces || !in)
        return 0;
    const auto& list = *static_cast<const FaceReplacementList*>(in);
    const bool own = Expand() == 1;
    if (m_pBuffer) {
        for (int i = 0; i < m_pBuffer->s; ++i) {
            TextStyleRecord& st = m_pBuffer->styles[std::size_t(i)];
            // All styles in the buffer are visited, including those that no character uses at the
            // moment.
            if (const std::string* face = FindFaceReplacement(list, FaceOf(st)))
                SetFace(st, *face);
        }
    }
    // The caret style is kept apart from the text's styles, so it needs its own replacement, or
    // newly typed text would bring the old face back.
    if (const std::string* face = FindFaceReplacement(list, FaceOf(m_caretStyle)))
        SetFace(m_caretStyle, *face);
    if (own)
        Compact();
    return 1;
}
