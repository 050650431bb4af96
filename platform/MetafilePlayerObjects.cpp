// The metafile player's objects: pens, brushes, fonts and regions created, selected and deleted
// from the records of both kinds of metafile, the object table behind them, and clipping to
// regions and paths.

#include "MetafilePlayerInternal.h"

#include "Cp932.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>

namespace metafileplayerdetail {

// Pens, brushes, fonts, palettes and regions: made, selected and deleted.
bool Player::WindowsObjects(const metafile::WmfRecord& rec)
{
    // The return value only says whether the function number belongs to this group. A record that
    // is too short or names an unsuitable slot still gives true, because it has been dealt with by
    // being skipped or replaced.
    const ByteReader& p = rec.params;
    switch (rec.function) {
    case 0x02FA: { // create pen
        // A create record that is too short still has to fill a slot. Later records name objects
        // by number, so skipping it would make them select the wrong objects.
        if (!p.Has(0, 10)) {
            AddWindowsObject(nullptr);
            break;
        }
        auto slot = std::make_unique<Slot>(Kind::Pen);
        LOGPEN lp;
        lp.lopnStyle = p.U16(0);
        lp.lopnWidth.x = p.S16(2);
        lp.lopnColor = Colour(p.U32(6));
        slot->pen.CreatePenIndirect(&lp);
        AddWindowsObject(std::move(slot));
        break;
    }
    case 0x02FC: { // create brush
        if (!p.Has(0, 8)) {
            AddWindowsObject(nullptr);
            break;
        }
        AddWindowsObject(MakeBrush(p.U16(0), Colour(p.U32(2)), p.U16(6)));
        break;
    }
    case 0x02FB: { // create font
        if (!p.Has(0, 18)) {
            AddWindowsObject(nullptr);
            break;
        }
        LOGFONT lf;
        lf.lfHeight = p.S16(0);
        lf.lfWidth = p.S16(2);
        lf.lfEscapement = p.S16(4);
        lf.lfOrientation = p.S16(6);
        lf.lfWeight = p.S16(8);
        lf.lfItalic = p.U8(10);
        lf.lfUnderline = p.U8(11);
        lf.lfStrikeOut = p.U8(12);
        lf.lfCharSet = p.U8(13);
        lf.lfOutPrecision = p.U8(14);
        lf.lfClipPrecision = p.U8(15);
        lf.lfQuality = p.U8(16);
        lf.lfPitchAndFamily = p.U8(17);
        // The face name is a run of bytes that may end at a zero byte or simply at the end of the
        // record. At most LF_FACESIZE - 1 bytes are taken, and they are copied unconverted, unlike
        // the 16-bit names of enhanced metafiles.
        for (std::size_t i = 0; i + 1 < LF_FACESIZE && p.Has(18 + i, 1); ++i) {
            const BYTE c = p.U8(18 + i);
            if (!c)
                break;
            lf.lfFaceName[i] = char(c);
        }
        AddWindowsObject(MakeFont(lf));
        break;
    }
    // Nothing is read from the palette, but the object must hold a number like any other so that
    // the ones created after it keep theirs.
    case 0x00F7: // create palette
        AddWindowsObject(std::make_unique<Slot>(Kind::Palette));
        break;
    case 0x01F9: // pattern brush of an old device-dependent bitmap: drawn as grey
        AddWindowsObject(MakeBrush(BS_SOLID, RGB(128, 128, 128), 0));
        break;
    case 0x0142: { // DIB pattern brush
        auto slot = std::make_unique<Slot>(Kind::Brush);
        DibCopy dib;
        // The colour usage is the second word and the DIB starts at byte 4. The size test keeps
        // the unsigned subtraction from wrapping on a shorter record. With no separate bits the
        // rows are taken from right after the table, and the copy's table is already RGB, so the
        // brush is made with DIB_RGB_COLORS whatever the record's usage was.
        if (CopyDib(p.Sub(4, p.Size() >= 4 ? p.Size() - 4 : 0), nullptr, p.U16(2), dib))
            slot->brush.CreateDIBPatternBrush(dib.Packed(), DIB_RGB_COLORS);
        else
            slot->brush.CreateSolidBrush(RGB(128, 128, 128));
        AddWindowsObject(std::move(slot));
        break;
    }
    case 0x06FF: // create region
        AddWindowsObject(ReadWindowsRegion(p));
        break;
    case 0x012D: SelectSlot(p.U16(0)); break;
    case 0x01F0: DeleteSlot(p.U16(0)); break;
    case 0x012C: { // select clip region
        // The stored rectangles are logical and are converted here, so the mapping in force at
        // selection decides where the clip falls, not the one at creation.
        const Slot* s = At(p.U16(0));
        if (s && s->kind == Kind::Region)
            ClipToRegion(LogicalRegion(s->rects), RGN_COPY);
        break;
    }
    case 0x0234:
    case 0x0035:
    case 0x0037:
    case 0x0139:
    case 0x0436: break; // palettes
    default: return false;
    }
    return true;
}

// Clip rectangles and filled, framed, painted and inverted regions.
bool Player::WindowsRegions(const metafile::WmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.function) {
    case 0x0416: // intersect clip rectangle
        // Windows metafile parameters are stored last argument first: bottom, right, top, left.
        // Reading from offset 6 down to 0 restores the usual left, top, right, bottom.
        if (p.Has(0, 8))
            m_dc.IntersectClipRect(p.S16(6), p.S16(4), p.S16(2), p.S16(0));
        break;
    case 0x0415: // exclude clip rectangle
        if (p.Has(0, 8))
            m_dc.ExcludeClipRect(p.S16(6), p.S16(4), p.S16(2), p.S16(0));
        break;
    case 0x0228: { // fill region
        const Slot* r = At(p.U16(0));
        Slot* b = At(p.U16(2));
        // Slots are checked for kind as well as presence, since a number in a record can point at
        // any object. A mismatch draws nothing.
        if (r && b && r->kind == Kind::Region && b->kind == Kind::Brush) {
            CRgn rgn;
            rgn.SetRegion(LogicalRegion(r->rects));
            m_dc.FillRgn(&rgn, &b->brush);
        }
        break;
    }
    case 0x0429: { // frame region
        const Slot* r = At(p.U16(0));
        Slot* b = At(p.U16(2));
        // The two extra words are the frame's height at 4 and its width at 6, again in reverse
        // order, hence the longer length check than for a fill.
        if (r && b && r->kind == Kind::Region && b->kind == Kind::Brush && p.Has(0, 8)) {
            CRgn rgn;
            rgn.SetRegion(LogicalRegion(r->rects));
            m_dc.FrameRgn(&rgn, &b->brush, p.S16(6), p.S16(4));
        }
        break;
    }
    case 0x012B:
    case 0x012A: { // paint region, invert region
        const Slot* r = At(p.U16(0));
        if (r && r->kind == Kind::Region) {
            CRgn rgn;
            rgn.SetRegion(LogicalRegion(r->rects));
            if (rec.function == 0x012B)
                m_dc.PaintRgn(&rgn);
            else
                m_dc.InvertRgn(&rgn);
        }
        break;
    }
    default: return false;
    }
    return true;
}

// Pens, brushes, fonts and palettes: made, selected and deleted.
bool Player::EnhancedObjects(const metafile::EmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.type) {
    case 37:
        if (p.Has(0, 4))
            SelectEnhanced(p.U32(0));
        break;
    case 40:
        if (p.Has(0, 4))
            DeleteSlot(p.U32(0));
        break;
    case 38: { // create pen
        // Enhanced create records carry their own slot number, so a short one can be dropped
        // without shifting the numbers of later objects.
        if (!p.Has(0, 20))
            break;
        auto slot = std::make_unique<Slot>(Kind::Pen);
        LOGPEN lp;
        lp.lopnStyle = p.U32(4);
        lp.lopnWidth.x = p.S32(8);
        lp.lopnColor = Colour(p.U32(16));
        slot->pen.CreatePenIndirect(&lp);
        PutSlot(p.U32(0), std::move(slot));
        break;
    }
    case 95: { // extended pen
        if (!p.Has(0, 44))
            break;
        auto slot = std::make_unique<Slot>(Kind::Pen);
        // The extended pen follows the slot number and four DWORDs that are not used here. Style
        // and width are at 20 and 24, the brush part at 28 to 36, the dash count at 40 and the
        // dash lengths from 44.
        const DWORD style = p.U32(20);
        const DWORD width = p.U32(24);
        LOGBRUSH lb;
        lb.lbStyle = p.U32(28);
        lb.lbColor = Colour(p.U32(32));
        lb.lbHatch = p.U32(36);
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_HATCHED && lb.lbStyle != BS_NULL)
            lb.lbStyle = BS_SOLID; // bitmap pens draw in their colour
        const DWORD entries = p.U32(40);
        std::vector<DWORD> dashes;
        // Dash lengths are read only for a user style with at most 16 entries that all lie inside
        // the record. Otherwise the list stays empty and the pen is created without one.
        if ((style & PS_STYLE_MASK) == PS_USERSTYLE && entries <= 16 &&
            p.Has(44, std::size_t(entries) * 4))
            for (DWORD i = 0; i < entries; ++i)
                dashes.push_back(p.U32(44 + 4 * std::size_t(i)));
        // Width is unsigned in the record, so it is capped before the cast: 0xFFFFFFFF becomes
        // 2147483647 instead of -1. If the full pen is refused, a plain one is made from the dash
        // style alone. For example, 0x00010201 (geometric, flat caps, dashed) is reduced to 1,
        // PS_DASH.
        if (!slot->pen.CreatePen(int(style), int(std::min<DWORD>(width, 0x7FFFFFFF)), &lb,
                                 int(dashes.size()), dashes.empty() ? nullptr : dashes.data())) {
            LOGPEN lp;
            lp.lopnStyle = style & PS_STYLE_MASK;
            lp.lopnWidth.x = LONG(std::min<DWORD>(width, 0x7FFFFFFF));
            lp.lopnColor = lb.lbColor;
            slot->pen.CreatePenIndirect(&lp);
        }
        PutSlot(p.U32(0), std::move(slot));
        break;
    }
    case 39: // create brush
        if (p.Has(0, 16))
            PutSlot(p.U32(0), MakeBrush(p.U32(4), Colour(p.U32(8)), p.U32(12)));
        break;
    case 93:
    case 94: { // mono and DIB pattern brushes
        if (!p.Has(0, 24))
            break;
        auto slot = std::make_unique<Slot>(Kind::Brush);
        DibCopy dib;
        // The offsets of the header and the rows count from the start of the record, so DibAt gets
        // the whole record and not just the parameters. Type 93 takes its table as RGB, while type
        // 94 passes on the usage stored at 4.
        if (DibAt(rec.whole, p.U32(8), p.U32(12), p.U32(16), p.U32(20),
                  rec.type == 93 ? DIB_RGB_COLORS : p.U32(4), dib))
            slot->brush.CreateDIBPatternBrush(dib.Packed(), DIB_RGB_COLORS);
        else
            slot->brush.CreateSolidBrush(RGB(128, 128, 128));
        PutSlot(p.U32(0), std::move(slot));
        break;
    }
    case 82: { // font
        if (!p.Has(0, 32))
            break;
        LOGFONT lf;
        lf.lfHeight = p.S32(4);
        lf.lfWidth = p.S32(8);
        lf.lfEscapement = p.S32(12);
        lf.lfOrientation = p.S32(16);
        lf.lfWeight = p.S32(20);
        lf.lfItalic = p.U8(24);
        lf.lfUnderline = p.U8(25);
        lf.lfStrikeOut = p.U8(26);
        lf.lfCharSet = p.U8(27);
        lf.lfOutPrecision = p.U8(28);
        lf.lfClipPrecision = p.U8(29);
        lf.lfQuality = p.U8(30);
        lf.lfPitchAndFamily = p.U8(31);
        QString face;
        for (std::size_t i = 0; i < LF_FACESIZE && p.Has(32 + 2 * i, 2); ++i) {
            const WORD c = p.U16(32 + 2 * i);
            if (!c)
                break;
            face.append(QChar(c));
        }
        // The name is converted from UTF-16 to code page 932, where one character can take two
        // bytes. The limit is therefore applied again to the bytes: 20 kanji become 40 bytes, of
        // which 31 are copied.
        const std::string bytes = cp932::FromQString(face);
        std::memcpy(lf.lfFaceName, bytes.data(),
                    std::min<std::size_t>(bytes.size(), LF_FACESIZE - 1));
        PutSlot(p.U32(0), MakeFont(lf));
        break;
    }
    case 49: // palette
        if (p.Has(0, 4))
            PutSlot(p.U32(0), std::make_unique<Slot>(Kind::Palette));
        break;
    case 48:
    case 50:
    case 51:
    case 52: break; // palettes
    default: return false;
    }
    return true;
}

// Clip rectangles, the clip region and filled, framed, painted and inverted regions.
bool Player::EnhancedRegions(const metafile::EmfRecord& rec)
{
    const ByteReader& p = rec.params;
    switch (rec.type) {
    case 29:
        if (p.Has(0, 16))
            m_dc.ExcludeClipRect(p.S32(0), p.S32(4), p.S32(8), p.S32(12));
        break;
    case 30:
        if (p.Has(0, 16))
            m_dc.IntersectClipRect(p.S32(0), p.S32(4), p.S32(8), p.S32(12));
        break;
    case 75: { // select clip region (device units of the reference device)
        const DWORD cb = p.U32(0);
        const int mode = int(p.U32(4));
        // One check after both reads covers them together, and it also guarantees at least 8
        // bytes, so the subtraction from the size below cannot wrap.
        if (!p.Ok())
            break;
        // A record without region data is meaningful only with RGN_COPY, where it removes the
        // metafile's own clip and returns to the initial one. In the other modes it changes
        // nothing.
        if (cb == 0) {
            if (mode == RGN_COPY)
                ResetClip();
            break;
        }
        std::vector<RECT> rects;
        if (ReadRegionData(p.Sub(8, std::min<std::size_t>(cb, p.Size() - 8)), rects))
            ClipToRegion(ReferenceRegion(rects), mode);
        break;
    }
    case 71:
    case 72:
    case 73:
    case 74: { // fill, frame, invert, paint region
        // All four records start with a 16-byte bounds box and the data size at 16. Invert and
        // paint have their region data straight after, at 20. Fill puts a brush number first,
        // giving 24, and frame adds a width and a height as well, giving 32.
        const std::size_t dataAt = rec.type == 71 ? 24 : rec.type == 72 ? 32 : 20;
        const DWORD cb = p.U32(16);
        std::vector<RECT> rects;
        if (!p.Ok() || !ReadRegionData(p.Sub(dataAt, cb), rects))
            break;
        CRgn rgn;
        rgn.SetRegion(LogicalRegion(rects));
        if (rec.type == 73) {
            m_dc.InvertRgn(&rgn);
        } else if (rec.type == 74) {
            m_dc.PaintRgn(&rgn);
        } else {
            Slot* b = BrushSlot(p.U32(20));
            // This local brush provides the storage for a stock brush, so it must outlive the
            // drawing calls below. A number that gives neither a table brush nor a visible stock
            // brush draws nothing.
            CBrush stock;
            CBrush* brush = b ? &b->brush : StockBrush(p.U32(20), stock);
            if (!brush)
                break;
            if (rec.type == 71)
                m_dc.FillRgn(&rgn, brush);
            else
                m_dc.FrameRgn(&rgn, brush, p.S32(24), p.S32(28));
        }
        break;
    }
    default: return false;
    }
    return true;
}

// Only solid, null and hatched brushes are made as asked. A hatch number above HS_DIAGCROSS, or a
// style that would need a bitmap, becomes a solid brush in the given colour, so the caller still
// gets a filled slot.
std::unique_ptr<Slot> Player::MakeBrush(UINT style, COLORREF colour, ULONG_PTR hatch)
{
    auto slot = std::make_unique<Slot>(Kind::Brush);
    LOGBRUSH lb;
    lb.lbStyle = style;
    lb.lbColor = colour;
    lb.lbHatch = hatch;
    if (style == BS_HATCHED && hatch > ULONG_PTR(HS_DIAGCROSS))
        lb.lbStyle = BS_SOLID;
    if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED)
        lb.lbStyle = BS_SOLID;
    slot->brush.CreateBrushIndirect(&lb);
    return slot;
}

// The character set is kept beside the font because SelectSlot copies it to m_charSet when the
// font is selected.
std::unique_ptr<Slot> Player::MakeFont(const LOGFONT& lf)
{
    auto slot = std::make_unique<Slot>(Kind::Font);
    slot->font.CreateFontIndirect(&lf);
    slot->charSet = lf.lfCharSet;
    return slot;
}

// Windows metafiles: a new object takes the lowest free slot.
void Player::AddWindowsObject(std::unique_ptr<Slot> slot)
{
    // The palette kind serves as a placeholder because SelectSlot does nothing for it, so
    // selecting a failed object leaves the context as it was.
    if (!slot)
        slot = std::make_unique<Slot>(Kind::Palette); // keeps the numbering
    // With slots 0, 1 and 2 in use, deleting 1 makes the next object take 1 and the one after it
    // take 3. Once the table holds kMaxObjects and has no gap, the new object is dropped.
    for (auto& s : m_objects)
        if (!s) {
            s = std::move(slot);
            return;
        }
    if (m_objects.size() < kMaxObjects)
        m_objects.push_back(std::move(slot));
}

void Player::PutSlot(DWORD index, std::unique_ptr<Slot> slot)
{
    // Slot 0 is reserved in enhanced metafiles, and numbers with the top bit set mean stock
    // objects. The upper limit also bounds how far a single record can make the table grow.
    if (index == 0 || index >= kMaxObjects || (index & 0x80000000u))
        return;
    // Growing the table leaves empty slots between the old end and the new index, which At reports
    // as null. An object already in the slot is destroyed by the assignment.
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = std::move(slot);
}

Slot* Player::BrushSlot(DWORD index)
{
    Slot* s = At(index);
    return s && s->kind == Kind::Brush ? s : nullptr;
}

// Builds the stock brush in the caller's object and returns its address, or null for a number
// without the top bit or above BLACK_BRUSH. For example, 0x80000002 gives i = 2, a brush of
// RGB(128, 128, 128). NULL_BRUSH (5) gives null, so the caller draws nothing.
CBrush* Player::StockBrush(DWORD index, CBrush& brush)
{
    if (!(index & 0x80000000u))
        return nullptr;
    static const COLORREF greys[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                     RGB(64, 64, 64), RGB(0, 0, 0)};
    const DWORD i = index & 0x7FFFFFFF;
    if (i > BLACK_BRUSH)
        return nullptr;
    brush.CreateSolidBrush(greys[i]);
    return &brush;
}

void Player::SelectSlot(DWORD index)
{
    Slot* s = At(index);
    if (!s)
        return;
    switch (s->kind) {
    case Kind::Pen: m_dc.SelectObject(&s->pen); break;
    case Kind::Brush: m_dc.SelectObject(&s->brush); break;
    case Kind::Font:
        m_dc.SelectObject(&s->font);
        m_charSet = s->charSet;
        break;
    case Kind::Region:
        // The same slot type holds rectangles in two units. Those of enhanced metafiles are pixels
        // of the reference device, those of Windows metafiles are logical, and each needs its own
        // conversion.
        ClipToRegion(m_enhanced ? ReferenceRegion(s->rects) : LogicalRegion(s->rects), RGN_COPY);
        break;
    case Kind::Palette: break;
    }
}

void Player::SelectEnhanced(DWORD index)
{
    if (index & 0x80000000u) {
        const int stock = int(index & 0x7FFFFFFF);
        // Number 9 lies between NULL_PEN (8) and OEM_FIXED_FONT (10) and names no stock object.
        // With the palette (15) excluded too, every accepted number from OEM_FIXED_FONT up is a
        // font, which is why the test below can reset the character set by range.
        if (stock <= DEFAULT_GUI_FONT && stock != DEFAULT_PALETTE && stock != 9) {
            m_dc.SelectStockObject(stock);
            if (stock >= OEM_FIXED_FONT)
                m_charSet = DEFAULT_CHARSET;
        }
        return;
    }
    SelectSlot(index);
}

void Player::DeleteSlot(DWORD index)
{
    // The slot is emptied but not removed, since erasing it would renumber the objects behind it.
    // AddWindowsObject can then fill the gap.
    if (index < m_objects.size())
        m_objects[index].reset();
}

std::unique_ptr<Slot> Player::ReadWindowsRegion(const ByteReader& p)
{
    auto slot = std::make_unique<Slot>(Kind::Region);
    // The scan count is at 10, the bounding box at 14 to 21, and the scans start at 22. The result
    // is never null: damaged data ends the loop and keeps the rectangles read so far, possibly
    // none.
    const int scans = p.S16(10);
    std::size_t at = 22;
    for (int i = 0; i < scans && p.Ok(); ++i) {
        const int count = p.U16(at);
        const int top = p.S16(at + 2), bottom = p.S16(at + 4);
        if (!p.Has(at + 6, std::size_t(count) * 2 + 2))
            break;
        // Each pair of x values is one span between the scan's top and bottom. A count of 4 with
        // 10, 20, 30, 40 gives two rectangles, 10 to 20 and 30 to 40. An odd last value is
        // ignored.
        for (int k = 0; k + 1 < count; k += 2)
            slot->rects.push_back({p.S16(at + 6 + 2 * std::size_t(k)), top,
                                   p.S16(at + 8 + 2 * std::size_t(k)), bottom});
        // A scan is three words, its x values and a closing word, so a count of 4 advances by 6 +
        // 8 + 2 = 16 bytes.
        at += 6 + std::size_t(count) * 2 + 2;
    }
    // The box is used only when the region declares no scans. If scans were declared but could not
    // be read, the region stays empty rather than growing to its whole box.
    if (slot->rects.empty() && p.Has(14, 8) && scans == 0) {
        // A region given only by its box.
        const RECT box{p.S16(14), p.S16(16), p.S16(18), p.S16(20)};
        if (box.right > box.left && box.bottom > box.top)
            slot->rects.push_back(box);
    }
    return slot;
}

// RGNDATA: a 32-byte header (size, type, count, bytes, bounds) and count rectangles.
bool Player::ReadRegionData(const ByteReader& p, std::vector<RECT>& rects)
{
    const DWORD headerSize = p.U32(0);
    const DWORD count = p.U32(8);
    // The rectangles start after the header's stated size, which may exceed 32. Their full length
    // is checked before reserve, so the count cannot ask for more memory than the record's data
    // justifies. Rectangles are appended, and on failure the list is left untouched.
    if (!p.Ok() || headerSize < 32 || !p.Has(headerSize, std::size_t(count) * 16))
        return false;
    rects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        const std::size_t at = headerSize + 16 * std::size_t(i);
        rects.push_back({p.S32(at), p.S32(at + 4), p.S32(at + 8), p.S32(at + 12)});
    }
    return true;
}

// Logical rectangles to a device region through the context's mapping.
QRegion Player::LogicalRegion(const std::vector<RECT>& rects) const
{
    QRegion region;
    for (const RECT& r : rects) {
        double l, t, rr, b;
        m_dc.LPtoDPF(r.left, r.top, &l, &t);
        m_dc.LPtoDPF(r.right, r.bottom, &rr, &b);
        // A mapping can flip either axis, so the converted corners may arrive in reverse order.
        // DeviceRect sorts them.
        region += DeviceRect(l, t, rr, b);
    }
    return region;
}

// Rectangles in reference-device pixels to a device region of the target.
QRegion Player::ReferenceRegion(const std::vector<RECT>& rects) const
{
    // Scales the reference frame onto the destination without using the context's mapping, so the
    // metafile's window and viewport have no effect here. With a frame from 0 to 200 and a
    // destination from 100 to 200, fx is 0.5 and x = 50 lands on 125. The frame must not be empty,
    // as its sides are divisors.
    const double fx = (m_dest.r - m_dest.l) / (m_frame.r - m_frame.l);
    const double fy = (m_dest.b - m_dest.t) / (m_frame.b - m_frame.t);
    QRegion region;
    for (const RECT& r : rects)
        region += DeviceRect(
            (r.left - m_frame.l) * fx + m_dest.l, (r.top - m_frame.t) * fy + m_dest.t,
            (r.right - m_frame.l) * fx + m_dest.l, (r.bottom - m_frame.t) * fy + m_dest.t);
    return region;
}

QRect Player::DeviceRect(double l, double t, double r, double b)
{
    int x0 = ClampInt(l), y0 = ClampInt(t), x1 = ClampInt(r), y1 = ClampInt(b);
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Keeping coordinates within 2^24 leaves room for widths and offsets to be computed in int. It
    // is the same limit as the unbounded area in ClipToRegion.
    constexpr int kLimit = 1 << 24;
    x0 = std::clamp(x0, -kLimit, kLimit);
    x1 = std::clamp(x1, -kLimit, kLimit);
    y0 = std::clamp(y0, -kLimit, kLimit);
    y1 = std::clamp(y1, -kLimit, kLimit);
    // A QRect built from two points includes both, while the right and bottom edges here are
    // exclusive. Edges 10 and 20 cover pixels 10 to 19, and equal edges give an empty rectangle.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

void Player::ResetClip()
{
    if (m_hasInitialClip)
        m_dc.SelectClipRgn(&m_initialClip);
    else
        m_dc.SelectClipRgn(nullptr);
}

void Player::ClipToRegion(const QRegion& region, int mode)
{
    constexpr int kLimit = 1 << 24;
    // When the context has no clip region, this large square stands in for it, so that combining
    // has something to work on. RGN_DIFF without a clip, for instance, gives everything except the
    // region.
    const QRegion everything(QRect(-kLimit, -kLimit, 2 * kLimit, 2 * kLimit));
    CRgn current;
    QRegion now = m_dc.GetClipRgn(&current) == 1 ? current.Region() : everything;
    QRegion result;
    switch (mode) {
    case RGN_AND: result = now & region; break;
    case RGN_OR: result = now | region; break;
    case RGN_XOR: result = now ^ region; break;
    case RGN_DIFF: result = now - region; break;
    case RGN_COPY: result = region; break;
    default: return;
    }
    // Copy, or and xor can reach beyond the clip the context had at the start, so the result is
    // cut back to it. An unknown mode has already returned with the clip unchanged.
    if (m_hasInitialClip)
        result &= m_initialClip.Region();
    CRgn rgn;
    rgn.SetRegion(result);
    m_dc.SelectClipRgn(&rgn);
}

void Player::ClipToPath(int mode)
{
    if (mode == RGN_COPY) {
        // The old clip must go first, because the path is then intersected with whatever is set.
        // After the reset that is the initial clip alone, so the result is the path within it.
        // Without an initial clip the path simply replaces the clip.
        ResetClip();
        m_dc.SelectClipPath(m_hasInitialClip ? RGN_AND : RGN_COPY);
        return;
    }
    if (mode < RGN_AND || mode > RGN_DIFF)
        return;
    m_dc.SelectClipPath(mode);
    // The context combines the path itself, and or and xor may extend past the initial clip. The
    // result is therefore read back, intersected with that clip and selected again.
    if (m_hasInitialClip) {
        CRgn current;
        if (m_dc.GetClipRgn(&current) == 1) {
            CRgn rgn;
            rgn.SetRegion(current.Region() & m_initialClip.Region());
            m_dc.SelectClipRgn(&rgn);
        }
    }
}

} // namespace metafileplayerdetail
