// The raised push button of the side panels and figure pages: an optional bitmap (normal,
// pressed, disabled), an optional arrow and a caption that shrinks to fit.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPolygon>
#include <QRect>

class QPainter;

class CBitmapButtonEx : public QAbstractButton {
    Q_OBJECT
public:
    explicit CBitmapButtonEx(QWidget* parent = nullptr);

    // Caption (a null text keeps the caption) and arrow kind (0 none, 1 left, other right);
    // drops the bitmaps from drawing.
    void SetText(const QString& text, int arrow);
    // The three bitmaps; the colour 0xC0C0C0 becomes the face colour. 0 when the normal or
    // pressed one is missing (the flag stays clear).
    int LoadBitmaps(const QImage& normal, const QImage& pressed, const QImage& disabled);
    int HasBitmaps() const { return m_hasBitmaps; }
    int ArrowKind() const { return m_arrow; }
    QString Caption() const { return m_caption; }

    // The raised button face in r (exclusive right and bottom); answers the face rectangle.
    static QRect DrawFace(QPainter& p, QRect r, bool pressed, bool focused, const QPalette& pal);
    // The seven points of the arrow in the rectangle.
    static QPolygon ArrowPolygon(const QRect& r, int kind, bool pressed);
    // Where a bw x bh bitmap is drawn in the face rectangle.
    static QRect BitmapTarget(const QRect& face, int bw, int bh);
    // Pixel height of the caption font for a face of w x h and a caption measuring cw at h-3.
    static int CaptionHeight(int w, int h, int cw);

    QSize sizeHint() const override { return QSize(72, 20); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_arrow = 0;
    QImage m_bitmaps[3];
    QString m_caption;
    int m_hasBitmaps = 0;
};
