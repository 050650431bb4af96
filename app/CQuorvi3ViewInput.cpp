// Mouse and keyboard routing of the canvas view: in label mode the events go to the tool
// manager with the current page; in sheet mode the view picks the label to edit.
#include "CQuorvi3View.h"

#include "CCanvasToolManager.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "model/CTxPolyParts.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/DecimalText.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The system's key code of a Qt key, for the keys the tools know.
UINT VirtualKey(int key)
{
    switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    // Qt gives keys in this range their ASCII value, so Qt::Key_A passes through as 0x41. Any
    // other key becomes 0, which keyPressEvent takes as a key the tools do not know.
    default: return key >= 0 && key < 0x80 ? UINT(key) : 0;
    }
}

} // namespace

// Only Shift and Control are reported. Which mouse button is down is not in these flags; the
// handlers track that in m_bLeftDown.
UINT CQuorvi3View::KeyFlags(Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

DPoint CQuorvi3View::ClientToDesign(const QPoint& client)
{
    DPoint p{double(client.x()), double(client.y())};
    // The conversion works in place on a double copy, so the caller's pixel position stays as it
    // was.
    m_pSite->DPtoLP(p);
    return p;
}

// Paste, delete, undo and redo call this before they change the page, so no tool is left in the
// middle of a drag on a part that is about to go. A tool that is idle and holds no part is left
// alone, and nothing is repainted.
void CQuorvi3View::AbandonToolDrag()
{
    if (!m_pTools)
        return;
    CCanvasTool* tool = m_pTools->GetActiveTool();
    if (tool && (tool->GetState() != CCanvasTool::kIdle || tool->GetPart())) {
        m_pTools->AbandonDrag();
        RepaintAll();
    }
}

// The handlers fetch the page for the tools through here, so the check for a lost part runs before
// each event is passed on. The create and pick tools are told apart by address and skip the check.
// The result may be null when no page is current.
CTxPage* CQuorvi3View::PageForTools()
{
    CCanvasTool* tool = m_pTools->GetActiveTool();
    // The select and rotate tools refer to a part of the page: when it went (deleted, or the
    // page restored from a snapshot) the drag ends without touching it.
    if (tool && tool != static_cast<CCanvasTool*>(&m_pTools->GetCreateTool()) &&
        tool != static_cast<CCanvasTool*>(&m_pTools->GetPickTool()) &&
        !tool->PartIsOnPage(m_pCurrentPage)) {
        m_pTools->AbandonDrag();
        RepaintAll();
    }
    return m_pCurrentPage;
}

// ---- Mouse ----------------------------------------------------------------------------------------

void CQuorvi3View::mousePressEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    const DPoint point = ClientToDesign(m_lastMouse);
    const UINT flags = KeyFlags(event->modifiers());
    // Taken before the hit test below can move the current label.
    m_nPreviousLabel = m_nCurrentLabel;
    if (event->button() == Qt::RightButton) {
        if (m_nClickMode) {
            ClearClickMode();
            m_pSite->SetContextMenuFlag(0);
        }
        if (!m_bSheetMode)
            m_pTools->OnRButtonDown(PageForTools(), flags, point);
        // The left release that may still follow is now ignored by mouseReleaseEvent, and
        // mouseMoveEvent does not make one up for the tools.
        m_bLeftDown = false;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_bLeftDown = true;
    if (m_bSheetMode) {
        if (!m_pDoc)
            return;
        int label = -1;
        CTxPage* page = m_pDoc->HitTestLabel(&point, &label);
        // Pressing the label that is already current repaints nothing. The quick repaint is
        // requested while m_nCurrentLabel still names the old label, so it must come before the
        // assignment.
        if (page && label != m_nCurrentLabel) {
            RequestQuickRepaint(m_nCurrentLabel);
            m_pCurrentPage = page;
            m_nCurrentLabel = label;
            InvalidateRect(nullptr, false);
            emit ViewStateChanged();
        }
        // Each press on a label starts a drag, with no target yet (null page, label -1). The mouse
        // capture taken here is given back by EndLabelDrag.
        if (page && LabelsCanBeDragged()) {
            m_bLabelDrag = true;
            m_pDropPage = nullptr;
            m_nDropLabel = -1;
            SetCapture();
        }
        return;
    }
    m_pTools->OnLButtonDown(PageForTools(), flags, point);
    // Asked after the tool has handled the press, so the feedback box is the one that press left
    // behind.
    if (m_pTools->QueryTool())
        if (CCanvasTool* tool = m_pTools->GetActiveTool())
            if (CTxParts* part = tool->GetPart()) {
                const DRect box = part->GetLastFeedbackBox();
                ShowSizeText(box.right - box.left, box.bottom - box.top);
            }
    // From now on PasteParts centres the parts on this point instead of cascading. After a press
    // at (200, 100), parts with bounds 0 to 40 by 0 to 20 have their centre at (20, 10) and are
    // moved by (180, 90). The next copy switches back to the cascade.
    m_bPasteAtPoint = 1;
    m_pastePoint = point;
}

void CQuorvi3View::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    const DPoint point = ClientToDesign(m_lastMouse);
    UINT flags = KeyFlags(event->modifiers());
    if (m_bSheetMode) {
        ShowPositionText(m_lastMouse, 0); // the sheet shows no position
        if (!m_bLabelDrag || !m_pDoc) {
            m_pSite->SetCanvasCursor(CViewCanvasSite::kCursorArrow);
            return;
        }
        // Set before the early return for an unchanged target, so pressing or releasing Control
        // changes the cursor even while the mouse rests on the same label.
        m_pSite->SetCanvasCursor((flags & MK_CONTROL) ? CViewCanvasSite::kCursorLabelCopy
                                                      : CViewCanvasSite::kCursorLabelMove);
        int label = -1;
        CTxPage* page = m_pDoc->HitTestLabel(&point, &label);
        // The label being dragged is no target for itself; over it the drag counts as being over
        // nothing.
        if (page == m_pCurrentPage)
            page = nullptr;
        // Nothing is redrawn while the target stays the same, or while there is still none. This
        // matters because the mark is toggled: drawing it a second time on the same label would
        // remove it. Going from label 3 to label 4 draws 3 again to erase it, then draws 4.
        if (page == m_pDropPage && (page ? label == m_nDropLabel : m_nDropLabel < 0))
            return;
        if (m_nDropLabel >= 0)
            DrawDropTarget(m_nDropLabel); // erase
        m_pDropPage = page;
        m_nDropLabel = page ? label : -1;
        if (m_nDropLabel >= 0)
            DrawDropTarget(m_nDropLabel);
        return;
    }
    // Without a left button there is no drag: a tool that still thinks so has lost the release
    // (it went to another window); it gets the release now.
    const bool left = (event->buttons() & Qt::LeftButton) != 0;
    CTxPage* page = PageForTools();
    // The flag is cleared first, so a real release that arrives later is not passed to the tools a
    // second time. The tool gets the release before the move below.
    if (!left && m_bLeftDown) {
        m_bLeftDown = false;
        m_pTools->OnLButtonUp(page, flags, point);
    }
    m_pTools->OnMouseMove(page, flags, point);
    CCanvasTool* tool = m_pTools->GetActiveTool();
    if (m_pTools->QueryTool() && tool && tool->GetPart()) {
        const DRect box = tool->GetPart()->GetLastFeedbackBox();
        ShowSizeText(box.right - box.left, box.bottom - box.top);
    } else {
        ShowPositionText(m_lastMouse, 1);
    }
}

void CQuorvi3View::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_bLeftDown)
        return; // the press was cancelled (second button) or went elsewhere
    m_bLeftDown = false;
    if (m_bSheetMode) {
        if (!m_bLabelDrag)
            return;
        // Ends the drag before any question is asked: the mark is erased and the capture released
        // while the message box is open. This also resets the remembered target, so the target is
        // looked up again from the release position.
        EndLabelDrag();
        if (!m_pDoc || !LabelsCanBeDragged())
            return;
        const DPoint point = ClientToDesign(m_lastMouse);
        int label = -1;
        CTxPage* target = m_pDoc->HitTestLabel(&point, &label);
        if (target && target != m_pCurrentPage) {
            // Control counts as it is at the release, not at the press: held means copy, otherwise
            // move. The backgrounds are fitted whatever the user answers.
            ConfirmLabelCopy(target, m_pCurrentPage,
                             (event->modifiers() & Qt::ControlModifier) ? 1 : 0);
            m_pDoc->FitBackgrounds();
        }
        return;
    }
    const DPoint point = ClientToDesign(m_lastMouse);
    m_pTools->OnLButtonUp(PageForTools(), KeyFlags(event->modifiers()), point);
    emit ViewStateChanged();
}

// Dragging needs a free layout, or a fixed one without m_bPagePerBlock. With that flag set, labels
// are counted by block positions instead of front pages, as keyPressEvent shows.
bool CQuorvi3View::LabelsCanBeDragged() const
{
    if (!m_pDoc)
        return false;
    const int kind = m_pDoc->GetPaper().m_nLayoutKind;
    return (kind == kPaperLayoutFixed && !m_pDoc->m_bPagePerBlock) || kind == kPaperLayoutFree;
}

// Draws the mark of a drop target, or removes it when called again for the same label. Callers
// must therefore pair the calls: mouseMoveEvent and EndLabelDrag draw the old label once more
// before they forget it.
void CQuorvi3View::DrawDropTarget(int label)
{
    if (!m_pDoc)
        return;
    std::unique_ptr<CDC> dc = GetClientDC(true);
    if (!dc)
        return;
    const DRect sheet = m_pDoc->GetLabelRect();
    const int saved = dc->SaveDC();
    // Shifts the origin by half a label, so a label of 600 by 400 gives 300 and 200. RestoreDC
    // takes the shift back.
    dc->OffsetWindowOrg(int((sheet.right - sheet.left) / 2), int((sheet.bottom - sheet.top) / 2));
    CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    dc->SelectObject(&pen);
    // With this mode black inverts what is on the sheet and white leaves it, so a second pass of
    // the black hatch restores the first. The frame is then drawn once more in plain copy mode, so
    // it stays visible either way.
    dc->SetROP2(R2_NOTXORPEN);
    m_pDoc->DrawLabelFrame(dc.get(), label, nullptr, &hatch, m_bFront);
    dc->SetROP2(R2_COPYPEN);
    m_pDoc->DrawLabelFrame(dc.get(), label, nullptr, nullptr, m_bFront);
    // Also takes the local pen out of the device context before the pen is destroyed at the end of
    // the function.
    dc->RestoreDC(saved);
}

// Does nothing when no label is being dragged. The mark has to be erased before m_nDropLabel is
// reset, since that number says where it was drawn.
void CQuorvi3View::EndLabelDrag()
{
    if (!m_bLabelDrag)
        return;
    ReleaseCapture();
    if (m_nDropLabel >= 0)
        DrawDropTarget(m_nDropLabel);
    m_bLabelDrag = false;
    m_pDropPage = nullptr;
    m_nDropLabel = -1;
}

// Returns IDYES only when the copy or move was carried out; otherwise the user's refusal, or IDNO
// when a page is missing. Equal pages are refused because a move would clear the page it had just
// filled.
int CQuorvi3View::ConfirmLabelCopy(CTxPage* target, CTxPage* source, int copy)
{
    if (!m_pDoc || !target || !source || target == source)
        return IDNO;
    int answer = AfxMessageBox(copy ? "ﾗﾍﾞﾙをｺﾋﾟｰします。よろしいですか？"
                                    : "ﾗﾍﾞﾙを移動します。よろしいですか？",
                               MB_YESNO);
    if (answer != IDYES)
        return answer;
    // A label that holds a design is cleared by the copy: the user is asked once more.
    if (target->GetPartsCount() > 0 || target->GetBackGround()) {
        answer = AfxMessageBox(copy ? "ｺﾋﾟｰ先のﾗﾍﾞﾙはｸﾘｱされます。よろしいですか？"
                                    : "移動先のﾗﾍﾞﾙはｸﾘｱされます。よろしいですか？",
                               MB_YESNO);
        if (answer != IDYES)
            return answer;
    }
    // A move is a copy followed by clearing the source, so the copy has to come first.
    m_pDoc->CopyPage(target, source);
    if (!copy)
        source->RemoveAll();
    m_pDoc->SetModifiedFlag(TRUE);
    RepaintAll();
    return IDYES;
}

void CQuorvi3View::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    const DPoint point = ClientToDesign(m_lastMouse);
    const UINT flags = KeyFlags(event->modifiers());
    if (m_bSheetMode) {
        if (!m_pDoc)
            return;
        int label = -1;
        // The double-clicked label becomes the current one before the mode changes, so label mode
        // opens on it.
        if (CTxPage* page = m_pDoc->HitTestLabel(&point, &label)) {
            m_pCurrentPage = page;
            m_nCurrentLabel = label;
            ToggleSheetMode();
        }
        return;
    }
    // The second press of a double click: the tools see a press as well, so that a drag may
    // start from it; the point tool commits here.
    m_bLeftDown = true;
    CTxPage* page = PageForTools();
    // In any mode but 0 the tool takes the double click itself. m_bLeftDown stays true, so the
    // release that follows still reaches the tool.
    if (m_pTools->GetMode() != 0) {
        m_pTools->OnLButtonDblClk(page, flags, point);
        return;
    }
    if (!page)
        return;
    CTxParts* part = page->HitTest(point.x, point.y, m_pSite.get());
    if (!part)
        return;
    // A double click on an unselected part does nothing here. Point editing is toggled only when a
    // single CTxPolyParts is selected; the part is invalidated before and after the change so that
    // both looks are covered.
    if (page->IsSelected(part)) {
        m_pTools->OnLButtonDblClk(page, flags, point);
        if (page->GetSelectedCount() == 1 && dynamic_cast<CTxPolyParts*>(part)) {
            part->Invalidate(m_pSite.get(), 1);
            m_bPointEdit = m_bPointEdit ? 0 : 1;
            part->Invalidate(m_pSite.get(), 1);
        }
    }
    // The part has been dealt with, so the coming release is not passed on. A double click that
    // hits no part returns earlier and keeps the flag.
    m_bLeftDown = false;
}

void CQuorvi3View::wheelEvent(QWheelEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Some systems turn a wheel with Shift into a sideways wheel themselves.
    const QPoint delta = event->angleDelta();
    // One wheel notch is 120 units in Qt, so 240 gives 2. Smaller movements, such as 60 from a
    // fine wheel or touchpad, give 0 and are left to the base class when scrolling.
    const int notches = (shift && delta.y() == 0 ? delta.x() : delta.y()) / 120;
    // Control zooms only in label mode. In sheet mode Shift with the wheel is swallowed, and
    // everything else, Control included, goes to the base class.
    if (m_bSheetMode || !ctrl) {
        if (m_bSheetMode && shift) {
            event->accept();
            return;
        }
        if (m_bSheetMode || notches == 0) {
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        // Shift scrolls sideways.
        const int k = std::abs(GetWheelScrollLines());
        QScrollBar* bar = shift ? horizontalScrollBar() : verticalScrollBar();
        // Two notches at three lines each make six single steps. A positive delta steps back, that
        // is up or to the left.
        for (int n = 0; n < std::abs(notches); ++n)
            for (int i = 0; i < k; ++i)
                bar->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepSub
                                               : QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    }
    // Zooms one step per notch and stops at the first step that reports no success.
    for (int n = 0; n < std::abs(notches); ++n)
        if (!(notches > 0 ? ZoomIn(nullptr) : ZoomOut(nullptr)))
            break;
    event->accept();
}

int CQuorvi3View::GetWheelScrollLines()
{
    const int lines = QApplication::wheelScrollLines();
    // A setting of 0 or less falls back to 3, so the wheel still scrolls.
    return lines > 0 ? lines : 3;
}

// ---- Keyboard -------------------------------------------------------------------------------------

void CQuorvi3View::SelectLabel(int label)
{
    if (!m_pDoc)
        return;
    CTxPage* page = m_pDoc->GetPageOfLabel(label);
    // A label without a page falls back to label 0; this is how stepping down past the last label
    // wraps to the first. If label 0 has no page either, the current label stays.
    if (!page) {
        label = 0;
        page = m_pDoc->GetPageOfLabel(0);
    }
    if (!page)
        return;
    m_pCurrentPage = page;
    m_nCurrentLabel = label;
    RepaintAll();
    emit ViewStateChanged();
}

void CQuorvi3View::keyPressEvent(QKeyEvent* event)
{
    const UINT key = VirtualKey(event->key());
    const UINT flags = KeyFlags(event->modifiers());
    if (m_bSheetMode) {
        // These are the codes VirtualKey gives for the up and down arrows. Down simply adds one
        // and leaves wrapping to SelectLabel; up from label 0 has to work out the last label
        // itself.
        if (key == 38 || key == 40) {
            int label = m_nCurrentLabel;
            if (key == 40) {
                ++label;
            } else if (label > 0) {
                --label;
            } else if (m_pDoc) {
                const CPaperInfo& paper = m_pDoc->GetPaper();
                int last = 0;
                // Here the labels are the positions of all front blocks: blocks of 2 by 5 and 1 by
                // 4 positions make 10 + 4 = 14 labels, so the last is 13. In other cases each
                // front page counts as one label.
                if (paper.m_nLayoutKind == kPaperLayoutFixed && m_pDoc->m_bPagePerBlock) {
                    for (const CPaperFixedBlock& b : paper.m_Front.m_Blocks)
                        last += int(b.m_HorzPos.size() * b.m_VertPos.size());
                } else {
                    last = int(m_pDoc->GetFrontPages().size());
                }
                label = last - 1;
            }
            SelectLabel(label);
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (key == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Shift or Control can change a running drag without the mouse moving. The move is only
    // queued, so the tool sees the key press first.
    if (key == 16 || key == 17)
        PostDragMouseMove();
    m_pTools->OnKeyDown(PageForTools(), key, UINT(event->count()), flags);
    event->accept();
}

void CQuorvi3View::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control)
        PostDragMouseMove();
    QAbstractScrollArea::keyReleaseEvent(event);
}

void CQuorvi3View::PostDragMouseMove()
{
    // Without a held left button there is no drag to update.
    if (!m_bLeftDown)
        return;
    // The modifiers as they are now (the event that changed them has not reached the
    // application state yet).
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    // The left button is given as held, or mouseMoveEvent would take the move for a lost release
    // and end the drag. The event must be on the heap because the queue takes ownership of it.
    auto* move = new QMouseEvent(QEvent::MouseMove, QPointF(m_lastMouse),
                                 viewport()->mapToGlobal(QPointF(m_lastMouse)), Qt::NoButton,
                                 Qt::LeftButton, modifiers);
    QCoreApplication::postEvent(viewport(), move);
}

// ---- Status texts ---------------------------------------------------------------------------------

void CQuorvi3View::ShowPositionText(const QPoint& device, int show)
{
    if (!m_pDoc)
        return;
    const DPoint p = ClientToDesign(device);
    QString text;
    if (show) {
        const DRect ref = m_bSheetMode ? m_pDoc->GetLabelRect() : m_pDoc->GetCurrentLabelRect(this);
        // Positions count from the label's left and top edges, in tenths: an offset of 1234
        // becomes 123.4. It is shown with one decimal when the setting is 1, and otherwise cut to
        // 123.
        const double x = (p.x - ref.left) * 0.1, y = (p.y - ref.top) * 0.1;
        if (CProfile::GetProfileInt("Config", "PositionDispUnit", 0) == 1)
            text = QStringLiteral("位置 ") + QString::fromStdString(FormatFixedC(x, 1)) +
                QStringLiteral(" , ") + QString::fromStdString(FormatFixedC(y, 1));
        else
            text = QString::asprintf("位置 %4d , %4d ", int(x), int(y));
    }
    // ShowSizeText keeps its text in the same field, so the signal is sent only when the shown
    // text really changes, whichever of the two wrote it last.
    if (text != m_viewText) {
        m_viewText = text;
        emit ViewTextChanged(text);
    }
}

void CQuorvi3View::ShowSizeText(double width, double height)
{
    const QString text = QStringLiteral("サイズ ") +
        QString::fromStdString(FormatFixedC(width * 0.1, 1, 6)) + QStringLiteral(" , ") +
        QString::fromStdString(FormatFixedC(height * 0.1, 1, 6)) + QStringLiteral(" ");
    if (text != m_viewText) {
        m_viewText = text;
        emit ViewTextChanged(text);
    }
}

// ---- Guides and undo ------------------------------------------------------------------------------

void CQuorvi3View::SaveGuides()
{
    // Positions are kept to one decimal and separated by commas, so 10 and 12.34 become
    // "10.0,12.3". An empty list gives an empty string.
    auto join = [](const CDoubleList& list) {
        QStringList parts;
        for (double v : list)
            parts << QString::asprintf("%.1f", v);
        return parts.join(QLatin1Char(','));
    };
    const QString c = QStringLiteral("Config");
    // The flag is 0 only when both lists are empty. Both strings are written in any case, so
    // removed guides do not linger in the stored lists.
    CProfile::WriteProfileInt(c, "GuidelineData",
                              m_HorzGuides.empty() && m_VertGuides.empty() ? 0 : 1);
    CProfile::WriteProfileString(c, QStringLiteral("GuidelineHorzPos"),
                                 join(m_HorzGuides).toStdString());
    CProfile::WriteProfileString(c, QStringLiteral("GuidelineVertPos"),
                                 join(m_VertGuides).toStdString());
}

void CQuorvi3View::OnEditUndo()
{
    if (m_bSheetMode || !m_pSite->CanUndo())
        return;
    // The drag has to end before the page is restored, because the tool may hold a part that the
    // restore replaces. The selection is refreshed afterwards, from the restored page.
    AbandonToolDrag();
    m_pSite->Undo();
    RefreshSelection();
    RepaintAll();
    emit ViewStateChanged();
}

void CQuorvi3View::OnEditRedo()
{
    // Like undo, redo works in label mode only and needs the same order of steps.
    if (m_bSheetMode || !m_pSite->CanRedo())
        return;
    AbandonToolDrag();
    m_pSite->Redo();
    RefreshSelection();
    RepaintAll();
    emit ViewStateChanged();
}
