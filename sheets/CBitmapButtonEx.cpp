/*
 * Draws a push button in layers: the frame and face, then an optional bitmap, an arrow and a
 * caption. paintEvent gets the face rectangle from DrawFace and passes it to static helpers that
 * work out where the other layers go, without using any widget state. SetText and LoadBitmaps only
 * store what to draw and ask for a repaint. SetText switches the bitmaps off, so a button with
 * both needs LoadBitmaps called after it.
 */
#include "CBitmapButtonEx.h"

#include <QPainter>

namespace {

// Outline of r (exclusive edges) one pixel wide.
void FrameRect(QPainter& p, const QRect& r, const QColor& c)
{
    // Without this an empty rectangle would still get strips one pixel wide along its sides.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    // QRect's bottom() and right() are the last row and column inside the rectangle, so the strips
    // stay within r.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

// Works on an RGB32 copy so that a pixel can be read as one QRgb. The mask leaves the top byte out
// of the comparison, and only the exact colour is replaced: 0xC0C0C1 stays.
QImage MapFace(const QImage& in, const QColor& face)
{
    QImage out = in.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xC0C0C0)
                line[x] = face.rgb();
    }
    return out;
}

} // namespace

CBitmapButtonEx::CBitmapButtonEx(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CBitmapButtonEx::SetText(const QString& text, int arrow)
{
    // A null string keeps the caption, but an empty one that is not null replaces it and so
    // removes it.
    if (!text.isNull()) {
        m_caption = text;
        setText(text);
    }
    m_arrow = arrow;
    m_hasBitmaps = 0;
    update();
}

int CBitmapButtonEx::LoadBitmaps(const QImage& normal, const QImage& pressed,
                                 const QImage& disabled)
{
    // The face colour is baked into the images here; after a palette change they must be loaded
    // again to match.
    const QColor face = palette().color(QPalette::Button);
    const QImage* in[3] = {&normal, &pressed, &disabled};
    for (int i = 0; i < 3; ++i) {
        m_bitmaps[i] = QImage();
        if (in[i]->isNull()) {
            if (i < 2)
                return 0;
            // A missing disabled image is allowed: its slot stays null and paintEvent falls back
            // to the normal one.
            continue;
        }
        m_bitmaps[i] = MapFace(*in[i], face);
    }
    m_hasBitmaps = 1;
    update();
    return 1;
}

// Each frame is drawn over part of the one before. For 72 x 20, raised and without focus, black
// stays on the right and bottom edges, light on the left and top, shadow just inside the black,
// and the answer is 69 x 17 at (1, 1). Pressed, the answer is 68 x 16, moved to (3, 3) so that the
// contents shift with it.
QRect CBitmapButtonEx::DrawFace(QPainter& p, QRect r, bool pressed, bool focused,
                                const QPalette& pal)
{
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor light = pal.color(QPalette::Light);
    FrameRect(p, r, Qt::black);
    if (pressed) {
        r.adjust(1, 1, -1, -1);
        FrameRect(p, r, shadow);
        r.adjust(1, 1, -1, -1);
        p.fillRect(r, face);
        r.translate(1, 1);
        return r;
    }
    if (focused) {
        r.adjust(1, 1, -1, -1);
        FrameRect(p, r, Qt::black);
    }
    r.adjust(0, 0, -1, -1);
    FrameRect(p, r, light);
    r.adjust(1, 1, 0, 0);
    FrameRect(p, r, shadow);
    r.adjust(0, 0, -1, -1);
    p.fillRect(r, face);
    return r;
}

// Sized by the height alone and placed 4 pixels from the left; the width is ignored. A height of
// 17 gives h 16, m 8 and q 4: a head 8 long and a shaft 8 long and 8 thick. Any kind but 1 points
// right, so the caller must leave out 0.
QPolygon CBitmapButtonEx::ArrowPolygon(const QRect& rect, int kind, bool pressed)
{
    // Exclusive right and bottom edges, as the rectangle's owner measures them.
    const int l = rect.left(), t = rect.top(), b = rect.top() + rect.height();
    const int h = b - t - 1, m = h / 2, c = (t + b) / 2 - 1, e = l + 4, x = e + m, q = h / 4;
    QPolygon poly;
    if (kind == 1)
        poly << QPoint(e, c) << QPoint(x, c - m) << QPoint(x, c - q) << QPoint(x + m, c - q)
             << QPoint(x + m, c + q) << QPoint(x, c + q) << QPoint(x, c + m);
    else
        poly << QPoint(x + m, c) << QPoint(x, c + m) << QPoint(x, c + q) << QPoint(e, c + q)
             << QPoint(e, c - q) << QPoint(x, c - q) << QPoint(x, c - m);
    if (pressed)
        poly.translate(1, 1);
    return poly;
}

// Centres the bitmap and shrinks it in proportion when it does not fit, but never enlarges it. A
// 32 x 30 bitmap in a 67 x 15 face is limited by height: it becomes 16 x 15, 25 pixels from the
// left. The 64-bit products avoid overflow.
QRect CBitmapButtonEx::BitmapTarget(const QRect& face, int bw, int bh)
{
    const int w = face.width(), h = face.height();
    if (bw <= 0 || bh <= 0)
        return QRect();
    if (bw > w || bh > h) {
        if (qint64(bh) * w <= qint64(h) * bw) {
            const int th = int(qint64(w) * bh / bw);
            return QRect(face.left(), face.top() + (h - th) / 2, w, th);
        }
        const int tw = int(qint64(h) * bw / bh);
        return QRect(face.left() + (w - tw) / 2, face.top(), tw, h);
    }
    return QRect(face.left() + (w - bw) / 2, face.top() + (h - bh) / 2, bw, bh);
}

// Keeps h + 8 pixels free, with or without an arrow. For a 67 x 15 face 44 remain, so a caption 88
// wide at 12 pixels gets 12 * 44 / 88 = 6. The result is at least 1, because a font needs a
// positive pixel size.
int CBitmapButtonEx::CaptionHeight(int w, int h, int cw)
{
    const int available = w - h - 8;
    if (cw > available && cw > 0)
        return std::max(1, int(qint64(h - 3) * std::max(available, 1) / cw));
    return std::max(1, h - 3);
}

void CBitmapButtonEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool pressed = isDown();
    const bool focused = hasFocus();
    const bool enabled = isEnabled();
    QRect face = DrawFace(p, rect(), pressed, focused, palette());
    // Brings the unfocused face to the size of the focused one, 67 x 15 at (2, 2) for a 72 x 20
    // button, so the contents do not jump when the focus comes or goes.
    if (!focused && !pressed)
        face.adjust(1, 1, -1, -1);
    if (m_hasBitmaps) {
        const QImage* bitmap = &m_bitmaps[0];
        // Pressed is tested before disabled, and a missing image leaves the normal one in use.
        if (pressed && !m_bitmaps[1].isNull())
            bitmap = &m_bitmaps[1];
        else if (!enabled && !m_bitmaps[2].isNull())
            bitmap = &m_bitmaps[2];
        p.drawImage(BitmapTarget(face, bitmap->width(), bitmap->height()), *bitmap);
    }
    const QColor ink =
        enabled ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText);
    if (m_arrow != 0) {
        p.setPen(ink);
        p.setBrush(ink);
        p.drawPolygon(ArrowPolygon(face.adjusted(2, 2, -2, -2), m_arrow, pressed));
    }
    if (m_caption.isEmpty())
        return;
    const int w = face.width(), h = face.height();
    QFont font = this->font();
    // The caption is measured at full height first, as CaptionHeight expects, then again at the
    // final size, since centring needs the real width.
    font.setPixelSize(std::max(1, h - 3));
    int cw = QFontMetrics(font).horizontalAdvance(m_caption);
    font.setPixelSize(CaptionHeight(w, h, cw));
    const QFontMetrics fm(font);
    cw = fm.horizontalAdvance(m_caption);
    const int ch = fm.height();
    // With an arrow, a space of h plus 10 pixels is set aside before centring. For w 67, h 15 and
    // a caption 20 wide, x is 11 + 21 = 32 from the face's left; without an arrow it is 24.
    int x =
        m_arrow != 0 ? face.left() + (w - h - cw - 10) / 2 + h + 6 : face.left() + (w - cw + 1) / 2;
    int y = face.top() + (h - ch + 1) / 2;
    if (pressed) {
        ++x;
        ++y;
    }
    p.setFont(font);
    p.setPen(ink);
    // A caption can still be wider than the face at the smallest font size; the clip keeps it off
    // the frame.
    p.setClipRect(face);
    p.drawText(QRect(x, y, cw, ch), Qt::AlignLeft | Qt::AlignTop, m_caption);
}
