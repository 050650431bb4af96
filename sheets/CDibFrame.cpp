/*
 * Lets the user choose a die-cut shape and set its size and offset in percent of the picture, by
 * number or by dragging a frame on the preview. The chosen shape and four spin boxes hold the
 * state; style fields carry it to and from the picture style, and the preview builds its style
 * from it. A drag, driven by eventFilter, goes from BeginFrameDrag through DragFrameTo to
 * EndFrameDrag or CancelFrameDrag. Meanwhile a pixel frame leads and the boxes follow silently,
 * and ControlChanged is called when the drag ends.
 */
#include "CDibFrame.h"

#include "CDibPreview.h"
#include "CDibSheet.h"
#include "CProgramCursors.h"
#include "CTrackFrame.h"
#include "DibPageFields.h"

#include "graphics/DieCutShape.h"
#include "platform/DialogHelp.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

using dibpage::StyleField;

namespace {

// The grid of shapes: 8 columns x 7 rows of 35-pixel cells, the chosen cell framed in blue.
class ShapeGrid : public QWidget {
public:
    // The grid holds no choice of its own: it asks the page which shape is chosen and reports
    // presses to ChooseShape.
    ShapeGrid(CDibFrame* page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        // Eight columns and seven rows of 35 pixels, 280 x 245, plus a 5-pixel margin on each
        // side.
        setFixedSize(290, 255);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        for (int i = 0; i < CDibFrame::kShapes; ++i) {
            // Shapes run row by row: shape 10 is column 2, row 1, with its icon at (77, 42).
            const int c = i % CDibFrame::kColumns, r = i / CDibFrame::kColumns;
            p.drawImage(7 + CDibFrame::kPitch * c, 7 + CDibFrame::kPitch * r,
                        CDibFrame::ShapeIcon(i));
            // The cell is one pixel wider than the pitch, so neighbouring cells share a border
            // line.
            const QRect cell(5 + CDibFrame::kPitch * c, 5 + CDibFrame::kPitch * r, 36, 36);
            if (i == m_page->ChosenShape()) {
                QPen pen(QColor(0, 0, 255));
                pen.setWidth(2);
                p.setPen(pen);
                // Drawn one pixel further in, so that the two-pixel line stays within the cell.
                p.drawRect(cell.adjusted(1, 1, -1, -1));
                p.setPen(Qt::black);
            } else {
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const int cell = CDibFrame::CellAt(event->position().toPoint());
        if (cell >= 0)
            m_page->ChooseShape(cell);
    }

private:
    CDibFrame* m_page;
};

QSpinBox* Spin(QWidget* parent, int lo, int hi, int x, int y, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setGeometry(x, y, 50, 22);
    return s;
}

} // namespace

// An id outside the known shapes gets the same crossed-out picture as id 0.
QImage CDibFrame::ShapeIcon(int id)
{
    QImage icon(kIcon, kIcon, QImage::Format_RGB32);
    icon.fill(Qt::white);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    if (id <= 0 || id >= kShapes) {
        // No shape: the whole picture, crossed out.
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.setBrush(QColor(0xE8, 0xE8, 0xE8));
        p.drawRect(QRectF(4.5, 6.5, 23, 19));
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
        p.drawLine(QPointF(6, 24), QPointF(26, 8));
        return icon;
    }
    // The shape's own outline in a 256 x 256 box, scaled into the icon.
    const RECT box{0, 0, 256, 256};
    const std::vector<POINT> poly = diecut::ShapePolygon(box, id, 100, 100, 0, 0, 0, 0.0);
    QPolygonF shape;
    // The 256 units of the box become 26 pixels after a 3-pixel margin, so 0 lands at 3, 128 at 16
    // and 256 at 29.
    for (const POINT& pt : poly)
        shape << QPointF(3 + pt.x * 26.0 / 256.0, 3 + pt.y * 26.0 / 256.0);
    p.setPen(QPen(QColor(0x10, 0x30, 0x80), 1));
    p.setBrush(QColor(0x70, 0xA0, 0xE0));
    // With the odd-even rule, areas that an outline encloses twice stay open.
    p.drawPolygon(shape, Qt::OddEvenFill);
    return icon;
}

QString CDibFrame::ShapeName(int id)
{
    static const char* const kNames[20] = {"枠なし",     "円形",   "菱形",   "星形",     "三角形",
                                           "四角形",     "五角形", "六角形", "ハート",   "扇型",
                                           "角丸四角形", "爆弾",   "クラブ", "スペード", "さくら",
                                           "葉っぱ",     "水滴",   "雲",     "三日月",   "星形２"};
    // Shapes beyond the table are named by number: id 23 gives No.23.
    if (id >= 0 && id < 20)
        return QString::fromUtf8(kNames[id]);
    return QStringLiteral("No.%1").arg(id);
}

// For example, (80, 45) is column 75 / 35 = 2 and row 40 / 35 = 1, which makes cell 10.
int CDibFrame::CellAt(const QPoint& pt)
{
    // Rounding towards zero: the 5-pixel margins count as the first column and row.
    const int column = (pt.x() - 5) / kPitch, row = (pt.y() - 5) / kPitch;
    // Negative points need their own test because the rounding would put them in column or row 0.
    // A column past the last must be refused too, or it would count as the first cell of the next
    // row.
    if (pt.x() < 0 || pt.y() < 0 || column > kColumns - 1)
        return -1;
    const int cell = column + row * kColumns;
    return cell >= 0 && cell < kShapes ? cell : -1;
}

CDibFrame::CDibFrame(QWidget* parent) : CTxPropertyPage(QStringLiteral("型抜き"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("dibFramePage"));
    m_grid = new ShapeGrid(this, this);
    m_grid->setObjectName(QStringLiteral("shapeGrid"));
    m_grid->move(4, 4);
    auto* box = new QGroupBox(this);
    box->setGeometry(4, 262, 290, 84);
    m_sizeBox = box;
    auto* sizeLabel = new QLabel(QStringLiteral("サイズ(%)"), box);
    sizeLabel->setGeometry(6, 6, 70, 20);
    auto* hLabel = new QLabel(QStringLiteral("横(&H)"), box);
    hLabel->setGeometry(92, 6, 46, 20);
    m_size[0] = Spin(box, 10, 100, 138, 4, "sizeX");
    auto* vLabel = new QLabel(QStringLiteral("縦(&V)"), box);
    vLabel->setGeometry(190, 6, 46, 20);
    m_size[1] = Spin(box, 10, 100, 236, 4, "sizeY");
    auto* offLabel = new QLabel(QStringLiteral("オフセット(%)"), box);
    offLabel->setGeometry(6, 32, 86, 20);
    auto* yLabel = new QLabel(QStringLiteral("横(&Y)"), box);
    yLabel->setGeometry(92, 32, 46, 20);
    m_offset[0] = Spin(box, -50, 50, 138, 30, "offsetX");
    auto* tLabel = new QLabel(QStringLiteral("縦(&T)"), box);
    tLabel->setGeometry(190, 32, 46, 20);
    m_offset[1] = Spin(box, -50, 50, 236, 30, "offsetY");
    m_reset = new QPushButton(QStringLiteral("標準に戻す(&S)"), this);
    m_reset->setObjectName(QStringLiteral("standardSize"));
    m_reset->setGeometry(4, 350, 110, 24);
    m_preview = new CDibPreview(this);
    m_preview->setGeometry(120, 350, 174, 120);
    m_preview->SetPicture([this]() -> CDIB* {
        auto* sheet = qobject_cast<CDibSheet*>(Owner());
        return sheet ? sheet->PreviewDIB() : nullptr;
    });
    // Only the die-cut shows in the preview.
    m_preview->SetStyle([this] {
        // Built from the controls and not from the stored style, so a drag shows at once although
        // it has not been reported yet.
        PictureStyle s;
        s.transparentSwitch = 0;
        s.dieCutShape = std::uint16_t(m_shape);
        s.sizeX = m_size[0]->value();
        s.sizeY = m_size[1]->value();
        s.offsetX = m_offset[0]->value();
        s.offsetY = m_offset[1]->value();
        return s;
    });
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over the frame's handles.
    m_preview->setMouseTracking(true);
    m_preview->installEventFilter(this);
    m_preview->SetOverlay([this](QPainter& p, const QRect&) {
        if (m_shape == 0 || !m_preview->PictureRect().isValid())
            return;
        const bool dragging = m_drag != kNoDrag;
        CTrackFrame::Draw(p, dragging ? m_frameRect : ShapeFrame(), !dragging,
                          m_preview->rect().adjusted(1, 1, -1, -1));
    });
    setMinimumSize(298, 474);

    AddField(StyleField([](const PictureStyle& s) { return QVariant(int(s.dieCutShape)); },
                        [](PictureStyle& s, const QVariant& v) {
                            // Clamped before the narrowing cast, so a negative or large value
                            // cannot wrap into some other shape.
                            s.dieCutShape = std::uint16_t(std::clamp(v.toInt(), 0, kShapes - 1));
                        },
                        [this](const QVariant& v) {
                            // Sets the shape directly instead of through ChooseShape, which would
                            // report the stored value as a change by the user.
                            m_shape = v.toInt();
                            m_sizeBox->setVisible(m_shape != 0);
                            m_grid->update();
                            m_preview->update();
                        },
                        [this] { return QVariant(m_shape); }, QVariant(0)));
    std::int32_t PictureStyle::*const members[4] = {&PictureStyle::sizeX, &PictureStyle::sizeY,
                                                    &PictureStyle::offsetX, &PictureStyle::offsetY};
    QSpinBox* const boxes[4] = {m_size[0], m_size[1], m_offset[0], m_offset[1]};
    for (int i = 0; i < 4; ++i) {
        auto m = members[i];
        QSpinBox* spin = boxes[i];
        // The limits repeat those given to the spin boxes above; the two places have to be changed
        // together.
        const int lo = i < 2 ? 10 : -50, hi = i < 2 ? 100 : 50;
        AddField(StyleField([m](const PictureStyle& s) { return QVariant(int(s.*m)); },
                            [m, lo, hi](PictureStyle& s, const QVariant& v) {
                                s.*m = std::clamp(v.toInt(), lo, hi);
                            },
                            [spin, i](const QVariant& v) {
                                const QSignalBlocker b(spin);
                                // An invalid variant is shown as full size without offset.
                                spin->setValue(v.isValid() ? v.toInt() : (i < 2 ? 100 : 0));
                            },
                            [spin] { return QVariant(spin->value()); }, QVariant(i < 2 ? 100 : 0)));
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            m_preview->update();
            ControlChanged(0);
        });
    }
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetSize(); });
}

// Choosing the current shape again changes and reports nothing. The size and offset values are
// kept when the shape changes.
void CDibFrame::ChooseShape(int id)
{
    if (id < 0 || id >= kShapes || id == m_shape)
        return;
    m_shape = id;
    m_sizeBox->setVisible(id != 0);
    m_grid->update();
    m_preview->update();
    ControlChanged(0);
}

void CDibFrame::ResetSize()
{
    // A shape goes back to 75 percent, whereas without one the size returns to the full 100.
    const int size = m_shape != 0 ? 75 : 100;
    for (QSpinBox* s : {m_size[0], m_size[1]}) {
        // Blocked so that the reset ends in a single ControlChanged and not one for each box.
        const QSignalBlocker b(s);
        s->setValue(size);
    }
    for (QSpinBox* s : {m_offset[0], m_offset[1]}) {
        const QSignalBlocker b(s);
        s->setValue(0);
    }
    m_preview->update();
    ControlChanged(0);
}

int CDibFrame::IsEditFocused() const
{
    for (QSpinBox* s : {m_size[0], m_size[1], m_offset[0], m_offset[1]})
        if (s->hasFocus())
            return 1;
    return 0;
}

// Turns the percentages into the frame in preview pixels; during a drag the dragged frame itself
// is answered, free of rounding. Without a valid picture the rectangle is empty.
RECT CDibFrame::ShapeFrame() const
{
    if (m_drag != kNoDrag)
        return m_frameRect;
    const QRect p = m_preview->PictureRect();
    if (!p.isValid())
        return {};
    const int pw = p.width(), ph = p.height();
    // The part missing from 100 percent is split between both sides, hence the 200. For a picture
    // 200 wide at 0, size 75 and offset 10 give dx = 25 and ox = 20, so the frame runs from 45 to
    // 195, 150 wide.
    const int dx = pw * (100 - m_size[0]->value()) / 200,
              dy = ph * (100 - m_size[1]->value()) / 200;
    const int ox = pw * m_offset[0]->value() / 100, oy = ph * m_offset[1]->value() / 100;
    // QRect's right and bottom are the last pixels inside, while this RECT's are one past them,
    // hence the added 1.
    return RECT{p.left() + dx + ox, p.top() + dy + oy, p.right() + 1 - dx + ox,
                p.bottom() + 1 - dy + oy};
}

bool CDibFrame::BeginFrameDrag(const QPoint& pt)
{
    if (m_drag != kNoDrag || m_shape == 0 || !m_preview->PictureRect().isValid())
        return false;
    // Must be taken before m_drag is set, since from then on ShapeFrame answers m_frameRect, which
    // is not filled yet.
    const RECT frame = ShapeFrame();
    const int handle = CTrackFrame::HandleAt(frame, pt);
    // Handles are tried before the inside, so a press where the two overlap resizes instead of
    // moving.
    if (handle >= 0)
        m_drag = handle;
    else if (CTrackFrame::Contains(frame, pt))
        m_drag = kMoveDrag;
    else
        return false;
    m_frameRect = m_dragStart = frame;
    m_press = pt;
    // Kept for CancelFrameDrag, and for FrameToValues, which leaves an axis that did not change at
    // these numbers.
    m_startValues[0] = m_size[0]->value();
    m_startValues[1] = m_size[1]->value();
    m_startValues[2] = m_offset[0]->value();
    m_startValues[3] = m_offset[1]->value();
    if (m_drag == kMoveDrag)
        m_preview->setCursor(CProgramCursors::Move());
    m_preview->update();
    return true;
}

// Judges one axis of a proposed frame, lo to hi, against the picture, pLo to pHi. The size limits
// apply only to a resize.
bool CDibFrame::AcceptedAxis(int lo, int hi, int pLo, int pHi, bool resize) const
{
    const int size = pHi - pLo;
    if (size <= 0)
        return false;
    // The centre's offset stays within half the picture either way.
    const int offset = 100 * ((lo + hi) / 2 - (pLo + pHi) / 2) / size;
    if (offset < -50 || offset > 50)
        return false;
    // A resized side stays above 9 and at most 100 percent of the picture.
    const int extent = hi - lo;
    // On a picture 200 wide, 19 pixels pass (1900 > 1800) and 18 do not. Edges dragged past each
    // other give a negative extent and are refused as well.
    return !resize || (extent * 100 > 9 * size && extent <= size);
}

// Each axis is judged alone, so a frame stopped in one direction still follows the mouse in the
// other. A refused position keeps the last accepted one.
void CDibFrame::DragFrameTo(const QPoint& pt)
{
    if (m_drag == kNoDrag)
        return;
    const QRect p = m_preview->PictureRect();
    const int pl = p.left(), pt_ = p.top(), pr = p.right() + 1, pb = p.bottom() + 1;
    const int dx = pt.x() - m_press.x(), dy = pt.y() - m_press.y();
    RECT f = m_frameRect;
    if (m_drag == kMoveDrag) {
        // A move is always reckoned from the starting frame and the whole distance from the press,
        // so refused steps do not make the frame lag behind the mouse.
        const RECT s = m_dragStart;
        if (AcceptedAxis(s.left + dx, s.right + dx, pl, pr, false))
            f.left = s.left + dx, f.right = s.right + dx;
        if (AcceptedAxis(s.top + dy, s.bottom + dy, pt_, pb, false))
            f.top = s.top + dy, f.bottom = s.bottom + dy;
    } else {
        // The bits name the moving edges: 1 left, 2 top, 4 right, 8 bottom. A corner carries two
        // of them, and the edges not named stay in place.
        const int edges = CTrackFrame::HandleEdges(m_drag);
        if (edges & (1 | 4)) {
            const LONG left = (edges & 1) ? pt.x() : m_frameRect.left;
            const LONG right = (edges & 4) ? pt.x() : m_frameRect.right;
            if (AcceptedAxis(left, right, pl, pr, true))
                f.left = left, f.right = right;
        }
        if (edges & (2 | 8)) {
            const LONG top = (edges & 2) ? pt.y() : m_frameRect.top;
            const LONG bottom = (edges & 8) ? pt.y() : m_frameRect.bottom;
            if (AcceptedAxis(top, bottom, pt_, pb, true))
                f.top = top, f.bottom = bottom;
        }
    }
    if (CTrackFrame::SameRect(f, m_frameRect))
        return;
    m_frameRect = f;
    FrameToValues(f);
    m_preview->update();
}

// The reverse of ShapeFrame: writes the dragged frame into the spin boxes as percentages. It
// relies on m_drag and m_dragStart, so it has to run while the drag is on.
void CDibFrame::FrameToValues(const RECT& f)
{
    const QRect p = m_preview->PictureRect();
    const int pw = p.width(), ph = p.height();
    if (pw <= 0 || ph <= 0)
        return;
    // Percentages to the nearest, so that the frame drawn from them again stays where it was
    // dropped; an axis the drag left alone keeps its values exactly.
    auto percent = [](int v, int of) {
        // Integer division cuts towards zero, so negative values are rounded as positive ones and
        // negated again: 45 of 200 gives 9200 / 400 = 23, and -45 gives -23.
        return v >= 0 ? (200 * v + of) / (2 * of) : -((-200 * v + of) / (2 * of));
    };
    const int pcx = (2 * p.left() + pw) / 2, pcy = (2 * p.top() + ph) / 2;
    int values[4] = {m_startValues[0], m_startValues[1], m_startValues[2], m_startValues[3]};
    // A move changes only the offsets.
    const bool resize = m_drag != kMoveDrag;
    // Example: on a picture from 0 to 200, a frame from 25 to 175 whose right edge is pulled to
    // 195 is 170 wide, so the size becomes 85. Its centre moves from 100 to 110, which gives
    // offset 5.
    if (f.left != m_dragStart.left || f.right != m_dragStart.right) {
        if (resize)
            values[0] = percent(f.right - f.left, pw);
        values[2] = percent((f.left + f.right) / 2 - pcx, pw);
    }
    if (f.top != m_dragStart.top || f.bottom != m_dragStart.bottom) {
        if (resize)
            values[1] = percent(f.bottom - f.top, ph);
        values[3] = percent((f.top + f.bottom) / 2 - pcy, ph);
    }
    QSpinBox* const boxes[4] = {m_size[0], m_size[1], m_offset[0], m_offset[1]};
    for (int i = 0; i < 4; ++i) {
        if (boxes[i]->value() == values[i])
            continue;
        // Blocked because each mouse move passes here, and an unblocked box would call
        // ControlChanged every time.
        const QSignalBlocker b(boxes[i]);
        boxes[i]->setValue(values[i]);
    }
}

void CDibFrame::EndFrameDrag()
{
    if (m_drag == kNoDrag)
        return;
    // From here ShapeFrame goes back to computing from the boxes, which already hold the dragged
    // values.
    m_drag = kNoDrag;
    m_preview->unsetCursor();
    m_preview->update();
    ControlChanged(0);
}

void CDibFrame::CancelFrameDrag()
{
    if (m_drag == kNoDrag)
        return;
    m_drag = kNoDrag;
    QSpinBox* const boxes[4] = {m_size[0], m_size[1], m_offset[0], m_offset[1]};
    for (int i = 0; i < 4; ++i) {
        // The old values return silently; nothing was reported during the drag, so there is no
        // change to take back.
        const QSignalBlocker b(boxes[i]);
        boxes[i]->setValue(m_startValues[i]);
    }
    m_preview->unsetCursor();
    m_preview->update();
}

// Events that take part in a drag are consumed; the others go on to the base class and then to the
// preview.
bool CDibFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_preview)
        return CTxPropertyPage::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A right press during a drag cancels it, and the later release of the left button then
        // finds no drag to end.
        if (e->button() == Qt::RightButton && Dragging()) {
            CancelFrameDrag();
            return true;
        }
        if (e->button() == Qt::LeftButton)
            return BeginFrameDrag(e->position().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (Dragging()) {
            DragFrameTo(e->position().toPoint());
            return true;
        }
        // Between drags a move only chooses the cursor; without a shape there is no frame, so -1
        // stands for no handle.
        const int handle =
            m_shape != 0 ? CTrackFrame::HandleAt(ShapeFrame(), e->position().toPoint()) : -1;
        m_preview->setCursor(CTrackFrame::HandleCursor(handle));
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && Dragging()) {
            EndFrameDrag();
            return true;
        }
        break;
    default: break;
    }
    return CTxPropertyPage::eventFilter(watched, event);
}
