/*
 * Feeds the selected picture part, or in type 1 a private working part, to the picture pages and
 * carries their values back. Loading first settles the source bitmap and its reduced preview, then
 * lets the base sheet fill the pages; storing passes the style and block effect through a
 * temporary part. The source is only borrowed, so it is dropped when the selection leaves picture
 * parts.
 */
#include "CDibSheet.h"

#include "CBlockEffectPage.h"
#include "CDibBright.h"
#include "CDibFrame.h"
#include "CDibStyle.h"
#include "CDibTrans.h"

#include "graphics/CDIB.h"
#include "model/BlockEffectStyle.h"
#include "model/CTxImageParts.h"
#include "model/PartAttributes.h"

#include <QTabWidget>
#include <cmath>

// Type 1 has no style or frame page, so those two pointers stay null there. Only type 1 creates
// m_working, and SetWorking and TakeWorking do nothing useful without it.
CDibSheet::CDibSheet(int type, QWidget* parent) : CTxPropertySheet(parent), m_type(type)
{
    if (type == 1) {
        m_style = nullptr;
        m_frame = nullptr;
        m_trans = new CDibTrans;
        m_bright = new CDibBright;
        AddPage(m_trans);
        AddPage(m_bright);
        m_working = std::make_unique<CTxImageParts>();
        return;
    }
    m_style = new CDibStyle;
    m_trans = new CDibTrans;
    m_frame = new CDibFrame;
    m_bright = new CDibBright;
    AddPage(m_style);
    AddPage(m_trans);
    AddPage(m_frame);
    AddPage(m_bright);
    AddPage(new CBlockEffectPage);
    // Type 0 starts hidden; only LoadFromParts with a picture part shows it.
    ShowPages(false);
}

CDibSheet::~CDibSheet() = default;

QSize CDibSheet::PreviewSize(int w, int h)
{
    if (w <= 256 && h <= 256)
        return {w, h};
    auto nearest = [](double v) { return std::max(1, int(std::floor(v + 0.5))); };
    if (w / 256.0 >= h / 256.0)
        return {256, nearest(h / (w / 256.0))};
    return {nearest(w / (h / 256.0)), 256};
}

void CDibSheet::SetSource(CDIB* source)
{
    m_source = source;
    m_sourceBits = source ? source->GetBits() : nullptr;
    // Dropped before any early return, so PreviewDIB never pairs an old copy with a new source;
    // without a copy it answers the source itself.
    m_preview.reset();
    if (!source || source->IsEmpty())
        return;
    const QSize size = PreviewSize(int(source->GetWidth()), int(source->GetHeight()));
    if (size == QSize(int(source->GetWidth()), int(source->GetHeight())))
        return;
    // A copy that cannot be made smaller leaves the full picture in use.
    auto copy = std::make_unique<CDIB>();
    if (copy->Copy(*source) && copy->Resize(size.width(), size.height()))
        m_preview = std::move(copy);
}

void CDibSheet::SetWorking(CDIB* source, const PictureStyle& style)
{
    if (!m_working)
        return;
    // The source is set before the pages load, so a preview they repaint finds the new picture.
    SetSource(source);
    m_working->GetPictureStyle() = style;
    LoadWorking({m_working.get()});
}

PictureStyle CDibSheet::TakeWorking()
{
    if (!m_working)
        return {};
    // The values take the same route as for a selected part, with the working part as the target.
    StoreToParts(m_working.get());
    return m_working->GetPictureStyle();
}

void CDibSheet::StoreToParts(CTxParts* part)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    if (!image) {
        CTxPropertySheet::StoreToParts(part);
        return;
    }
    // The pages write into a part of no picture that holds the working values (fields the
    // selected parts differ on keep this part's values); written into the part itself, its
    // adjusted copy would go on showing the old tone.
    CTxImageParts working;
    PictureStyle style;
    BlockEffectStyle effect;
    // The temporary part starts from the part's present values; otherwise whatever the pages leave
    // unwritten would go back as defaults.
    image->GetAttribute(kAttrPictureStyle, &style, 0);
    image->GetAttribute(kAttrBlockEffect, &effect, 0);
    working.SetAttribute(kAttrPictureStyle, &style, 0);
    working.SetAttribute(kAttrBlockEffect, &effect, 0);
    CTxPropertySheet::StoreToParts(&working);
    working.GetAttribute(kAttrPictureStyle, &style, 0);
    working.GetAttribute(kAttrBlockEffect, &effect, 0);
    image->SetAttribute(kAttrPictureStyle, &style, 0);
    image->SetAttribute(kAttrBlockEffect, &effect, 0);
}

void CDibSheet::ApplyToSelection(int code)
{
    // The adjustment dialog's changes reach its caller only through the working style.
    if (m_type == 1)
        return;
    CTxPropertySheet::ApplyToSelection(code);
}

bool CDibSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxImageParts*>(part) != nullptr;
}

void CDibSheet::ShowPages(bool shown)
{
    setVisible(shown);
}

void CDibSheet::LoadFromParts(CTxParts* part)
{
    if (m_type == 1)
        return;
    auto* image = dynamic_cast<CTxImageParts*>(part);
    CDIB* dib = image ? image->GetDIB() : nullptr;
    // The same bitmap (the same block) keeps its preview.
    if (!dib || dib != m_source || dib->GetBits() != m_sourceBits)
        SetSource(dib);
    CTxPropertySheet::LoadFromParts(part);
    ShowPages(image != nullptr);
}

void CDibSheet::OnSelectionChanged(CTxParts* part)
{
    if (m_type == 1)
        return;
    // Only leaving picture parts is handled after the base call: the borrowed bitmap is forgotten,
    // so that the pages do not preview a part no longer selected.
    CTxPropertySheet::OnSelectionChanged(part);
    if (!part || !Accepts(part)) {
        SetSource(nullptr);
        ShowPages(false);
    }
}
