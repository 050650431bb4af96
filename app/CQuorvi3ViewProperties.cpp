// The canvas view's properties command (a position sheet chosen by the class of the one selected
// part), typed positions, the position dialog of groups and the context menu.
//
// The position page shows millimetres with one decimal relative to the current label's
// top-left corner and the angle clockwise (360 - the part's angle); design units are 1/10 mm.
#include "CQuorvi3View.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"
#include "carddata/CTxFrameParts.h"
#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxGroupParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxOLEParts.h"
#include "model/CTxPage.h"
#include "model/CTxPolyParts.h"
#include "model/CTxWmfParts.h"
#include "platform/CDC.h"
#include "platform/DecimalText.h"
#include "print/CPositionPage.h"
#include "print/CPositionSheet.h"
#include "res/CommandIds.h"
#include "text/CTxStampParts.h"
#include "text/CTxTextParts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Held inside a function and shared by every view in the process. It starts empty, and
// contextMenuEvent takes an empty runner as the sign to show the menu itself.
std::function<void(QMenu&, const QPoint&)>& MenuRunner()
{
    static std::function<void(QMenu&, const QPoint&)> runner;
    return runner;
}

double Atof(const QString& text)
{
    // Characters outside Latin-1 do not survive this conversion, so digits typed full-width do not
    // reach AtofC as digits.
    const QByteArray bytes = text.trimmed().toLatin1();
    return AtofC(bytes.constData());
}

// Matches the runtime class's exact name, where dynamic_cast would also accept derived classes.
// The part must not be null.
bool IsClass(CTxParts* part, const char* name)
{
    return std::strcmp(part->GetRuntimeClass()->m_lpszClassName, name) == 0;
}

// The kinds made of free points. Their angle cannot be typed, and a typed size scales their points
// instead of dragging a box handle.
bool IsFreeShape(CTxParts* part)
{
    return dynamic_cast<CTxLineParts*>(part) || dynamic_cast<CTxBezierParts*>(part) ||
        dynamic_cast<CTxPolyParts*>(part);
}

// The four corners of a box turned by degrees about its centre.
void TurnCorners(const DRect& box, double degrees, DPoint out[4])
{
    out[0] = {box.left, box.top};
    out[1] = {box.right, box.top};
    out[2] = {box.right, box.bottom};
    out[3] = {box.left, box.bottom};
    if (degrees != 0.0) {
        const DPoint c = box.Center();
        RotatePoints(PartDegreesToRadians(degrees), c.x, c.y, out, 4);
    }
}

// Needs at least one point, as the first one seeds the box. The result has left <= right and top
// <= bottom whatever the order of the points.
DRect BoxOf(const DPoint* pts, int count)
{
    DRect r{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, pts[i].x);
        r.top = std::min(r.top, pts[i].y);
        r.right = std::max(r.right, pts[i].x);
        r.bottom = std::max(r.bottom, pts[i].y);
    }
    return r;
}

// "%.1f" of a value, read back and formatted again.
QString Tenth(double value)
{
    const QString once = QString::asprintf("%.1f", value);
    return QString::asprintf("%.1f", Atof(once));
}

// The page's angle text for a part angle, and the part angle for a typed text.
QString AngleText(double angle)
{
    // Counts in tenths of a degree. A part angle of 30 gives 3600 - 300 = 3300, so "330.0"; 0
    // gives 3600, which the remainder turns into "0.0". The second remainder keeps the result from
    // going negative for angles above 360.
    const int t = ((3600 - int(std::trunc(angle * 10))) % 3600 + 3600) % 3600;
    return QString::asprintf("%.1f", t * 0.1);
}

double AngleFromText(const QString& text)
{
    // The same mirroring as AngleText, which is its own inverse: "330.0" becomes 300 tenths and so
    // 30.0. Digits beyond the first decimal are cut off, not rounded.
    const int t = ((3600 - int(std::trunc(Atof(text) * 10))) % 3600 + 3600) % 3600;
    return t * 0.1;
}

} // namespace

// The upright box around the part as it appears turned. A box of 200 by 100 at 90 degrees comes
// out 100 wide and 200 high about the same centre.
DRect CQuorvi3View::TurnedBox(CTxParts* part, int plainForFreeShapes)
{
    DRect box = part->GetPointsBox();
    box.Normalize();
    // Lines are measured unturned in any case; Bezier curves, polygons and OLE parts only when the
    // caller asks for it.
    const bool plain = dynamic_cast<CTxLineParts*>(part) ||
        (plainForFreeShapes && (IsFreeShape(part) || dynamic_cast<CTxOLEParts*>(part) != nullptr));
    const double angle = plain ? 0.0 : part->GetAngle();
    if (angle == 0.0)
        return box;
    DPoint corners[4];
    TurnCorners(box, angle, corners);
    return BoxOf(corners, 4);
}

// Moves the part by the difference between the typed corner and its present one, so its size and
// angle stay as they are. Without a box the part is measured now, which is why callers change size
// and angle first.
void CQuorvi3View::ApplyPositionText(CTxParts* part, const QString& xText, const QString& yText,
                                     const DRect* box)
{
    if (!part || !m_pDoc)
        return;
    const DRect b = box ? *box : TurnedBox(part, 1);
    // Rounded to whole units because the text holds only tenths of a millimetre. With the label at
    // 300, an unturned box at 420.2 is shown as "12.0", read back as 120 + 300 = 420, and stays
    // where it is.
    const double x0 = std::round(b.left);
    const double y0 = std::round(b.top);
    const DRect label = m_pDoc->GetCurrentLabelRect(this);
    // The label's corner is truncated here just as it is when ShowProperties fills the page; the
    // two must stay alike, or unchanged text would move the part.
    const double x = Atof(xText) * 10 + std::trunc(label.left);
    const double y = Atof(yText) * 10 + std::trunc(label.top);
    if (x != x0 || y != y0)
        part->Offset(x - x0, y - y0);
}

void CQuorvi3View::OnProperties()
{
    if (HasSelection(-1))
        ShowProperties(m_pCurrentPage->GetSelection().front());
}

// Fills the page, runs the sheet and applies what was typed in a fixed order: size, angle,
// position, then a seal's new layout. Cancel, or OK with the compared texts unchanged, leaves the
// part and the undo state alone.
void CQuorvi3View::ShowProperties(CTxParts* part)
{
    if (!part || !m_pDoc || !m_pCurrentPage)
        return;
    // Kinds whose position is edited in their own panels: no sheet.
    if (dynamic_cast<CTxTextParts*>(part) && !IsClass(part, "CTxArtTextParts"))
        return;
    if (dynamic_cast<CTxOLEParts*>(part) || dynamic_cast<CTxBarcodeParts*>(part) ||
        dynamic_cast<CTxCustomerBarParts*>(part) || IsClass(part, "CTxNumberingParts"))
        return;

    // Deleted below when no sheet fits the part; otherwise it goes to a CPositionSheet, and its
    // fields are read after the dialog has closed.
    auto* page = new CPositionPage;
    const double a = dynamic_cast<CTxLineParts*>(part) ? 0.0 : part->GetAngle();
    const DRect b = TurnedBox(part, 0);
    const DRect label = m_pDoc->GetCurrentLabelRect(this);
    page->m_strAngle = AngleText(a);
    // Design units to millimetres: a width of 205 units is shown as "20.5".
    page->m_strWidth = QString::asprintf("%.1f", (b.right - b.left) * 0.1);
    page->m_strHeight = QString::asprintf("%.1f", (b.bottom - b.top) * 0.1);
    page->m_strX = Tenth((b.left - std::trunc(label.left)) * 0.1);
    page->m_strY = Tenth((b.top - std::trunc(label.top)) * 0.1);
    // A turned part's size can be typed only while m_bShapeHandles is off; an unturned part keeps
    // the page's default here.
    if (a != 0.0)
        page->m_bSizeEditable = !m_bShapeHandles;

    // Groups branch off once the common fields are filled, and have their own rule for when the
    // size may be edited.
    if (auto* group = dynamic_cast<CTxGroupParts*>(part)) {
        ShowGroupPositionDialog(group, page, b);
        return;
    }

    QString title;
    // The step flags say what is applied in the general steps below, the compare flags which
    // fields count as a change. They differ for a seal, whose size is compared but applied later
    // by Relayout.
    bool sizeStep = true, angleStep = true, compareSize = true, compareAngle = true;
    const bool figure = dynamic_cast<CTxFigParts*>(part) || IsFreeShape(part);
    auto* stamp = dynamic_cast<CTxStampParts*>(part);
    if (dynamic_cast<CTxImageParts*>(part)) {
        title = QStringLiteral("イメージ");
    } else if (dynamic_cast<CTxWmfParts*>(part)) {
        title = QStringLiteral("メタファイル");
    } else if (IsClass(part, "CTxArtTextParts")) {
        title = QStringLiteral("アートテキスト");
        // The size is shown but can be neither typed nor applied; position and angle still can.
        page->m_bSizeEditable = 0;
        sizeStep = compareSize = false;
    } else if (auto* frame = dynamic_cast<CTxFrameParts*>(part)) {
        title = frame->IsBound() ? QStringLiteral("流し込み枠") : QStringLiteral("文字");
    } else if (stamp) {
        // The seal is laid out again for a typed size rather than dragged to it.
        title = QStringLiteral("印鑑");
        sizeStep = false;
    } else if (figure) {
        title = QStringLiteral("図形");
        if (IsFreeShape(part))
            page->m_bAngleEditable = 0;
        // An angle that cannot be edited is neither compared nor set, so a free shape keeps its
        // own.
        angleStep = compareAngle = page->m_bAngleEditable != 0;
    } else {
        delete page; // nothing else has a sheet
        return;
    }

    const QString x = page->m_strX, y = page->m_strY, w = page->m_strWidth, h = page->m_strHeight,
                  angle = page->m_strAngle;
    CPositionSheet sheet(title, page, this);
    if (RunDialog(sheet) != IDOK)
        return;
    // Compares the texts and not the numbers, so fractions lost in the display do not count as a
    // change when the user just presses OK.
    const bool same = page->m_strX == x && page->m_strY == y &&
        (!compareSize || (page->m_strWidth == w && page->m_strHeight == h)) &&
        (!compareAngle || page->m_strAngle == angle);
    if (same)
        return;

    // Must come before the first change to the part, and after the checks above so that an
    // unchanged sheet adds no undo step.
    m_pSite->SaveUndo();
    if (sizeStep) {
        const double W = Atof(page->m_strWidth) * 10, H = Atof(page->m_strHeight) * 10;
        const DRect nb = TurnedBox(part, 0);
        const double dw = W - (nb.right - nb.left), dh = H - (nb.bottom - nb.top);
        if (dw != 0.0 || dh != 0.0) {
            const double angleNow = dynamic_cast<CTxLineParts*>(part) ? 0.0 : part->GetAngle();
            if (figure && dynamic_cast<CTxLineParts*>(part) && part->GetPointCount() >= 2) {
                // The lower end point goes down by dh and away from the other end by dw.
                const DPoint* p = part->GetPoints();
                // With ends (0,0) and (100,50), dw 10 and dh 5, the second end is the lower one
                // and goes to (110,55). Were it at (-100,50), dw would be negated and it would go
                // to (-110,55), so the line widens either way.
                const int end = p[0].y >= p[1].y ? 0 : 1;
                const double sx = p[end].x < p[1 - end].x ? -dw : dw;
                part->DragHandle(m_pSite.get(), end, sx, dh);
            } else if (angleNow != 0.0) {
                DRect unturned = part->GetPointsBox();
                unturned.Normalize();
                DRect wider = unturned;
                wider.right += dw;
                wider.bottom += dh;
                DPoint before[4], after[4];
                TurnCorners(unturned, angleNow, before);
                TurnCorners(wider, angleNow, after);
                part->DragHandle(m_pSite.get(), 4, after[2].x - before[2].x,
                                 after[2].y - before[2].y);
            } else if (figure && IsFreeShape(part)) {
                // Scales about the top-left corner: 200 units wide with "25.0" typed gives a
                // factor of 1.25. A shape with no width or no height is left alone, since the
                // factor would divide by zero.
                const double bw = nb.right - nb.left, bh = nb.bottom - nb.top;
                if (bw > 0 && bh > 0)
                    part->Scale(m_pSite.get(), W / bw, H / bh, nb.left, nb.top);
            } else {
                part->DragHandle(m_pSite.get(), 4, dw, dh);
            }
        }
    }
    // The size step works at the angle the part still has, so the new angle follows it. Both can
    // shift the corner of the turned box, so the position comes last.
    if (angleStep)
        part->SetAngle(AngleFromText(page->m_strAngle));
    ApplyPositionText(part, page->m_strX, page->m_strY, nullptr);
    if (stamp) {
        // A typed size that differs from the seal's box becomes its new size.
        const DPoint size{Atof(page->m_strWidth) * 10, Atof(page->m_strHeight) * 10};
        // Both tests are needed: a seal 200.3 wide is shown as "20.0", and moving it alone must
        // not shrink it to 200. Without a new size it is still laid out again, with a null size.
        const bool resized = (page->m_strWidth != w || page->m_strHeight != h) &&
            (size.x != b.right - b.left || size.y != b.bottom - b.top);
        stamp->Relayout(GetScreenDC(), resized ? &size : nullptr, 0); // as the stamp panel
    }
    SetModified();
    RepaintAll();
}

// The box is the group's turned box as measured before the dialog; typed sizes are compared with
// it.
void CQuorvi3View::ShowGroupPositionDialog(CTxParts* part, CPositionPage* page, const DRect& box)
{
    auto* group = dynamic_cast<CTxGroupParts*>(part);
    if (!group || !page)
        return;
    // One text, barcode or numbering member is enough to fix the size of the whole group.
    for (CTxParts* member : group->GetMembers())
        if (dynamic_cast<CTxTextParts*>(member) || dynamic_cast<CTxBarcodeParts*>(member) ||
            IsClass(member, "CTxNumberingParts"))
            page->m_bSizeEditable = 0;
    const QString x = page->m_strX, y = page->m_strY, w = page->m_strWidth, h = page->m_strHeight;
    CPositionSheet sheet(QStringLiteral("グループ"), page, this);
    if (RunDialog(sheet) != IDOK)
        return;
    // A size that cannot be edited counts as unchanged, which leaves the position to decide.
    const bool sizeSame =
        !page->m_bSizeEditable || (page->m_strWidth == w && page->m_strHeight == h);
    if (page->m_strX == x && page->m_strY == y && sizeSame)
        return;
    m_pSite->SaveUndo();
    if (page->m_bSizeEditable) {
        const double W = Atof(page->m_strWidth) * 10, H = Atof(page->m_strHeight) * 10;
        const double bw = box.right - box.left, bh = box.bottom - box.top;
        // Resized before the position is applied, because ApplyPositionText measures the group's
        // box afresh.
        if (W != bw || H != bh)
            group->DragHandle(m_pSite.get(), 4, W - bw, H - bh);
    }
    ApplyPositionText(group, page->m_strX, page->m_strY, nullptr);
    SetModified();
    RepaintAll();
}

// ---- Context menu -------------------------------------------------------------------------------

std::vector<std::pair<UINT, QString>> CQuorvi3View::ContextMenuItems() const
{
    // Pairs with id 0 stand for separators. The list depends only on the sheet mode and the number
    // of selected parts; whether an entry is enabled is settled in CreateContextMenu.
    std::vector<std::pair<UINT, QString>> items;
    if (m_bSheetMode) {
        items = {{ID_EDIT_DELETE, QStringLiteral("削除")},
                 {0, {}},
                 {ID_SHEET_COPY_ALL, QStringLiteral("全体ｺﾋﾟｰ")}};
        return items;
    }
    items = {{ID_EDIT_DELETE, QStringLiteral("削除")},
             {ID_EDIT_CUT, QStringLiteral("切り取り")},
             {ID_EDIT_COPY, QStringLiteral("ｺﾋﾟｰ")},
             {ID_EDIT_PASTE, QStringLiteral("貼り付け")}};
    const int n = m_pCurrentPage ? m_pCurrentPage->GetSelectedCount() : 0;
    if (n >= 1) {
        items.insert(items.end(),
                     {{0, {}},
                      {ID_ARRANGE_TO_FRONT, QStringLiteral("一番前へ")},
                      {ID_ARRANGE_FORWARD, QStringLiteral("前へ")},
                      {ID_ARRANGE_BACKWARD, QStringLiteral("後ろへ")},
                      {ID_ARRANGE_TO_BACK, QStringLiteral("一番後ろへ")},
                      {0, {}},
                      {ID_ARRANGE_ALIGN, QStringLiteral("位置合わせ...")}});
        // Properties works on a single part, while block alignment and grouping are offered from
        // two parts up.
        if (n == 1)
            items.insert(items.end(), {{0, {}}, {ID_PROPERTIES, QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ...")}});
        else
            items.insert(items.end(),
                         {{ID_ARRANGE_BLOCK_ALIGN, QStringLiteral("ﾌﾞﾛｯｸ合わせ...")},
                          {0, {}},
                          {ID_ARRANGE_GROUP, QStringLiteral("ｸﾞﾙｰﾌﾟ化")}});
    }
    return items;
}

// The caller deletes the menu, or leaves that to the parent widget if it gave one.
QMenu* CQuorvi3View::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto* frame = qobject_cast<CMainFrame*>(window());
    for (const auto& [id, text] : ContextMenuItems()) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(text);
        action->setData(id);
        // The frame's rule where there is a frame (it knows every command), else the view's.
        bool on = false;
        if (frame) {
            on = frame->QueryCommand(id).m_bEnabled != 0;
        } else {
            UpdateCommand(id, &on, nullptr);
        }
        action->setEnabled(on);
        // A plain copy, as C++17 does not let a lambda capture a structured binding.
        const UINT command = id;
        // The frame is looked up again when the entry is chosen, so no frame pointer is kept. With
        // the view as context, the connection ends when the view is destroyed.
        connect(action, &QAction::triggered, this, [this, command] {
            if (auto* f = qobject_cast<CMainFrame*>(window()))
                f->OnCommand(command);
            else
                OnCommand(command);
        });
    }
    return menu;
}

// Replaces the way menus are shown for all views; an empty function brings back the normal popup.
void CQuorvi3View::SetContextMenuRunner(std::function<void(QMenu&, const QPoint&)> runner)
{
    MenuRunner() = std::move(runner);
}

void CQuorvi3View::contextMenuEvent(QContextMenuEvent* event)
{
    // While no widget of the application has the focus, the click only gives it to the view.
    if (!QApplication::focusWidget()) {
        setFocus();
        return;
    }
    // A right click that just cancelled a drag or a click mode shows no menu.
    if (!m_pSite->GetContextMenuFlag()) {
        // Set again at once, so a cancelled drag suppresses one menu and the next right click
        // shows it.
        m_pSite->SetContextMenuFlag(1);
        return;
    }
    // In-place editing ends before the menu is built, so that the entries and their enabled states
    // reflect the page after the edit.
    if (m_pCurrentPage)
        if (CTxParts* editing = m_pCurrentPage->GetInPlaceParts())
            editing->EndInPlaceEdit(m_pCurrentPage);
    QPoint at = event->globalPos();
    // The menu key has no click position to go by, so the menu opens just inside the view's
    // top-left corner.
    if (event->reason() == QContextMenuEvent::Keyboard)
        at = viewport()->mapToGlobal(QPoint(5, 5));
    // The menu is destroyed when this handler returns, so a runner must not keep the reference it
    // is given.
    std::unique_ptr<QMenu> menu(CreateContextMenu(this));
    if (MenuRunner())
        MenuRunner()(*menu, at);
    else
        menu->exec(at);
}
