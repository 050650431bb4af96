// Attribute changes of a text part's whole text: a face, the size, the fill colour, the bold /
// italic / underline / shadow flags, the line alignment or the writing direction. Every
// character has its own style record; after a change the table holds no duplicates and no
// unused records, and changes that touch the layout lay the text out again.
#include "CTxTextParts.h"

#include "CDCTextMeasure.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Stores the value when it differs and returns whether it did, so each case below gets its changed
// flag from the store itself. T is deduced from both arguments, so the caller must cast the value
// to the field's exact type.
template <typename T>
bool Assign(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Halves go away from zero, with the same result on both sides: 2.5 gives 3 and -2.5 gives -3.
int RoundedInt(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

} // namespace

// Works on st in place and in list order, so of two entries with the same id the later one wins.
// Entries with a null value are passed over. The result is 1 when at least one field really got a
// new value, and layout may be null.
int CTxTextParts::ApplyStyleAttributes(TextStyleRecord& st, const StyleChange* list, int count,
                                       bool* layout)
{
    int changed = 0;
    bool relayout = false;
    for (int i = 0; i < count; ++i) {
        const void* v = list[i].value;
        if (!v)
            continue;
        // The value's type depends on the attribute: read an int only where one is passed.
        const auto iv = [v] { return *static_cast<const int*>(v); };
        bool c = false;
        bool lay = false;
        switch (list[i].id) {
        case 1: {
            // The zeroed buffer and the copy of one byte less than its size leave the name
            // terminated and the bytes behind it zero. Records are compared byte by byte, so
            // leftovers of a longer name would make equal faces look different.
            char face[sizeof st.face] = {};
            std::strncpy(face, static_cast<const char*>(v), sizeof face - 1);
            c = std::memcmp(face, st.face, sizeof face) != 0;
            if (c)
                std::memcpy(st.face, face, sizeof face);
            lay = true;
            break;
        }
        case 2:
            c = Assign(st.size, WORD(*static_cast<const std::int16_t*>(v)));
            lay = true;
            break;
        case 3:
            c = Assign(st.widthMode, std::int32_t(iv()));
            lay = true;
            break;
        case 4:
            c = Assign(st.widthPercent, WORD(RoundedInt(*static_cast<const double*>(v))));
            lay = true;
            break;
        case 5:
            c = Assign(st.heightPercent, WORD(RoundedInt(*static_cast<const double*>(v))));
            lay = true;
            break;
        case 6:
            c = Assign(st.absWidth, WORD(RoundedInt(*static_cast<const double*>(v))));
            lay = true;
            break;
        case 7:
        case 8:
        case 9: {
            // Ids 7, 8 and 9 stand for bits 1, 2 and 4: id 8 gives 1 << 1 = 2. The other bits are
            // kept, and only id 7 asks for a new layout.
            const WORD bit = WORD(1 << (list[i].id - 7));
            c = Assign(st.styleBits, WORD(iv() ? (st.styleBits | bit) : (st.styleBits & ~bit)));
            lay = list[i].id == 7;
            break;
        }
        case 10: c = Assign(st.slantOn, std::int32_t(iv())); break;
        case 11: c = Assign(st.slantAngle, *static_cast<const double*>(v)); break;
        case 21: c = Assign(st.fillKind, std::int32_t(iv())); break;
        case 22: c = Assign(st.hatch, std::int32_t(iv())); break;
        case 23: c = Assign(st.fillColor, COLORREF(iv())); break;
        case 24: c = Assign(st.hatchBack, COLORREF(iv())); break;
        case 25: c = Assign(st.kept80, std::int32_t(iv())); break;
        // Any non-zero value is stored as 1, so two callers passing different "on" values do not
        // end up with two different records.
        case 26: c = Assign(st.outlineOn, std::int32_t(iv() ? 1 : 0)); break;
        case 27: c = Assign(st.kept88, std::int32_t(iv())); break;
        case 28:
            c = Assign(st.outlineWidth, WORD(RoundedInt(*static_cast<const double*>(v))));
            break;
        case 29: c = Assign(st.outlineColor, COLORREF(iv())); break;
        case 41: c = Assign(st.shadowOn, WORD(iv() ? 1 : 0)); break;
        case 42:
            c = Assign(st.shadowX, std::int16_t(RoundedInt(*static_cast<const double*>(v))));
            break;
        case 43:
            c = Assign(st.shadowY, std::int16_t(RoundedInt(*static_cast<const double*>(v))));
            break;
        case 44: c = Assign(st.shadowFill, std::int32_t(iv())); break;
        case 45: c = Assign(st.shadowHatch, std::int32_t(iv())); break;
        case 46: c = Assign(st.shadowColor, COLORREF(iv())); break;
        case 47: c = Assign(st.shadowBack, COLORREF(iv())); break;
        case 48: c = Assign(st.kept128, std::int32_t(iv())); break;
        default: break;
        }
        // A case sets lay even when its value was the same as before, so lay counts only together
        // with c: setting the present size again asks for no layout.
        if (c) {
            changed = 1;
            relayout = relayout || lay;
        }
    }
    if (layout)
        *layout = relayout;
    return changed;
}

void CTxTextParts::CompactStyles()
{
    if (!m_pBuffer)
        return;
    TextEditBuffer& b = *m_pBuffer;
    bool used[TextEditBuffer::kMaxStyles] = {};
    for (int k = 0; k < b.n; ++k)
        if (b.styleIndex[std::size_t(k)] < b.s)
            used[b.styleIndex[std::size_t(k)]] = true;
    BYTE renumber[TextEditBuffer::kMaxStyles] = {};
    int next = 0;
    for (int i = 0; i < b.s; ++i) {
        if (!used[i])
            continue;
        // next is never above i, so a record is overwritten only after it has been moved or found
        // unused.
        if (next != i)
            b.styles[std::size_t(next)] = b.styles[std::size_t(i)];
        renumber[i] = BYTE(next++);
    }
    for (int k = 0; k < b.n; ++k)
        b.styleIndex[std::size_t(k)] = renumber[b.styleIndex[std::size_t(k)]];
    b.s = WORD(next);
}

// Returns the index of a byte-equal record, or appends one, or gives -1 when the table is still
// full after unused records are dropped. The buffer must exist, and style must not refer into the
// table, because the compaction moves records; ApplyAttributeList passes a local copy.
int CTxTextParts::FindOrAddStyle(const TextStyleRecord& style)
{
    TextEditBuffer& b = *m_pBuffer;
    for (int i = 0; i < b.s; ++i)
        if (std::memcmp(&b.styles[std::size_t(i)], &style, sizeof style) == 0)
            return i;
    CompactStyles();
    if (b.s >= TextEditBuffer::kMaxStyles)
        return -1;
    b.styles[b.s] = style;
    return b.s++;
}

// Changes each character's own record, so a text in two sizes given one colour keeps both sizes.
// outCode is 1, or 101 when the table has no room for a further record; the walk then stops, and
// the characters changed so far stay changed and are laid out if needed.
int CTxTextParts::ApplyAttributeList(CDC* dc, const StyleChange* list, int count, int* outCode)
{
    if (outCode)
        *outCode = 1;
    // The text is compacted again at the end only if this call expanded it, so a caller that
    // already works on the expanded buffer keeps it.
    const bool own = Expand() == 1;
    if (!m_pBuffer)
        return 0;
    TextEditBuffer& b = *m_pBuffer;
    int changed = 0;
    bool layout = false;
    for (int k = 0; k < b.n;) {
        UINT code = 0;
        const int bytes = CharAt(k, b.n, &code);
        TextStyleRecord copy = b.styles[b.styleIndex[std::size_t(k)]];
        bool lay = false;
        if (ApplyStyleAttributes(copy, list, count, &lay)) {
            // The old record stays in use by this character until the new index is stored, so
            // the search sees it; it goes once no character uses it any more.
            const int index = FindOrAddStyle(copy);
            if (index < 0) {
                if (outCode)
                    *outCode = 101;
                break;
            }
            for (int j = 0; j < bytes; ++j)
                b.styleIndex[std::size_t(k + j)] = BYTE(index);
            // Compacting after each changed character frees the old record as soon as its last
            // user has gone, which leaves room for the next character's record. It may renumber
            // the table, so index must not be used past this point.
            CompactStyles();
            changed = 1;
            layout = layout || lay;
        }
        k += bytes;
    }
    CompactStyles();
    // The positions do not depend on attributes such as a colour, so the layout runs only after a
    // change that touches it.
    if (changed && layout && b.n > 0)
        RelayoutAfterChange(dc);
    if (own)
        Compact();
    return changed;
}

// A header equal byte for byte returns 0 and touches nothing; any other is stored, the text is
// laid out for it, and the result is 1.
int CTxTextParts::ApplyHeader(CDC* dc, const TextPartsHeader& header)
{
    if (std::memcmp(&header, &m_header, sizeof header) == 0)
        return 0;
    const bool own = Expand() == 1;
    const bool hasText = m_pBuffer && m_pBuffer->n > 0;
    bool remeasure = false;
    // When the direction changes, the box keeps its top-left corner and swaps its sides: 100 by 20
    // becomes 20 by 100. The test needs the old header, so it comes before the assignment.
    if (header.IsHorizontal() != m_header.IsHorizontal() && hasText) {
        const DRect b = GetRect();
        SetBox(DRect{b.left, b.top, b.left + b.Height(), b.top + b.Width()});
        // With a width mode, CreateStyleFont builds a font whose proportions depend on the
        // direction, so the stored advances have to be measured again.
        for (int i = 0; i < m_pBuffer->s; ++i)
            if (m_pBuffer->styles[std::size_t(i)].widthMode != 0)
                remeasure = true;
    }
    // The layout calls below read direction, spacing and alignment from m_header, so it has to be
    // stored first.
    m_header = header;
    if (hasText) {
        if (remeasure) {
            ComputeAdvances(dc);
            const DRect b0 = GetRect();
            FitAlong();
            StackLines(0);
            const DRect fitted = GetRect();
            SetBox(DRect{fitted.left, fitted.top, std::max(b0.right, fitted.right),
                         std::max(b0.bottom, fitted.bottom)});
            FitAcross(1);
        } else {
            // The advances still hold here, so the text is only broken again in the turned box,
            // and FitAcross(0) lets the box grow but not shrink.
            EnsureMinLength();
            Relayout(0);
            FitAcross(0);
        }
    }
    if (own)
        Compact();
    return 1;
}

// The type behind value depends on kind: the face's characters for 1, four ints for 3 together
// with a mask of four ints in extra, and one int for the others. A null value, an unknown kind or
// an empty mask gives 0.
int CTxTextParts::ChangeTextAttributes(CDC* dc, int kind, const void* value, const void* extra,
                                       int* outCode)
{
    if (outCode)
        *outCode = 1;
    if (!value)
        return 0;
    switch (kind) {
    case 1: {
        const StyleChange list[] = {{1, value}};
        return ApplyAttributeList(dc, list, 1, outCode);
    }
    case 2: {
        // Attribute 2 is read as a 16-bit number while the caller passes an int, so a converted
        // local is handed on; it lives until the call returns.
        const std::int16_t size = std::int16_t(*static_cast<const int*>(value));
        const StyleChange list[] = {{2, &size}};
        return ApplyAttributeList(dc, list, 1, outCode);
    }
    case 3: {
        const int* values = static_cast<const int*>(value);
        const int* mask = static_cast<const int*>(extra);
        if (!mask)
            return 0;
        static constexpr int ids[4] = {7, 8, 9, 41};
        StyleChange list[4];
        int count = 0;
        // Only flags with a non-zero mask entry go into the list: mask {1, 0, 0, 1} gives ids 7
        // and 41 with values[0] and values[3], and the other two keep their state in every
        // character.
        for (int i = 0; i < 4; ++i)
            if (mask[i])
                list[count++] = {ids[i], &values[i]};
        if (count == 0)
            return 0;
        // Bold changes the advances: unlike the other flags it lays the text out again, so a
        // measuring context goes with it.
        return ApplyAttributeList(dc ? dc : GetScreenDC(), list, count, outCode);
    }
    case 4: {
        const StyleChange list[] = {{23, value}};
        return ApplyAttributeList(dc, list, 1, outCode);
    }
    case 5: {
        TextPartsHeader h = m_header;
        h.lineAlign = *static_cast<const int*>(value);
        return ApplyHeader(dc, h);
    }
    case 6: {
        TextPartsHeader h = m_header;
        // The stored direction is the reverse of the argument: 0 is stored as 1, anything else as
        // 0.
        h.direction = *static_cast<const int*>(value) == 0 ? 1 : 0;
        return ApplyHeader(dc, h);
    }
    default: return 0;
    }
}
