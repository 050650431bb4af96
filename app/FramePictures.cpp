/*
 * Paints toolbar button pictures with QPainter into fresh transparent pixmaps, so a running
 * QGuiApplication is needed. A panel button is built in layers: the state picks the face gradient
 * and border, InkFor picks the palette, and DrawPanelGlyph paints the symbol for the command id
 * inside an inset area. An editing button has no face or states; its symbol is drawn straight at
 * fixed coordinates of the 24-unit square. The small helpers change the painter's pen, brush or
 * font and mostly leave them changed, so the order of drawing matters throughout.
 */
#include "FramePictures.h"

#include "res/CommandIds.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace framepictures {

namespace {

// Palette of one picture form: glyph outline, glyph fill, accent.
struct Ink {
    QColor line;
    QColor fill;
    QColor accent;
    // Ground colour of cards, sheets and picture areas, slightly off white in the coloured palette
    // so that it stands apart from the pure white fill.
    QColor paper;
};

// Normal and On share one palette; those two forms differ only in the face that PanelButton
// paints. The disabled palette is all greys, and DrawMountain recognises it by its line colour.
Ink InkFor(EState state)
{
    if (state == EState::Disabled)
        return {QColor(128, 128, 128), QColor(200, 200, 200), QColor(160, 160, 160),
                QColor(225, 225, 225)};
    return {QColor(20, 30, 80), QColor(255, 255, 255), QColor(220, 40, 40), QColor(255, 255, 245)};
}

// Leaves the line pen and the paper brush set on the painter. The sheet glyph relies on that pen
// for the outlines of its cells.
void DrawCard(QPainter& p, const QRectF& r, const Ink& ink)
{
    p.setPen(QPen(ink.line, 1.2));
    p.setBrush(ink.paper);
    p.drawRect(r);
}

// Spaces the lines evenly with a gap above the first and below the last: three lines lie at 1/4,
// 2/4 and 3/4 of the height. Every second line ends 30% short, which makes the block look like
// text.
void DrawTextLines(QPainter& p, const QRectF& r, int lines, const Ink& ink)
{
    p.setPen(QPen(ink.line, 1.5));
    for (int i = 0; i < lines; ++i) {
        double y = r.top() + r.height() * (i + 1) / (lines + 1);
        double right = r.right() - (i % 2 ? r.width() * 0.3 : 0);
        p.drawLine(QPointF(r.left(), y), QPointF(right, y));
    }
}

// Centres the text in r and lets the painter keep the new font and pen. The size is in pixels, so
// the glyph does not change with the screen's font resolution.
void DrawLetter(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, bool bold,
                bool italic, int pixelSize)
{
    QFont f = p.font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// Draws a framed landscape. The sun goes in before the hills, so a hill would cover it where they
// overlap. All positions are fractions of r, which lets the photo form and the image button use
// different areas.
void DrawMountain(QPainter& p, const QRectF& r, const Ink& ink, const QColor& sun)
{
    p.setPen(QPen(ink.line, 1.2));
    p.setBrush(ink.paper);
    p.drawRect(r);
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3),
                  r.height() * 0.13, r.height() * 0.13);
    QPainterPath m;
    m.moveTo(r.left() + 1, r.bottom() - 1);
    m.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.35);
    m.lineTo(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.3);
    m.lineTo(r.left() + r.width() * 0.75, r.top() + r.height() * 0.55);
    m.lineTo(r.right() - 1, r.bottom() - 1);
    m.closeSubpath();
    // No disabled flag is passed in, so the grey line colour stands for it. This value must stay
    // equal to the disabled line colour in InkFor, otherwise the hills stay green on a disabled
    // button.
    p.setBrush(ink.line == QColor(128, 128, 128) ? ink.fill : QColor(60, 150, 70));
    p.drawPath(m);
}

// The glyph of a panel command inside the area r.
void DrawPanelGlyph(QPainter& p, UINT id, const QRectF& r, const Ink& ink, bool photo,
                    bool disabled)
{
    const QColor blue = disabled ? ink.accent : QColor(40, 90, 220);
    const QColor red = ink.accent;
    switch (id) {
    case ID_PANEL_DESIGN:
        if (photo) {
            DrawMountain(p, r.adjusted(3, 3, -3, -3), ink,
                         disabled ? ink.fill : QColor(255, 170, 0));
        } else {
            // The blue block takes 30% of the card's width from 2 units in, and the text runs from
            // 40% to 95%. On a card 32 wide the block ends at 11.6 and the text starts at 12.8, so
            // they do not touch.
            QRectF c = r.adjusted(2, 5, -2, -5);
            DrawCard(p, c, ink);
            p.setBrush(blue);
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(c.left() + 2, c.top() + 2, c.width() * 0.3, c.height() - 4));
            DrawTextLines(
                p,
                QRectF(c.left() + c.width() * 0.4, c.top() + 2, c.width() * 0.55, c.height() - 4),
                3, ink);
        }
        break;
    case ID_PANEL_BACKGROUND: {
        QRectF c = r.adjusted(2, 5, -2, -5);
        QLinearGradient g(c.topLeft(), c.bottomRight());
        g.setColorAt(0, disabled ? ink.fill : QColor(255, 220, 120));
        g.setColorAt(1, disabled ? ink.accent : QColor(120, 180, 255));
        p.setPen(QPen(ink.line, 1.2));
        p.setBrush(g);
        p.drawRect(c);
        break;
    }
    case ID_PANEL_TEXT: DrawLetter(p, r, QStringLiteral("A"), ink.line, true, false, 26); break;
    case ID_PANEL_ARTTEXT: {
        QFont f = p.font();
        f.setPixelSize(24);
        f.setBold(true);
        f.setItalic(true);
        // The letter is turned into a path because drawText cannot give it both an outline and a
        // gradient fill. The path starts at the baseline origin, so its bounding box lies off
        // centre; the translation moves the middle of that box to the middle of r.
        QPainterPath t;
        t.addText(0, 0, f, QStringLiteral("A"));
        QRectF b = t.boundingRect();
        p.save();
        p.translate(r.center() - b.center());
        p.setPen(QPen(ink.line, 1.2));
        // The gradient uses the path's own coordinates, since the painter is already translated
        // when it is applied.
        QLinearGradient g(b.topLeft(), b.bottomRight());
        g.setColorAt(0, disabled ? ink.fill : QColor(255, 90, 160));
        g.setColorAt(1, disabled ? ink.accent : QColor(255, 200, 0));
        p.setBrush(g);
        p.drawPath(t);
        p.restore();
        break;
    }
    case ID_PANEL_IMAGE:
        DrawMountain(p, r.adjusted(3, 6, -3, -6), ink, disabled ? ink.fill : QColor(255, 200, 0));
        break;
    case ID_PANEL_FIGURE:
        p.setPen(QPen(ink.line, 1.2));
        p.setBrush(disabled ? ink.fill : QColor(120, 200, 255));
        p.drawRect(QRectF(r.left() + 4, r.top() + 10, r.width() * 0.45, r.height() * 0.55));
        p.setBrush(disabled ? ink.fill : QColor(255, 160, 80));
        // Both sides come from the width of r, which keeps the shape a circle although r is not
        // square. It is painted second and overlaps the rectangle.
        p.drawEllipse(QRectF(r.center().x() - 2, r.top() + 4, r.width() * 0.45, r.width() * 0.45));
        break;
    case ID_PANEL_STAMP: {
        QRectF c(r.center().x() - 13, r.center().y() - 13, 26, 26);
        p.setPen(QPen(red, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c);
        DrawLetter(p, c, QStringLiteral("印"), red, true, false, 15);
        break;
    }
    case ID_PANEL_QRCODE: {
        QRectF c(r.center().x() - 12, r.center().y() - 12, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(ink.paper);
        p.drawRect(c.adjusted(-1, -1, 1, 1));
        p.setBrush(ink.line);
        // Eight cells of 3 units fill the 24-unit square exactly. The cell at x = 2, y = 1 starts
        // 6 right of and 3 below the corner. With no pen, neighbouring cells join without
        // outlines. The pattern is fixed, and the table must keep eight rows of eight characters
        // for the loops.
        const double m = 24.0 / 8;
        static const char* rows[8] = {"11101011", "10101001", "11100111", "00010100",
                                      "10110111", "01001101", "11101010", "10111011"};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (rows[y][x] == '1')
                    p.drawRect(QRectF(c.left() + x * m, c.top() + y * m, m, m));
        break;
    }
    case ID_PANEL_FRAME: {
        QRectF c = r.adjusted(4, 5, -4, -5);
        p.setPen(QPen(blue, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(c);
        DrawTextLines(p, c.adjusted(3, 2, -3, -2), 3, ink);
        break;
    }
    case ID_PANEL_SELECT_PERSON:
    case ID_CARD_RECORDS: {
        QRectF c = r.adjusted(2, 6, -2, -6);
        // The second card sits 3 units right and 3 up, and is drawn first so that the front card
        // covers all but its upper and right edges.
        if (id == ID_CARD_RECORDS) {
            DrawCard(p, c.translated(3, -3), ink);
        }
        DrawCard(p, c, ink);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QPointF(c.left() + c.width() * 0.25, c.top() + c.height() * 0.35), 3.5, 3.5);
        // Angles are in sixteenths of a degree, so 0 to 180 * 16 gives the upper half of the
        // ellipse: shoulders centred under the head, 7 units to each side.
        p.drawChord(QRectF(c.left() + c.width() * 0.25 - 7, c.top() + c.height() * 0.55, 14, 12), 0,
                    180 * 16);
        DrawTextLines(
            p, QRectF(c.left() + c.width() * 0.5, c.top() + 2, c.width() * 0.45, c.height() - 4), 3,
            ink);
        if (id == ID_PANEL_SELECT_PERSON) {
            p.setPen(QPen(red, 2.5));
            p.drawLine(QPointF(c.right() - 12, c.bottom() - 5), QPointF(c.right() - 8, c.bottom()));
            p.drawLine(QPointF(c.right() - 8, c.bottom()), QPointF(c.right() + 1, c.bottom() - 12));
        }
        break;
    }
    case ID_SHEET_MODE: {
        QRectF c = r.adjusted(6, 2, -6, -2);
        DrawCard(p, c, ink);
        p.setBrush(disabled ? ink.fill : QColor(190, 215, 255));
        // Two columns by four rows, each cell inset by 1 within its share of the card. With a card
        // 24 wide and 31 high a share is 10 by 6.75 and the cell 8 by 4.75.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x)
                p.drawRect(QRectF(c.left() + 2 + x * (c.width() - 4) / 2 + 1,
                                  c.top() + 2 + y * (c.height() - 4) / 4 + 1,
                                  (c.width() - 4) / 2 - 2, (c.height() - 4) / 4 - 2));
        break;
    }
    case ID_PANEL_PRINT: {
        // Painted from back to front: the body hides the lowest 3 units of the upper sheet, and
        // the lower sheet lies over the body's bottom edge, so paper seems to go in behind and
        // come out in front.
        p.setPen(QPen(ink.line, 1.2));
        p.setBrush(ink.paper);
        p.drawRect(QRectF(r.left() + 12, r.top() + 3, r.width() - 24, 14));
        p.setBrush(disabled ? ink.fill : QColor(170, 170, 190));
        p.drawRoundedRect(QRectF(r.left() + 4, r.top() + 14, r.width() - 8, 16), 3, 3);
        p.setBrush(ink.paper);
        p.drawRect(QRectF(r.left() + 12, r.top() + 26, r.width() - 24, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(disabled ? ink.fill : QColor(0, 200, 0));
        p.drawEllipse(QPointF(r.right() - 9, r.top() + 19), 2, 2);
        break;
    }
    case ID_FILE_SAVE_AS: {
        QRectF c(r.center().x() - 14, r.center().y() - 14, 28, 28);
        p.setPen(QPen(ink.line, 1.2));
        p.setBrush(blue);
        p.drawRoundedRect(c, 2, 2);
        p.setBrush(ink.paper);
        p.drawRect(QRectF(c.left() + 5, c.top() + 2, c.width() - 10, 10));
        p.setBrush(ink.fill);
        p.drawRect(QRectF(c.left() + 7, c.bottom() - 10, c.width() - 14, 9));
        break;
    }
    case ID_DESIGN_REGISTER: {
        // The wider inset on the right leaves room for the star, which overlaps the card's upper
        // right corner.
        QRectF c = r.adjusted(2, 7, -10, -5);
        DrawCard(p, c, ink);
        DrawTextLines(p, c.adjusted(3, 2, -3, -2), 3, ink);
        QPainterPath star;
        QPointF o(r.right() - 9, r.top() + 10);
        // Ten corners, 36 degrees apart, alternate between radius 8.5 and 3.5 and give five
        // points. The first is at 90 degrees; the sine is subtracted because y grows downwards, so
        // that point lies 8.5 above the centre.
        for (int i = 0; i < 10; ++i) {
            double a = M_PI / 2 + i * M_PI / 5;
            double rad = i % 2 ? 3.5 : 8.5;
            QPointF pt(o.x() + rad * std::cos(a), o.y() - rad * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setPen(QPen(ink.line, 1));
        p.setBrush(disabled ? ink.fill : QColor(255, 210, 0));
        p.drawPath(star);
        break;
    }
    default: break;
    }
}

// A new pixmap has undefined contents. Clearing it keeps the area outside the rounded face, and
// the ground of the editing buttons, transparent.
QPixmap NewPixmap(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// Draws the shaft and two barbs of length 5 with the current pen. The helper line runs from the
// tip back to the start, and changing its length or angle keeps the tip fixed. For an arrow
// pointing right it has angle 180, so the barbs lie at 215 and 145 degrees.
void Arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    QLineF l(to, from);
    QLineF a = l;
    a.setLength(5);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(5);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// The blue square stands for the selected object and the grey one for the other. The positions
// never change; only the colours swap, so blue is either the later, covering square or the one
// partly hidden.
void Stack(QPainter& p, bool frontOnTop)
{
    const QColor back(150, 150, 150), front(40, 90, 220);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(frontOnTop ? back : front);
    p.drawRect(QRectF(3, 3, 11, 11));
    p.setBrush(frontOnTop ? front : back);
    p.drawRect(QRectF(9, 9, 11, 11));
}

// The arc is the upper half of its rectangle, so its ends lie at y = 9 when closed, and both legs
// run down to the body's top edge at 11. When open, it shifts 4 right and 1 up, and the left leg
// stops at 9, short of the body.
void Lock(QPainter& p, bool open)
{
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(Qt::NoBrush);
    QRectF shackle(7, 3, 10, 12);
    if (open)
        shackle.translate(4, -1);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), 9), QPointF(shackle.left(), open ? 6 : 11));
    p.drawLine(QPointF(shackle.right(), 9), QPointF(shackle.right(), 11));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(230, 180, 40));
    p.drawRect(QRectF(5, 11, 14, 10));
}

} // namespace

QPixmap PanelButton(UINT id, EState state, bool photo, int sheetState)
{
    QPixmap pm = NewPixmap(kPanelButtonWidth, kPanelButtonHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset puts the 1-wide border on pixel centres, so its straight sides stay
    // sharp under antialiasing.
    QRectF all(0.5, 0.5, kPanelButtonWidth - 1, kPanelButtonHeight - 1);
    // Face: raised for normal, sunken and tinted for the on-state, flat grey when disabled.
    QLinearGradient face(all.topLeft(), all.bottomLeft());
    if (state == EState::On) {
        // sheetState matters only for the sheet button in its on-state, where 2 gives a deeper
        // yellow. The darker colour at the top edge is what makes the face look pressed in.
        QColor tint = (id == ID_SHEET_MODE && sheetState == 2) ? QColor(255, 236, 170)
                                                               : QColor(255, 250, 190);
        face.setColorAt(0, tint.darker(115));
        face.setColorAt(1, tint);
    } else if (state == EState::Disabled) {
        face.setColorAt(0, QColor(215, 215, 215));
        face.setColorAt(1, QColor(195, 195, 195));
    } else {
        face.setColorAt(0, QColor(250, 252, 255));
        face.setColorAt(1, QColor(205, 220, 245));
    }
    p.setPen(QPen(state == EState::On ? QColor(200, 120, 0) : QColor(90, 110, 160), 1));
    p.setBrush(face);
    p.drawRoundedRect(all, 4, 4);
    Ink ink = InkFor(state);
    // The inset leaves the glyph an area 36 wide and 35 high. Several glyphs use fixed sizes
    // within it, so changing the button size does not scale them evenly.
    DrawPanelGlyph(p, id, all.adjusted(5, 3, -5, -3), ink, photo, state == EState::Disabled);
    return pm;
}

// Coordinates are written for a 24 by 24 square and do not follow kEditButtonSize. The ink pen set
// before the switch is the starting pen for every case.
QPixmap EditButton(UINT id)
{
    QPixmap pm = NewPixmap(kEditButtonSize, kEditButtonSize);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(30, 40, 90), blue(40, 90, 220), red(210, 40, 40);
    p.setPen(QPen(ink, 1.5));
    switch (id) {
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: {
        p.setPen(QPen(blue, 2));
        QPainterPath a;
        // Redo is undo mirrored about x = 12, each x becoming 24 - x: the curve starts at 19 or 5
        // and ends at 5 or 19. No brush has been set, so the open curve is not filled. The short
        // arrow ends on the curve's last point.
        bool undo = id == ID_EDIT_UNDO;
        a.moveTo(undo ? 19 : 5, 18);
        a.cubicTo(undo ? 21 : 3, 8, undo ? 12 : 12, 5, undo ? 5 : 19, 10);
        p.drawPath(a);
        Arrow(p, QPointF(undo ? 9 : 15, 8.5), QPointF(undo ? 5 : 19, 10));
        break;
    }
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        p.setBrush(QColor(220, 240, 255));
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.setPen(QPen(ink, 3));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.setPen(QPen(ink, 1.6));
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
        // Both strokes cross at (9.5, 9.5), the centre of the lens; without the upright one the
        // sign reads as a minus.
        if (id == ID_ZOOM_IN)
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
        break;
    case ID_EDIT_DELETE:
        p.setPen(QPen(red, 3));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
        if (id == ID_FILE_NEW) {
            p.setBrush(Qt::white);
            QPainterPath d;
            d.moveTo(5, 2);
            d.lineTo(14, 2);
            d.lineTo(19, 7);
            d.lineTo(19, 22);
            d.lineTo(5, 22);
            d.closeSubpath();
            p.drawPath(d);
            p.drawLine(QPointF(14, 2), QPointF(14, 7));
            p.drawLine(QPointF(14, 7), QPointF(19, 7));
        } else {
            p.setBrush(QColor(250, 210, 90));
            p.drawRect(QRectF(2, 7, 16, 13));
            p.setBrush(QColor(255, 230, 140));
            QPainterPath f;
            f.moveTo(5, 11);
            f.lineTo(22, 11);
            f.lineTo(18, 20);
            f.lineTo(2, 20);
            f.closeSubpath();
            p.drawPath(f);
        }
        break;
    case ID_SIDE_TOGGLE:
    case ID_SIDE_SWITCH: {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 5, 13, 9));
        p.setBrush(QColor(210, 225, 255));
        p.drawRect(QRectF(8, 11, 13, 9));
        // One red arrow marks the toggle; two blue arrows in opposite directions mark the switch.
        p.setPen(QPen(id == ID_SIDE_TOGGLE ? red : blue, 1.8));
        if (id == ID_SIDE_TOGGLE) {
            Arrow(p, QPointF(18, 3), QPointF(20, 9));
        } else {
            Arrow(p, QPointF(18, 3), QPointF(20, 9));
            Arrow(p, QPointF(6, 22), QPointF(4, 16));
        }
        break;
    }
    case ID_ARRANGE_TO_FRONT: Stack(p, true); break;
    case ID_ARRANGE_TO_BACK: Stack(p, false); break;
    case ID_ARRANGE_LOCK: Lock(p, false); break;
    case ID_ARRANGE_UNLOCK: Lock(p, true); break;
    case ID_ARRANGE_GROUP:
    case ID_ARRANGE_UNGROUP:
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(5, 5, 7, 7));
        p.setBrush(QColor(255, 160, 80));
        p.drawEllipse(QRectF(12, 12, 8, 8));
        // A solid frame means grouped, a dotted one ungrouped. The brush is cleared first, because
        // a filled frame would cover the two shapes already drawn.
        p.setPen(QPen(ink, 1, id == ID_ARRANGE_GROUP ? Qt::SolidLine : Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 2.5, 19, 19));
        break;
    case ID_ARRANGE_ALIGN:
        p.drawLine(QPointF(4, 3), QPointF(4, 21));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(4, 5, 14, 5));
        p.drawRect(QRectF(4, 13, 9, 5));
        break;
    case ID_ARRANGE_BLOCK_ALIGN:
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(3, 3, 8, 8));
        p.drawRect(QRectF(13, 3, 8, 8));
        p.drawRect(QRectF(3, 13, 8, 8));
        p.drawRect(QRectF(13, 13, 8, 8));
        break;
    case ID_ARRANGE_CENTER_HORZ:
        p.setPen(QPen(red, 1, Qt::DashLine));
        p.drawLine(QPointF(12, 2), QPointF(12, 22));
        // Both bars have their middle at x = 12 (5 + 7 and 8 + 4), on the dashed axis. They are
        // drawn after it, so the axis shows only between and beyond them. The vertical form below
        // is the same picture with x and y exchanged.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(5, 5, 14, 5));
        p.drawRect(QRectF(8, 14, 8, 5));
        break;
    case ID_ARRANGE_CENTER_VERT:
        p.setPen(QPen(red, 1, Qt::DashLine));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(5, 5, 5, 14));
        p.drawRect(QRectF(14, 8, 5, 8));
        break;
    case ID_LAYER_PARTS:
    case ID_LAYER_BACKGROUND:
    case ID_LAYER_FRAMES: {
        QPolygonF sheet;
        sheet << QPointF(2, 15) << QPointF(12, 10) << QPointF(22, 15) << QPointF(12, 20);
        p.setPen(QPen(ink, 1));
        // Runs from the bottom sheet to the top one so that upper sheets overlap lower ones. Layer
        // 2 is shifted 4.5 down and layer 0 4.5 up. The sheet in blue is the top one for parts,
        // the middle one for frames and the bottom one for the background.
        for (int layer = 2; layer >= 0; --layer) {
            bool mine = (id == ID_LAYER_PARTS && layer == 0) ||
                (id == ID_LAYER_BACKGROUND && layer == 2) || (id == ID_LAYER_FRAMES && layer == 1);
            p.setBrush(mine ? QBrush(blue) : QBrush(QColor(220, 220, 220)));
            p.drawPolygon(sheet.translated(0, (layer - 1) * 4.5));
        }
        break;
    }
    // An id without a picture gets a plain outlined square, so its button is still visible.
    default: p.drawRect(QRectF(4, 4, 16, 16)); break;
    }
    return pm;
}

} // namespace framepictures
