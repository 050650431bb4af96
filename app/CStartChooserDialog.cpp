/*
 * Lets the user pick one of nine picture spots and turns the pick into result fields that the
 * caller reads after OK. Mouse and keyboard both work on one highlighted index: moving changes it,
 * and a click or key ends in RunSpot, which sets the fields and closes the dialog, or opens the
 * help and leaves it open. The spot table drives hit testing, painting and the repainted areas
 * alike, so a spot's index ties its place, its pictures and its action together.
 */
#include "CStartChooserDialog.h"

#include "CQuorvi3App.h"
#include "platform/DialogHelp.h"
#include "platform/HtmlHelp.h"
#include "res/ShellPictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

// The order is also the path of the arrow keys. Right and bottom edges lie outside a spot, so
// neighbours can share a coordinate.
const CStartChooserDialog::Spot CStartChooserDialog::kSpots[kSpotCount] = {
    {{32, 113, 172, 248}, 379, 360},  {{32, 248, 172, 383}, 378, 361},
    {{172, 113, 312, 248}, 382, 381}, {{172, 248, 312, 383}, 380, 383},
    {{312, 113, 452, 248}, 385, 384}, {{312, 248, 452, 383}, 387, 386},
    {{479, 113, 569, 203}, 389, 388}, {{479, 203, 569, 293}, 391, 390},
    {{479, 293, 569, 383}, 393, 392},
};

CStartChooserDialog::CStartChooserDialog(int openAllowed, QWidget* parent)
    : QDialog(parent), m_bOpenAllowed(openAllowed ? 1 : 0)
{
    setWindowTitle(QStringLiteral("名刺作成方法選択"));
    // F1 and the help spot are handled below; the context names the dialog's page.
    SetHelpContext(this, IDD);
    // Without tracking, move events come only while a button is held, and the highlight would not
    // follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    // The pictures live as long as the dialog.
    m_back = ShellPicture(IDB_CHOOSER_BACK);
    for (int i = 0; i < kSpotCount; ++i) {
        m_pictures[i][0] = ShellPicture(kSpots[i].picture);
        m_pictures[i][1] = ShellPicture(kSpots[i].highlighted);
    }
    m_openOff = ShellPicture(IDB_CHOOSER_OPEN_OFF);
    setFixedSize(m_back.size());
}

CStartChooserDialog::~CStartChooserDialog() = default;

void CStartChooserDialog::showEvent(QShowEvent* event)
{
    // Centred on the desktop.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
}

QRect CStartChooserDialog::SpotRect(int spot) const
{
    const RECT& r = kSpots[spot].rect;
    // A QRect made from two points includes both, hence the -1: spot 0 covers x 32 to 171, and x =
    // 172 belongs to spot 2.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

int CStartChooserDialog::HitTest(const QPoint& pt) const
{
    for (int i = 0; i < kSpotCount; ++i) {
        if (i == kSpotOpen && !m_bOpenAllowed)
            continue;
        if (SpotRect(i).contains(pt))
            return i;
    }
    return -1;
}

void CStartChooserDialog::SetCurrent(int spot)
{
    if (spot == m_nCurrent)
        return;
    // Both places are repainted, the old one to lose its highlight and the new one to gain it. The
    // index must be a valid spot, as SpotRect does not check it.
    update(SpotRect(m_nCurrent));
    m_nCurrent = spot;
    update(SpotRect(m_nCurrent));
}

void CStartChooserDialog::MoveCurrent(int step)
{
    int next = m_nCurrent + step;
    if (!m_bOpenAllowed && next == kSpotOpen)
        next += step; // 5 -> 7 and 7 -> 5
    // The ends do not wrap: a step back from spot 0 gives -1 and changes nothing.
    if (next < 0 || next >= kSpotCount)
        return;
    SetCurrent(next);
}

void CStartChooserDialog::RunSpot(int spot)
{
    // Cases 0 to 3 leave m_nMode alone, which is kModeNewCard in a new dialog; cases 4 and 5 leave
    // the person and page flags alone.
    switch (spot) {
    case 0:
        m_bPagePerBlock = 1;
        m_bPersonPerLabel = 0;
        m_bNoCardData = 0;
        break;
    case 1:
        m_bPagePerBlock = 0;
        m_bPersonPerLabel = 0;
        m_bNoCardData = 0;
        break;
    case 2:
        m_bPagePerBlock = 1;
        m_bPersonPerLabel = 1;
        m_bNoCardData = 0;
        break;
    case 3:
        m_bPersonPerLabel = 1;
        m_bPagePerBlock = 0;
        m_bNoCardData = 0;
        break;
    case 4:
        m_nMode = kModeNoCardData;
        m_bNoCardData = 1;
        break;
    case 5:
        m_nMode = kModePhotoCard;
        m_bNoCardData = 1;
        break;
    case kSpotOpen:
        if (!m_bOpenAllowed)
            return;
        m_nMode = kModeOpen;
        break;
    case kSpotCancel: reject(); return;
    case kSpotHelp: OpenHelp(); return;
    default: return;
    }
    accept();
}

void CStartChooserDialog::OpenHelp()
{
    const UINT context = HID_BASE_DIALOG + IDD;
    if (m_helpHook) {
        m_helpHook(context);
        return;
    }
    if (CQuorvi3App* app = QuorviApp())
        app->WinHelp(context, HELP_CONTEXT);
    else
        HtmlHelp(DefaultHelpFilePath(), HELP_CONTEXT, context);
}

void CStartChooserDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_back);
    for (int i = 0; i < kSpotCount; ++i) {
        // The inactive picture is tested first, so a switched-off open spot cannot look
        // highlighted.
        const QImage& img = (i == kSpotOpen && !m_bOpenAllowed) ? m_openOff
            : (i == m_nCurrent)                                 ? m_pictures[i][1]
                                                                : m_pictures[i][0];
        p.drawImage(SpotRect(i), img);
    }
}

void CStartChooserDialog::mouseMoveEvent(QMouseEvent* event)
{
    int spot = HitTest(event->position().toPoint());
    // Off the spots the last highlight stays, so that the keys still have a spot to start from.
    if (spot >= 0 && spot != m_nCurrent)
        SetCurrent(spot);
    QDialog::mouseMoveEvent(event);
}

void CStartChooserDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The place of the release decides, not that of the press or the highlight.
        int spot = HitTest(event->position().toPoint());
        if (spot >= 0) {
            RunSpot(spot);
            return;
        }
    }
    QDialog::mouseReleaseEvent(event);
}

void CStartChooserDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1: OpenHelp(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: RunSpot(m_nCurrent); return;
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    // Swallowed here, so that QDialog does not act on the press as well. Other keys go on to it,
    // and Escape cancels there.
    case Qt::Key_Down: return; // acted on at release
    default: QDialog::keyPressEvent(event);
    }
}

void CStartChooserDialog::keyReleaseEvent(QKeyEvent* event)
{
    // A held space sends repeated releases, which are dropped so that the spot runs once, when the
    // key is really let go. Repeated arrows pass and move the highlight on.
    if (event->isAutoRepeat() && event->key() == Qt::Key_Space)
        return;
    switch (event->key()) {
    case Qt::Key_Space: RunSpot(m_nCurrent); return;
    case Qt::Key_Left:
    case Qt::Key_Up: MoveCurrent(-1); return;
    case Qt::Key_Right:
    case Qt::Key_Down: MoveCurrent(+1); return;
    default: QDialog::keyReleaseEvent(event);
    }
}
