/*
 * Draws a sheet of labels and edits one mark per label, either for a copy site or, through
 * PickPrintLabels, for a paper handed in directly. Marks, side and paper are set first and
 * OnInitDialog is called after them, because it derives m_current from the marks. RenderPicture
 * and LabelRect set up the same preview mapping, which keeps clicks in step with the drawn labels;
 * clicks and the two buttons change m_marks and then ask for a repaint.
 */
#include "CCopyTargetDialog.h"

#include "ISheetCopySite.h"

#include "model/CPaperInfo.h"
#include "platform/CDC.h"
#include "platform/DialogHelp.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The paper in tenths of a millimetre, as the previews draw it.
CPaperInfo PreviewPaper(const CPaperInfo& paper)
{
    // Conversion changes the object in place, so it is done on a copy and the caller's paper keeps
    // its unit.
    CPaperInfo copy(paper);
    if (copy.m_nUnit == 1)
        copy.ConvertToTenthMm();
    return copy;
}

// The picture rectangle in which the sheet is drawn (inside the desk margin).
RECT SheetArea(const QSize& size)
{
    // Three pixels inside the desk, which is itself inset by two: a 260 x 300 picture gives 5, 5,
    // 255, 295.
    return RECT{2 + 3, 2 + 3, size.width() - 2 - 3, size.height() - 2 - 3};
}

} // namespace

CCopyTargetDialog::CCopyTargetDialog(ISheetCopySite* site, QWidget* parent)
    : QDialog(parent), m_site(site)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("名刺の選択"));
    m_picture = new QWidget(this);
    m_picture->setObjectName(QStringLiteral("sheetPicture"));
    m_picture->setFixedSize(260, 300);
    // RenderPicture fills the whole area, so Qt need not erase the background first.
    m_picture->setAttribute(Qt::WA_OpaquePaintEvent);
    m_picture->installEventFilter(this);
    m_all = new QPushButton(QStringLiteral("全て選択(&A)"), this);
    m_all->setObjectName(QStringLiteral("selectAll"));
    m_clear = new QPushButton(QStringLiteral("選択解除(&F)"), this);
    m_clear->setObjectName(QStringLiteral("clearAll"));
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    auto* side = new QVBoxLayout;
    side->addWidget(m_all);
    side->addWidget(m_clear);
    side->addStretch(1);
    side->addWidget(box);
    box->setOrientation(Qt::Vertical);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_picture);
    layout->addLayout(side);
    connect(m_all, &QPushButton::clicked, this, &CCopyTargetDialog::SelectAll);
    connect(m_clear, &QPushButton::clicked, this, &CCopyTargetDialog::ClearAll);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CCopyTargetDialog::PrintLabelsText(const std::vector<int>& marks)
{
    // Any nonzero mark counts, so 1, 0, 1 reads "2 / 3".
    const auto chosen = std::count_if(marks.begin(), marks.end(), [](int m) { return m != 0; });
    return QStringLiteral("印刷するラベル: %1 / %2").arg(chosen).arg(marks.size());
}

const CPaperInfo* CCopyTargetDialog::Paper() const
{
    // A site takes precedence even if it has no paper; m_pPaper is used only without one.
    return m_site ? m_site->GetPaper() : m_pPaper;
}

bool CCopyTargetDialog::HasLayout() const
{
    const CPaperInfo* paper = Paper();
    return paper && paper->m_nLayoutKind != kPaperLayoutNone;
}

bool CCopyTargetDialog::PickPrintLabels(const CPaperInfo* paper, int side, std::vector<int>& marks,
                                        const std::function<int(QDialog&)>& run, QWidget* parent)
{
    if (!paper || !run)
        return false;
    CCopyTargetDialog dlg(nullptr, parent);
    dlg.setWindowTitle(QStringLiteral("印刷するラベルの選択"));
    dlg.m_pPaper = paper;
    std::vector<int> shown(std::size_t(std::max(paper->GetLabelCount(), 0)), kChosen);
    // Labels beyond the end of marks start as chosen: marks holding a single 0 on a three-label
    // paper become 0, 1, 1. Surplus marks are ignored.
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = i < marks.size() && !marks[i] ? kNotChosen : kChosen;
    dlg.SetMarks(std::move(shown));
    dlg.SetSide(side);
    dlg.OnInitDialog();
    // On cancel the caller's marks are left untouched, since the dialog edits its own list.
    if (run(dlg) != QDialog::Accepted)
        return false;
    marks.clear();
    for (int m : dlg.Marks())
        marks.push_back(m == kChosen ? 1 : 0);
    return true;
}

void CCopyTargetDialog::OnInitDialog()
{
    m_current = -1;
    if (!HasLayout())
        return;
    // The first kCurrent mark wins; m_current stays -1 when there is none or the paper has no
    // layout.
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        if (m_marks[i] == kCurrent) {
            m_current = int(i);
            break;
        }
}

void CCopyTargetDialog::SelectAll()
{
    // The current label keeps its mark, so it can never turn into a copy target here.
    for (int& m : m_marks)
        if (m != kCurrent)
            m = kChosen;
    InvalidatePreviewRect();
}

void CCopyTargetDialog::ClearAll()
{
    for (int& m : m_marks)
        if (m != kCurrent)
            m = kNotChosen;
    InvalidatePreviewRect();
}

void CCopyTargetDialog::InvalidatePreviewRect()
{
    m_picture->update();
}

QImage CCopyTargetDialog::RenderPicture(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    CDC dc;
    if (!dc.AttachImage(&image))
        return image;
    const RECT desk{2, 2, size.width() - 2, size.height() - 2};
    dc.FillSolidRect(&desk, m_desk);
    if (HasLayout()) {
        const CPaperInfo paper = PreviewPaper(*Paper());
        const RECT rc = SheetArea(size);
        paper.SetupPreviewDC(&dc, rc, nullptr, 1);
        paper.DrawSheetPreview(&dc, rc, 1, 0, nullptr, m_side, nullptr, 1);
        // The label fills need the origin moved to the sheet's corner. Saving and restoring around
        // them gives the second DrawSheetPreview the same mapping as the first.
        dc.SaveDC();
        paper.OffsetOriginToCorner(&dc);
        auto fill = [&](int index, COLORREF color) {
            DRect r;
            // An index for which the paper has no label on this side is skipped, so surplus marks
            // draw nothing.
            if (!paper.GetLabelRect(index, r, nullptr, m_side))
                return;
            const RECT lr{int(r.left), int(r.top), int(r.right), int(r.bottom)};
            dc.FillSolidRect(&lr, color);
        };
        if (m_current >= 0)
            fill(m_current, RGB(255, 0, 255));
        for (std::size_t i = 0; i < m_marks.size(); ++i)
            if (m_marks[i] == kChosen)
                fill(int(i), RGB(0, 255, 255));
        dc.RestoreDC(-1);
        // The outlines on top of the fills.
        paper.DrawSheetPreview(&dc, rc, 1, 0, nullptr, m_side, nullptr, 0);
    }
    dc.DeleteDC();
    return image;
}

QRect CCopyTargetDialog::LabelRect(int index) const
{
    if (!HasLayout())
        return QRect();
    const CPaperInfo paper = PreviewPaper(*Paper());
    DRect r;
    if (!paper.GetLabelRect(index, r, nullptr, m_side))
        return QRect();
    // Nothing is drawn here: the one-pixel image only gives the DC something to attach to, and the
    // mapping comes from the picture's size.
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    if (!dc.AttachImage(&scratch))
        return QRect();
    paper.SetupPreviewDC(&dc, SheetArea(m_picture->size()), nullptr, 1);
    paper.OffsetOriginToCorner(&dc);
    const RECT d = dc.LPtoDPNormalized(RECT{int(r.left), int(r.top), int(r.right), int(r.bottom)});
    dc.DeleteDC();
    // RECT excludes its right and bottom edges while QRect's corner points are included, hence the
    // - 1: left 10 and right 60 cover pixels 10 to 59.
    return QRect(QPoint(d.left, d.top), QPoint(d.right - 1, d.bottom - 1));
}

int CCopyTargetDialog::ClickAt(const QPoint& point)
{
    if (!HasLayout())
        return -1;
    // The first label containing the point takes the click. The current label keeps its mark, yet
    // its index is still returned.
    for (int i = 0; i < int(m_marks.size()); ++i) {
        if (!LabelRect(i).contains(point))
            continue;
        int& m = m_marks[std::size_t(i)];
        if (m != kCurrent)
            m = m == kChosen ? kNotChosen : kChosen;
        InvalidatePreviewRect();
        return i;
    }
    return -1;
}

bool CCopyTargetDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture) {
        if (event->type() == QEvent::Paint) {
            QPainter p(m_picture);
            p.drawImage(0, 0, RenderPicture(m_picture->size()));
            // Returning true keeps the event from the plain widget, whose own painting is replaced
            // by the image. Presses of other buttons are swallowed as well, without toggling
            // anything.
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                ClickAt(e->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
