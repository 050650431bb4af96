/*
 * Prints up to two single lines of text on a sheet, one at the top and one at the bottom. Draw
 * chooses the front or back texts, looks the face up in the font list, fills in the placeholders
 * and sets both lines in the same box, aligned to its top and bottom edges. The DC gets its font,
 * text colour and background mode back afterwards.
 */
#include "CHeaderFooter.h"

#include "model/CFontList.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <cmath>

QUORVI_IMPLEMENT_DYNCREATE(CHeaderFooter, CObject)

bool CHeaderFooter::UsesBackTexts(int page, int sides)
{
    // Pages count from 0, so in two-sided printing the odd indexes, such as 1 for the second page,
    // are backs.
    return sides == 1 || (sides == 2 && (page % 2) != 0);
}

std::string CHeaderFooter::ExpandPlaceholders(const std::string& text, int page, int count)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n') {
                out += std::to_string(page + 1);
                ++i;
                continue;
            }
            if (next == 'a') {
                out += std::to_string(count);
                ++i;
                continue;
            }
            // Any other character after "%" is ordinary text: both stay as written.
            out += c;
            ++i;
        }
        // A lead byte carries its trail byte along, so that a trail byte equal to '%' is never
        // taken for a placeholder.
        if (cp932::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

int CHeaderFooter::FontHeight(int size)
{
    // There are 720 tenths of a point and 254 tenths of a millimetre to the inch: size 100 gives
    // 35.28, rounded to 35.
    return int(std::lround(size * 254.0 / 720.0));
}

RECT CHeaderFooter::TextBox(const RECT& sheet, const RECT& printable) const
{
    RECT box;
    box.top = sheet.top + m_nHeaderMargin;
    box.bottom = sheet.bottom - m_nFooterMargin;
    box.left = printable.left;
    // The mirror keeps centred text in the middle of the sheet: for a sheet from -1050 to 1050 and
    // a printable left of -1000, the right edge becomes 1000.
    box.right =
        printable.right < sheet.right ? printable.right : sheet.right + sheet.left - printable.left;
    return box;
}

UINT CHeaderFooter::TextFormat(int position, bool footer)
{
    UINT format = DT_SINGLELINE | DT_NOPREFIX | (footer ? DT_BOTTOM : DT_TOP);
    if (position == kCentre)
        format |= DT_CENTER;
    else if (position == kRight)
        format |= DT_RIGHT;
    else
        format |= DT_LEFT;
    return format;
}

void CHeaderFooter::Draw(CDC* dc, const RECT& sheet, const RECT& printable, int page, int count,
                         int sides, const CFontList* fonts) const
{
    if (!dc || (m_nHeaderPos == kNone && m_nFooterPos == kNone))
        return;
    const bool back = UsesBackTexts(page, sides);
    const std::string& header = back ? m_strHeaderBack : m_strHeaderFront;
    const std::string& footer = back ? m_strFooterBack : m_strFooterFront;
    if (header.empty() && footer.empty())
        return;

    const std::string face = m_strFaceName.empty() ? cp932::FromUtf8("ＭＳ 明朝") : m_strFaceName;
    if (!fonts)
        fonts = &CFontList::Installed();
    const ENUMLOGFONT* entry = fonts->FindFace(face);
    // A face missing from the list prints nothing; no other font is substituted here.
    if (!entry)
        return;
    CFont font;
    // The negative height asks for the character height without internal leading, which is how
    // point sizes are measured.
    if (!font.CreateFont(-FontHeight(m_nFontSize), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                         entry->elfLogFont.lfCharSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         PROOF_QUALITY, entry->elfLogFont.lfPitchAndFamily, face.c_str()))
        return;

    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColour = dc->SetTextColor(m_crText);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const RECT box = TextBox(sheet, printable);
    if (m_nHeaderPos != kNone && !header.empty()) {
        RECT r = box;
        dc->DrawText(ExpandPlaceholders(header, page, count), &r, TextFormat(m_nHeaderPos, false));
    }
    if (m_nFooterPos != kNone && !footer.empty()) {
        RECT r = box;
        dc->DrawText(ExpandPlaceholders(footer, page, count), &r, TextFormat(m_nFooterPos, true));
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    // The local font must leave the DC before it is destroyed at the end of this function.
    if (oldFont)
        dc->SelectObject(oldFont);
}
