#include "ShellPictures.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kInk(40, 52, 90);
const QColor kSheet(255, 255, 255);
const QColor kFrameBlue(70, 110, 190);
const QColor kHighlight(255, 160, 40);

QFont UiFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("IPAPGothic"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// One of the six making patterns: which spot, which pattern number, its two lines of text.
struct PatternTile {
    int number;
    const char* line1;
    const char* line2;
    bool cardData;
    bool personPerLabel;
    bool pagePerLabel;
    bool photo;
};

const PatternTile kTiles[6] = {
    {1, "1人分の名刺", "全部同じデザイン", true, false, false, false},
    {2, "1人分の名刺", "1枚ずつデザイン", true, false, true, false},
    {3, "複数人の名刺", "全部同じデザイン", true, true, false, false},
    {4, "複数人の名刺", "1枚ずつデザイン", true, true, true, false},
    {5, "名刺データを", "使わない", false, false, false, false},
    {6, "写真名刺", "写真を使う", false, false, false, true},
};

// Spot index for a picture id, with its highlighted flag; -1 when the id is no spot picture.
int SpotOfPicture(int id, bool& highlighted)
{
    static const int normal[9] = {379, 378, 382, 380, 385, 387, 389, 391, 393};
    static const int lit[9] = {360, 361, 381, 383, 384, 386, 388, 390, 392};
    for (int i = 0; i < 9; ++i) {
        if (normal[i] == id) {
            highlighted = false;
            return i;
        }
        if (lit[i] == id) {
            highlighted = true;
            return i;
        }
    }
    return -1;
}

// A small sheet of 2 x 4 cards, coloured by the pattern.
void DrawMiniSheet(QPainter& p, const QRectF& r, const PatternTile& t)
{
    p.setPen(QPen(QColor(150, 150, 160), 1));
    p.setBrush(kSheet);
    p.drawRect(r);
    const QColor persons[4] = {QColor(90, 150, 230), QColor(240, 120, 110), QColor(110, 190, 110),
                               QColor(230, 180, 60)};
    const double cw = (r.width() - 9) / 2.0, ch = (r.height() - 15) / 4.0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 2; ++col) {
            QRectF c(r.left() + 3 + col * (cw + 3), r.top() + 3 + row * (ch + 3), cw, ch);
            const int n = row * 2 + col;
            p.setPen(QPen(QColor(120, 120, 130), 1));
            p.setBrush(QColor(250, 250, 245));
            p.drawRect(c);
            if (t.photo) {
                QRectF ph = c.adjusted(2, 2, -2, -2);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(150, 200, 240));
                p.drawRect(ph);
                QPainterPath hill;
                hill.moveTo(ph.bottomLeft());
                hill.lineTo(ph.left() + ph.width() * 0.4, ph.top() + ph.height() * 0.4);
                hill.lineTo(ph.left() + ph.width() * 0.7, ph.bottom() - ph.height() * 0.3);
                hill.lineTo(ph.bottomRight());
                hill.closeSubpath();
                p.setBrush(QColor(90, 160, 90));
                p.drawPath(hill);
                continue;
            }
            const QColor ink = t.cardData ? (t.personPerLabel ? persons[n % 4] : persons[0])
                                          : QColor(120, 120, 120);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            // The design: the same mark on every card, or a different one per card.
            const int kind = t.pagePerLabel ? n % 3 : 0;
            QRectF mark(c.left() + 2, c.top() + 2, ch - 4, ch - 4);
            if (kind == 0)
                p.drawEllipse(mark);
            else if (kind == 1)
                p.drawRect(mark);
            else {
                QPolygonF tri;
                tri << QPointF(mark.center().x(), mark.top()) << mark.bottomLeft()
                    << mark.bottomRight();
                p.drawPolygon(tri);
            }
            p.setBrush(ink.darker(120));
            const double x0 = mark.right() + 2;
            p.drawRect(QRectF(x0, c.top() + 3, c.right() - x0 - 2, 2));
            p.drawRect(QRectF(x0, c.top() + 7, (c.right() - x0 - 2) * 0.7, 2));
        }
    }
}

void DrawPatternTile(QPainter& p, const QRect& r, int spot, bool lit)
{
    const PatternTile& t = kTiles[spot];
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, lit ? QColor(255, 246, 220) : QColor(246, 250, 255));
    g.setColorAt(1, lit ? QColor(255, 226, 170) : QColor(214, 228, 250));
    p.setPen(QPen(lit ? kHighlight : kFrameBlue, lit ? 3 : 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 8, 8);

    p.setPen(lit ? QColor(170, 80, 0) : kInk);
    p.setFont(UiFont(14, true));
    p.drawText(QRect(r.left(), r.top() + 6, r.width(), 18), Qt::AlignCenter,
               QStringLiteral("パターン%1").arg(t.number));
    DrawMiniSheet(p, QRectF(r.left() + 45, r.top() + 28, 50, 60), t);
    p.setPen(kInk);
    p.setFont(UiFont(12));
    p.drawText(QRect(r.left(), r.top() + 92, r.width(), 16), Qt::AlignCenter,
               QString::fromUtf8(t.line1));
    p.drawText(QRect(r.left(), r.top() + 110, r.width(), 16), Qt::AlignCenter,
               QString::fromUtf8(t.line2));
}

// The folder, cancel and help buttons.
void DrawCommandButton(QPainter& p, const QRect& r, int spot, bool lit, bool inactive)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (inactive) {
        g.setColorAt(0, QColor(236, 236, 236));
        g.setColorAt(1, QColor(210, 210, 210));
    } else {
        g.setColorAt(0, lit ? QColor(255, 246, 220) : QColor(250, 252, 255));
        g.setColorAt(1, lit ? QColor(255, 220, 160) : QColor(208, 222, 246));
    }
    p.setPen(QPen(inactive ? QColor(170, 170, 170) : lit ? kHighlight : kFrameBlue, lit ? 3 : 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(r).adjusted(2.5, 2.5, -2.5, -2.5), 10, 10);

    const QColor ink = inactive ? QColor(160, 160, 160) : kInk;
    const QRectF icon(r.center().x() - 18, r.top() + 14, 36, 36);
    p.setPen(QPen(ink, 2));
    if (spot == 6) { // a folder
        p.setBrush(inactive ? QColor(225, 225, 225) : QColor(250, 210, 110));
        QPainterPath folder;
        folder.moveTo(icon.left(), icon.top() + 8);
        folder.lineTo(icon.left() + 12, icon.top() + 8);
        folder.lineTo(icon.left() + 16, icon.top() + 12);
        folder.lineTo(icon.right(), icon.top() + 12);
        folder.lineTo(icon.right(), icon.bottom() - 4);
        folder.lineTo(icon.left(), icon.bottom() - 4);
        folder.closeSubpath();
        p.drawPath(folder);
    } else if (spot == 7) { // a cross
        p.setPen(QPen(inactive ? ink : QColor(200, 60, 50), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(icon.topLeft() + QPointF(6, 6), icon.bottomRight() - QPointF(6, 6));
        p.drawLine(icon.topRight() + QPointF(-6, 6), icon.bottomLeft() + QPointF(6, -6));
    } else { // a question mark in a circle
        p.setBrush(QColor(90, 140, 220));
        p.drawEllipse(icon);
        p.setPen(Qt::white);
        p.setFont(UiFont(26, true));
        p.drawText(icon, Qt::AlignCenter, QStringLiteral("?"));
    }
    static const char* const labels[3] = {"開く", "キャンセル", "ヘルプ"};
    p.setPen(ink);
    p.setFont(UiFont(13, true));
    p.drawText(QRect(r.left(), r.bottom() - 30, r.width(), 20), Qt::AlignCenter,
               QString::fromUtf8(labels[spot - 6]));
}

QImage MakeSpotPicture(int spot, bool lit, bool inactive)
{
    const QSize size = spot < 6 ? QSize(140, 135) : QSize(90, 90);
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(238, 244, 252));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (spot < 6)
        DrawPatternTile(p, img.rect(), spot, lit);
    else
        DrawCommandButton(p, img.rect(), spot, lit, inactive);
    return img;
}

QImage MakeChooserBack()
{
    QImage img(600, 410, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(200, 220, 250));
    g.setColorAt(0.3, QColor(238, 244, 252));
    g.setColorAt(1, QColor(238, 244, 252));
    p.fillRect(img.rect(), g);

    p.setPen(kInk);
    p.setFont(UiFont(22, true));
    p.drawText(QRect(32, 14, 540, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("名刺の作り方を選んでください"));
    p.setFont(UiFont(12));
    p.drawText(QRect(34, 48, 540, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("作り方をクリックすると、用紙の選択に進みます。"));

    // Group captions above the tiles and the buttons.
    const struct {
        QRect r;
        const char* text;
    } groups[] = {
        {QRect(32, 84, 280, 24), "名刺データを使う"},
        {QRect(312, 84, 140, 24), "名刺データなし"},
        {QRect(479, 84, 90, 24), "ファイル"},
    };
    for (const auto& gr : groups) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 190));
        p.drawRoundedRect(QRectF(gr.r).adjusted(2, 2, -2, -2), 6, 6);
        p.setPen(Qt::white);
        p.setFont(UiFont(12, true));
        p.drawText(gr.r, Qt::AlignCenter, QString::fromUtf8(gr.text));
    }
    p.setPen(QPen(QColor(170, 190, 220), 1));
    p.drawLine(465, 113, 465, 383);
    return img;
}

QImage MakeSplash()
{
    QImage img(420, 260, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, img.width(), img.height());
    g.setColorAt(0, QColor(60, 100, 180));
    g.setColorAt(1, QColor(20, 40, 90));
    p.fillRect(img.rect(), g);

    // A fan of three cards.
    const QColor cardInk[3] = {QColor(240, 120, 110), QColor(110, 190, 110), QColor(90, 150, 230)};
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(300, 150);
        p.rotate(-18 + i * 14);
        QRectF card(-55, -33, 110, 66);
        p.setPen(QPen(QColor(180, 180, 190), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(cardInk[i]);
        p.drawEllipse(QRectF(-48, -26, 20, 20));
        p.setBrush(QColor(80, 80, 90));
        p.drawRect(QRectF(-20, -22, 60, 5));
        p.drawRect(QRectF(-20, -12, 40, 4));
        p.drawRect(QRectF(-48, 10, 80, 3));
        p.drawRect(QRectF(-48, 18, 64, 3));
        p.restore();
    }
    p.setPen(Qt::white);
    p.setFont(UiFont(34, true));
    p.drawText(QRect(24, 40, 300, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("カルセトニア３"));
    p.setFont(UiFont(14));
    p.drawText(QRect(26, 92, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("名刺・ラベル作成"));
    p.setFont(UiFont(12));
    p.drawText(QRect(26, 210, 300, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ver.3.07"));
    p.drawText(QRect(26, 228, 300, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TOVAN SYSTEMS"));
    return img;
}

QImage MakeIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(40, 60, 120), 2));
    p.setBrush(QColor(70, 110, 190));
    p.drawRoundedRect(QRectF(4, 10, 52, 40), 4, 4);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(10, 16, 50, 34), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 120, 110));
    p.drawEllipse(QRectF(14, 21, 12, 12));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(30, 22, 24, 4));
    p.drawRect(QRectF(30, 30, 18, 3));
    p.drawRect(QRectF(14, 40, 40, 3));
    return img;
}

} // namespace

QImage ShellPicture(int id)
{
    static QMutex mutex;
    static QHash<int, QImage> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(id);
    if (it != cache.constEnd())
        return *it;

    QImage img;
    bool lit = false;
    if (id == IDB_CHOOSER_BACK)
        img = MakeChooserBack();
    else if (id == IDB_CHOOSER_OPEN_OFF)
        img = MakeSpotPicture(6, false, true);
    else if (id == IDB_SPLASH)
        img = MakeSplash();
    else if (int spot = SpotOfPicture(id, lit); spot >= 0)
        img = MakeSpotPicture(spot, lit, false);
    if (!img.isNull())
        cache.insert(id, img);
    return img;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(MakeIcon(size)));
    return icon;
}
