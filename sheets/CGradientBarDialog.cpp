/*
 * Edits the colour stops of a gradient on a bar with draggable markers. The end colours live in
 * m_g, the inner stops in the parallel lists m_pos and m_color, whose order does not follow the
 * markers as they are dragged. The mouse events pass through Press, Move and Release, and a drag
 * is settled only at release. The chosen stop is m_selected for an inner one, or m_end as 1 for
 * the start and 2 for the end. SetGradient loads this state and GetStops writes it back.
 */
#include "CGradientBarDialog.h"

#include "CColorButton.h"
#include "GradientStyles.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

CGradientBarDialog::CGradientBarDialog(QWidget* parent) : QWidget(parent)
{
    setFixedSize(300, 70);
    m_strip = QRect(12, 2, 276, 12);
    m_bar = QRect(12, 14, 276, 20);
    auto* label = new QLabel(QStringLiteral("色"), this);
    label->setGeometry(12, 42, 20, 22);
    m_colorButton = new CColorButton(this);
    m_colorButton->setObjectName(QStringLiteral("stopColor"));
    m_colorButton->setGeometry(34, 42, 60, 22);
    m_even = new QPushButton(QStringLiteral("均等"), this);
    m_even->setObjectName(QStringLiteral("evenStops"));
    m_even->setGeometry(140, 42, 70, 22);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    m_delete->setObjectName(QStringLiteral("deleteStop"));
    m_delete->setGeometry(218, 42, 70, 22);
    connect(m_colorButton, &CColorButton::colorChosen, this,
            [this](COLORREF c) { SetSelectedColor(c); });
    connect(m_even, &QPushButton::clicked, this, [this] { SpaceEvenly(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
}

// Inner positions are forced into 1 to 99, so a stop stored at 0 loads as 1 and stays apart from
// the ends. A count outside 2 to kMaxStops leaves no inner stops and hides the widget, which is
// not shown again here.
void CGradientBarDialog::SetGradient(const PaintStyle& g)
{
    m_g = g;
    m_pos.clear();
    m_color.clear();
    bool usable = g.stopCount >= 2 && g.stopCount <= PaintStyle::kMaxStops;
    if (usable)
        for (int i = 1; i < g.stopCount - 1; ++i) {
            m_pos.push_back(std::clamp(g.stopPos[i], 1, 99));
            m_color.push_back(g.stopColor[i]);
        }
    for (int i = 0; usable && i < g.stopCount; ++i)
        if ((g.stopPos[i] == 0 || g.stopPos[i] == 100) && g.stopColor[i] == 0xFFFFFFFF)
            usable = false;
    m_dragged = m_selected = -1;
    m_end = 0;
    SelectStart();
    if (!usable)
        hide();
}

// Also rewrites m_g, so that the last colour is again found at stopCount - 1. Only the stops and
// their count reach out; its other settings keep their values. A negative count skips the rebuild
// and copies the arrays as loaded.
void CGradientBarDialog::GetStops(PaintStyle& out)
{
    if (m_g.stopCount >= 0) {
        const int n = InnerCount();
        // Read before the loop, which may overwrite its slot: with two stops loaded and one added,
        // the last colour moves from index 1 to 2, and index 1 takes the new stop.
        const COLORREF last = m_g.stopColor[std::clamp(m_g.stopCount - 1, 0, 7)];
        for (int i = 0; i < n; ++i) {
            m_g.stopPos[i + 1] = m_pos[size_t(i)];
            m_g.stopColor[i + 1] = m_color[size_t(i)];
        }
        m_g.stopPos[n + 1] = 100;
        m_g.stopColor[n + 1] = last;
        for (int i = n + 2; i < PaintStyle::kMaxStops; ++i) {
            m_g.stopPos[i] = 0;
            m_g.stopColor[i] = 0;
        }
        m_g.stopCount = n + 2;
    }
    out.stopCount = m_g.stopCount;
    std::copy(std::begin(m_g.stopPos), std::end(m_g.stopPos), std::begin(out.stopPos));
    std::copy(std::begin(m_g.stopColor), std::end(m_g.stopColor), std::begin(out.stopColor));
}

// Gives a whole per cent from 1 to 99, leaving 0 and 100 to the end stops. In an area 276 pixels
// wide, 100 pixels from the left is 36.23, cut to 36.
int CGradientBarDialog::PositionFromX(int x) const
{
    const QRect a = PositionArea();
    const int right = a.left() + a.width();
    double p = 1;
    if (x > a.left())
        p = double(x - a.left()) * 100 / (right - a.left());
    if (x >= right || p > 99)
        p = 99;
    if (p < 1)
        p = 1;
    return int(p);
}

int CGradientBarDialog::MarkerX(int q) const
{
    const int w = m_strip.width();
    return m_strip.left() + int(std::trunc(w * q / 100.0 + 0.5));
}

QRect CGradientBarDialog::HitRect(int q) const
{
    const int h = m_strip.width() / 30;
    const int mx = MarkerX(q);
    return QRect(QPoint(mx - h, m_strip.top()), QPoint(mx + h - 1, m_strip.bottom()));
}

// Blends the nearest stops on either side of q, whatever their order in the lists. The change in a
// channel is cut toward zero: from 0 to 255 over the full width, q = 25 adds 63.75 and gives 63.
COLORREF CGradientBarDialog::InterpolatedColor(int q) const
{
    const COLORREF first = m_g.stopColor[0];
    const COLORREF last = m_g.stopColor[std::clamp(m_g.stopCount - 1, 0, 7)];
    if (q <= 0)
        return first;
    if (q >= 100)
        return last;
    int lo = 0, hi = 100;
    COLORREF cl = first, ch = last;
    for (size_t i = 0; i < m_pos.size(); ++i) {
        if (m_pos[i] < q && m_pos[i] >= lo) {
            lo = m_pos[i];
            cl = m_color[i];
        }
        if (m_pos[i] > q && m_pos[i] <= hi) {
            hi = m_pos[i];
            ch = m_color[i];
        }
    }
    auto mix = [&](int a, int b) {
        return hi == lo ? a : a + int(std::trunc(double(b - a) / (hi - lo) * (q - lo)));
    };
    return RGB(mix(GetRValue(cl), GetRValue(ch)), mix(GetGValue(cl), GetGValue(ch)),
               mix(GetBValue(cl), GetBValue(ch)));
}

void CGradientBarDialog::ShowColor()
{
    if (m_selected >= 0)
        m_colorButton->SetColor(m_color[size_t(m_selected)]);
    else if (m_end == 1)
        m_colorButton->SetColor(m_g.stopColor[0]);
    else if (m_end == 2)
        m_colorButton->SetColor(m_g.stopColor[std::clamp(m_g.stopCount - 1, 0, 7)]);
    else
        m_colorButton->SetColor(CColorButton::kNone);
}

void CGradientBarDialog::UpdateButtons()
{
    m_delete->setEnabled(m_selected >= 0);
    m_even->setEnabled(!m_pos.empty());
}

void CGradientBarDialog::SelectStart()
{
    if (m_end == 0) {
        m_end = 1;
        ShowColor();
    }
    UpdateButtons();
    update();
}

// Chooses the stop under pt or, on a free place with room left, adds one in the blended colour of
// its neighbours. An inner stop also starts a drag, an end does not; changed waits for Release.
void CGradientBarDialog::Press(const QPoint& pt)
{
    const QRect a = PositionArea();
    if (!a.contains(pt))
        return;
    const int q = PositionFromX(pt.x());
    int hit = -1;
    for (size_t i = 0; i < m_pos.size() && hit < 0; ++i)
        if (m_pos[i] == q || HitRect(m_pos[i]).contains(pt))
            hit = int(i);
    int end = 0;
    // Inner markers win over the ends where they overlap. The percentage is worked out again
    // unclamped because PositionFromX cannot return 0 or 100: 0.5 here means the start, while q
    // would be 1.
    if (hit < 0) {
        const int right = a.left() + a.width();
        const double p =
            pt.x() <= a.left() ? 0 : double(pt.x() - a.left()) * 100 / (right - a.left());
        if (pt.x() >= right || p > 99)
            end = 2;
        else if (p < 1)
            end = 1;
        else if (HitRect(0).contains(pt))
            end = 1;
        else if (HitRect(100).contains(pt))
            end = 2;
    }
    if (end) {
        m_end = end;
        m_selected = -1;
        m_dragged = -1;
        ShowColor();
    } else if (hit >= 0 || InnerCount() < kMaxInner) {
        if (hit >= 0) {
            m_dragged = hit;
            m_savedPos = m_pos[size_t(hit)];
            m_savedColor = m_color[size_t(hit)];
        } else {
            const COLORREF c = InterpolatedColor(q);
            m_pos.push_back(q);
            m_color.push_back(c);
            m_dragged = InnerCount() - 1;
            // -1 marks a stop born in this press, which Release removes on a clash instead of
            // moving it back.
            m_savedPos = -1;
        }
        m_selected = m_dragged;
        m_end = 0;
        ShowColor();
    }
    UpdateButtons();
    update();
}

void CGradientBarDialog::Move(const QPoint& pt)
{
    if (m_dragged < 0)
        return;
    const int q = PositionFromX(pt.x());
    if (q != m_pos[size_t(m_dragged)]) {
        m_pos[size_t(m_dragged)] = q;
        update();
    }
}

// Two stops may not share a position. With stops at 30 and 60, dropping the second on 30 sends it
// back to 60, while a stop just added is erased; neither case emits changed.
void CGradientBarDialog::Release()
{
    if (m_dragged < 0)
        return;
    const int d = m_dragged;
    m_dragged = -1;
    bool clash = false;
    for (int i = 0; i < InnerCount(); ++i)
        clash = clash || (i != d && m_pos[size_t(i)] == m_pos[size_t(d)]);
    if (clash) {
        if (m_savedPos < 0) {
            m_pos.erase(m_pos.begin() + d);
            m_color.erase(m_color.begin() + d);
            m_selected = -1;
        } else {
            m_pos[size_t(d)] = m_savedPos;
            m_color[size_t(d)] = m_savedColor;
        }
        ShowColor();
        UpdateButtons();
        update();
        return;
    }
    UpdateButtons();
    update();
    emit changed();
}

void CGradientBarDialog::EndDrag()
{
    if (m_dragged >= 0)
        Release();
}

void CGradientBarDialog::DoubleClick(const QPoint& pt)
{
    if (!PositionArea().contains(pt))
        return;
    // The drag is settled first because Release may erase a stop, which would shift the indexes
    // searched below.
    EndDrag();
    const int q = PositionFromX(pt.x());
    for (int i = 0; i < InnerCount(); ++i)
        if (m_pos[size_t(i)] == q || HitRect(m_pos[size_t(i)]).contains(pt)) {
            m_selected = i;
            DeleteSelected();
            return;
        }
}

// changed goes out after both lists have lost the entry, and SelectStart then moves the choice to
// the start stop.
void CGradientBarDialog::DeleteSelected()
{
    if (m_selected < 0 || m_selected >= InnerCount())
        return;
    m_pos.erase(m_pos.begin() + m_selected);
    m_color.erase(m_color.begin() + m_selected);
    m_selected = -1;
    m_end = 0;
    ShowColor();
    update();
    emit changed();
    SelectStart();
}

// Spacing follows the order of positions, not of the list, so each colour keeps its rank. The step
// is a whole number: two stops get 33 and 66, six get 14 to 84.
void CGradientBarDialog::SpaceEvenly()
{
    const int n = InnerCount();
    if (n == 0)
        return;
    const int step = 100 / (n + 1);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_pos[size_t(a)] < m_pos[size_t(b)]; });
    for (int rank = 0; rank < n; ++rank)
        m_pos[size_t(order[size_t(rank)])] = step * (rank + 1);
    m_selected = -1;
    m_end = 0;
    SelectStart();
    emit changed();
}

void CGradientBarDialog::SetSelectedColor(COLORREF color)
{
    if (m_selected >= 0)
        m_color[size_t(m_selected)] = color;
    else if (m_end == 1)
        m_g.stopColor[0] = color;
    else if (m_end == 2)
        m_g.stopColor[std::clamp(m_g.stopCount - 1, 0, 7)] = color;
    else
        return;
    ShowColor();
    update();
    emit changed();
}

// Makes a copy for drawing, with kind, rotation, shift and flags zeroed so that they do not affect
// the bar. The inner stops are sorted in the copy and not in m_pos, because m_selected and
// m_dragged are indexes into that list.
PaintStyle CGradientBarDialog::PlainGradient() const
{
    PaintStyle g = m_g;
    g.gradKind = 0;
    g.rotation = g.shiftX = g.shiftY = 0;
    g.gradFlags = 0;
    const COLORREF last = m_g.stopColor[std::clamp(m_g.stopCount - 1, 0, 7)];
    g.stopPos[0] = 0;
    g.stopColor[0] = m_g.stopColor[0];
    int n = 1;
    for (int i = 0; i < InnerCount() && n < PaintStyle::kMaxStops - 1; ++i, ++n) {
        g.stopPos[n] = m_pos[size_t(i)];
        g.stopColor[n] = m_color[size_t(i)];
    }
    // The stops drawn in ascending order.
    std::vector<std::pair<int, COLORREF>> inner;
    for (int i = 1; i < n; ++i)
        inner.emplace_back(g.stopPos[i], g.stopColor[i]);
    std::stable_sort(inner.begin(), inner.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 1; i < n; ++i) {
        g.stopPos[i] = inner[size_t(i - 1)].first;
        g.stopColor[i] = inner[size_t(i - 1)].second;
    }
    g.stopPos[n] = 100;
    g.stopColor[n] = last;
    g.stopCount = n + 1;
    return g;
}

void CGradientBarDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::black);
    p.drawRect(m_bar.adjusted(0, 0, -1, -1));
    gradstyles::DrawGradient(p, m_bar.adjusted(1, 1, -1, -1), PlainGradient(), 64, false);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = std::max(2, (m_strip.width() - 2) / 30);
    auto marker = [&](int mx, const QBrush& fill, const QPen& pen) {
        p.setPen(pen);
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({QPointF(mx - h, m_strip.top()), QPointF(mx + h, m_strip.top()),
                                 QPointF(mx, m_strip.bottom())}));
    };
    marker(MarkerX(0), m_end == 1 ? Qt::black : Qt::white, QPen(Qt::black));
    marker(MarkerX(100), m_end == 2 ? Qt::black : Qt::white, QPen(Qt::black));
    // Inner markers are painted after the ends and so lie on top, matching Press, which tests them
    // first. During a drag the moving one is a dotted outline and the other inner ones stay gray.
    for (int i = 0; i < InnerCount(); ++i) {
        const int mx = MarkerX(m_pos[size_t(i)]);
        if (i == m_dragged)
            marker(mx, Qt::NoBrush, QPen(Qt::darkGray, 1, Qt::DotLine));
        else if (m_dragged < 0 && i == m_selected)
            marker(mx, Qt::black, QPen(Qt::black));
        else
            marker(mx, Qt::gray, QPen(Qt::black));
    }
}

void CGradientBarDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint());
}

// Movement without a drag, or after pressing an end, is dropped in Move, since m_dragged is then
// -1.
void CGradientBarDialog::mouseMoveEvent(QMouseEvent* event)
{
    Move(event->position().toPoint());
}

void CGradientBarDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release();
}

void CGradientBarDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DoubleClick(event->position().toPoint());
}
