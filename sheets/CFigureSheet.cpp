/*
 * Keeps a set of working records between figure parts and the pages that edit them. Selecting a
 * part copies it into m_rec and loads the pages; a change on a page comes back through
 * ApplyToSelection, which gathers the pages and writes the part. With no edited part, the same
 * route ends in the site's drawing defaults. m_loading stops ApplyToSelection while controls are
 * being filled, and m_inserting forces the closed flag while a new part is stored.
 */
#include "CFigureSheet.h"

#include "CBlockEffectPage.h"

#include "CFigLinePage.h"
#include "CFigPaintPage.h"
#include "CFigPartsPage.h"
#include "CFigShapePage.h"
#include "TextPageSupport.h"

#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPolyParts.h"

#include <QTabWidget>

CFigureSheet::CFigureSheet(QWidget* parent) : CTxPropertySheet(parent)
{
    m_rec = Defaults();
    m_rec.figureType = kTypeNone;
    m_line = new CFigLinePage(this);
    m_parts = new CFigPartsPage(this);
    m_paint = new CFigPaintPage(this);
    m_shape = new CFigShapePage(this);
    AddPage(m_line);
    AddPage(m_parts);
    AddPage(m_paint);
    AddPage(m_shape);
    AddPage(new CBlockEffectPage); // switches the accelerators itself
    for (CTxPropertyPage* page :
         {static_cast<CTxPropertyPage*>(m_line), static_cast<CTxPropertyPage*>(m_parts),
          static_cast<CTxPropertyPage*>(m_paint), static_cast<CTxPropertyPage*>(m_shape)})
        textpage::SwitchAcceleratorsInFields(page);
}

CFigureSheet::Records CFigureSheet::Defaults()
{
    Records r;
    r.line = LineStyle{};
    r.line.kind = 1;
    r.line.width = 0;
    r.line.color = 0;
    r.arrow.headKind = 0;
    r.arrow.ends = 0;
    r.arrow.angleCode = 1;
    r.arrow.angle = 30;
    r.arrow.lengthCode = 3;
    r.arrow.length = 10.0;
    r.paint = PaintStyle{};
    r.paint.fillKind = 0;
    r.paint.hatch = 0;
    r.paint.color = 0xFFFFFF;
    r.paint.patternColor = 0x0080FF;
    r.paint.gradKind = 0;
    r.paint.raster = 256;
    r.shape = FigureShape{};
    r.shape.vertexCount = 5;
    r.shape.star = 0;
    r.shape.innerRadius = 38.0;
    r.closed = 0;
    r.fanVariant = 0;
    r.figureType = kTypeLine;
    r.effect = BlockEffectStyle{0, 0, BlockEffectStyle::kAllSides, 0};
    return r;
}

// Undoes KindToType for the seven figure kinds, so the two must change together. Types without a
// kind, such as a line, give 0, the same as a rectangle.
int CFigureSheet::TypeToKind(int type)
{
    switch (type) {
    case kTypeRect: return 0;
    case kTypeRoundRect: return 1;
    case kTypePolygon: return 2;
    case kTypeEllipse: return 3;
    case kTypePie: return 4;
    case kTypeChord: return 5;
    case kTypeArc: return 6;
    default: return 0;
    }
}

int CFigureSheet::KindToType(int kind)
{
    // The types are consecutive bits starting at 2: kind 0 gives 2 (rectangle), kind 4 gives 32
    // (pie) and kind 6 gives 128 (arc). A kind outside 0..6 gives kTypeNone.
    return kind >= 0 && kind <= 6 ? (2 << kind) : 0;
}

// The pointer leads into the part itself, so writing through it changes the part. Accepts relies
// on the null result; a part class added here also needs its branch in LoadFromParts and
// StoreToParts.
LineStyle* CFigureSheet::LineStyleOf(CTxParts* part)
{
    if (auto* p = dynamic_cast<CTxLineParts*>(part))
        return &p->GetLineStyle();
    if (auto* p = dynamic_cast<CTxFigParts*>(part))
        return &p->GetLineStyle();
    if (auto* p = dynamic_cast<CTxPolyParts*>(part))
        return &p->GetLineStyle();
    if (auto* p = dynamic_cast<CTxBezierParts*>(part))
        return &p->GetLineStyle();
    return nullptr;
}

void CFigureSheet::GatherPages()
{
    m_line->Gather(m_rec);
    m_paint->Gather(m_rec.paint);
    m_shape->Gather(m_rec);
    // Must come after the shape page's Gather, which may have just written its own closing value.
    if (m_inserting)
        m_rec.closed = 1;
}

void CFigureSheet::LoadPages()
{
    // The former value is restored instead of false, so a call made while loading is already under
    // way does not end it early.
    const bool was = m_loading;
    m_loading = true;
    m_line->Load(m_rec);
    m_paint->Load(m_rec.paint);
    m_shape->Load(m_rec);
    m_loading = was;
}

void CFigureSheet::OnInitDialog()
{
    m_part = nullptr;
    // The built-in values go in first, so the records are complete even when there is no site to
    // supply the drawing defaults.
    m_rec = Defaults();
    m_rec.figureType = kTypeNone;
    if (Site())
        Site()->GetDrawingDefaults(m_rec.line, m_rec.arrow, m_rec.paint, m_rec.shape, m_rec.effect);
    LoadPages();
    CTxPropertySheet::OnInitDialog();
}

void CFigureSheet::StoreToParts(CTxParts* part)
{
    if (!part)
        return;
    // The pages are read first, so the part receives what the controls show now and not what was
    // loaded earlier.
    GatherPages();
    if (auto* p = dynamic_cast<CTxLineParts*>(part)) {
        p->GetLineStyle() = m_rec.line;
        p->GetArrowStyle() = m_rec.arrow;
    } else if (auto* p = dynamic_cast<CTxFigParts*>(part)) {
        p->GetLineStyle() = m_rec.line;
        p->GetArrowStyle() = m_rec.arrow;
        p->GetPaintStyle() = m_rec.paint;
        p->GetShape() = m_rec.shape;
        int type = m_rec.figureType;
        // Pie, chord and arc can turn into one another here: a pie with fanVariant 1 becomes
        // kTypeChord and is stored as kind 5. m_rec.figureType is updated too, because
        // ApplyToSelection passes it on to the line page. Other types ignore the variant.
        if (type == kTypePie || type == kTypeChord || type == kTypeArc) {
            type = m_rec.fanVariant == 1 ? kTypeChord : m_rec.fanVariant == 2 ? kTypeArc : kTypePie;
            m_rec.figureType = type;
        }
        p->SetKind(TypeToKind(type));
    } else if (auto* p = dynamic_cast<CTxPolyParts*>(part)) {
        p->GetLineStyle() = m_rec.line;
        p->GetArrowStyle() = m_rec.arrow;
        p->GetPaintStyle() = m_rec.paint;
        p->SetClosed(m_rec.closed);
    } else if (auto* p = dynamic_cast<CTxBezierParts*>(part)) {
        p->GetLineStyle() = m_rec.line;
        p->GetArrowStyle() = m_rec.arrow;
        p->GetPaintStyle() = m_rec.paint;
        p->SetClosed(m_rec.closed);
    }
    part->SetBlockEffect(m_rec.effect);
    // The block-effect page's values (transparency, edge blur) where it has them.
    CTxPropertySheet::StoreToParts(part);
}

// Copies only what the part's class has, so after a line the paint and shape records still hold
// their earlier values. A null part leaves m_rec as it is, and the pages are loaded again from it.
void CFigureSheet::LoadFromParts(CTxParts* part)
{
    m_part = part;
    SetEditedParts(part ? std::vector<CTxParts*>{part} : std::vector<CTxParts*>{});
    if (auto* p = dynamic_cast<CTxLineParts*>(part)) {
        m_rec.line = p->GetLineStyle();
        m_rec.arrow = p->GetArrowStyle();
        m_rec.figureType = kTypeLine;
    } else if (auto* p = dynamic_cast<CTxFigParts*>(part)) {
        m_rec.line = p->GetLineStyle();
        m_rec.arrow = p->GetArrowStyle();
        m_rec.paint = p->GetPaintStyle();
        m_rec.shape = p->GetShape();
        m_rec.figureType = KindToType(p->GetKind());
        // Types other than pie and chord give 2, which matters only for an arc, since StoreToParts
        // reads the variant just for the three fan types.
        m_rec.fanVariant = m_rec.figureType == kTypePie ? 0
            : m_rec.figureType == kTypeChord            ? 1
                                                        : 2;
    } else if (auto* p = dynamic_cast<CTxPolyParts*>(part)) {
        m_rec.line = p->GetLineStyle();
        m_rec.arrow = p->GetArrowStyle();
        m_rec.paint = p->GetPaintStyle();
        m_rec.closed = p->IsClosed();
        m_rec.figureType = kTypePoly;
    } else if (auto* p = dynamic_cast<CTxBezierParts*>(part)) {
        m_rec.line = p->GetLineStyle();
        m_rec.arrow = p->GetArrowStyle();
        m_rec.paint = p->GetPaintStyle();
        m_rec.closed = p->IsClosed();
        m_rec.figureType = kTypeBezier;
    }
    if (part) {
        m_rec.effect = part->GetBlockEffect();
        LoadWorking({part});
    }
    LoadPages();
}

void CFigureSheet::SetDefaultsAndLoad()
{
    // With no edited part, later changes on the pages go to the drawing defaults.
    m_part = nullptr;
    ResetToDefaults();
    m_rec = Defaults();
    LoadPages();
}

void CFigureSheet::OnSelectionChanged(CTxParts* part)
{
    if (!part)
        SetDefaultsAndLoad();
    else if (Accepts(part))
        LoadFromParts(part);
    else {
        // A part the sheet does not accept only ends the editing; the records and pages keep what
        // they last showed.
        m_part = nullptr;
        SetEditedParts({});
    }
}

void CFigureSheet::ApplyToSelection(int)
{
    if (m_loading)
        return;
    if (m_part) {
        // Undo has to be saved before StoreToParts changes the part, or it would record the new
        // state.
        if (Site())
            Site()->SaveUndo();
        StoreToParts(m_part);
        if (Site())
            Site()->UpdateParts(m_part, 0);
        // Storing may have changed the fan type, so the line page is told the current one. The
        // loading flag keeps any change this causes from being applied again.
        const bool was = m_loading;
        m_loading = true;
        m_line->SetFigureType(m_rec.figureType);
        m_loading = was;
        return;
    }
    GatherPages();
    PassDrawingDefaults(m_rec.shape);
}

void CFigureSheet::PassDrawingDefaults(const FigureShape& shape)
{
    if (Site())
        Site()->SetDrawingDefaults(m_rec.line, m_rec.arrow, m_rec.paint, shape, m_rec.effect);
}

void CFigureSheet::PrepareTool(int)
{
    m_line->Gather(m_rec);
    m_paint->Gather(m_rec.paint);
    m_shape->Gather(m_rec);
    // The fan points are cleared in a copy, so the working record keeps its own.
    FigureShape shape = m_rec.shape;
    shape.fan1 = DPoint{};
    shape.fan2 = DPoint{};
    PassDrawingDefaults(shape);
}

int CFigureSheet::InsertNewPart(CTxParts* part)
{
    if (!part)
        return 0;
    // The flag covers only this one store, so later gathering takes the closing value from the
    // shape page again.
    m_inserting = true;
    StoreToParts(part);
    m_inserting = false;
    return Site() ? Site()->InsertParts(part) : 0;
}

int CFigureSheet::IsEditFocused()
{
    QWidget* page = TabControl()->currentWidget();
    // Only the line and shape pages are asked; on any other page the answer is 0.
    if (page == m_line || page == m_shape)
        return static_cast<CTxPropertyPage*>(page)->IsEditFocused();
    return 0;
}
