// The picture preview of the image adjustment pages: the picture fitted into the control less
// 10 pixels on every side (never enlarged, centred), drawn plainly or with a picture style.
// A left press inside the picture reports the pixel's colour.
#pragma once

#include "graphics/PictureStyle.h"

#include <QWidget>
#include <functional>

class CDIB;

class CDibPreview : public QWidget {
    Q_OBJECT
public:
    explicit CDibPreview(QWidget* parent = nullptr);

    // The picture (not owned; null: white area) and the style to draw it with (null: plain).
    void SetPicture(std::function<CDIB*()> picture) { m_picture = std::move(picture); }
    void SetStyle(std::function<PictureStyle()> style) { m_style = std::move(style); }
    // After the picture: extra drawing (the page's overlay).
    void SetOverlay(std::function<void(class QPainter&, const QRect&)> overlay)
    {
        m_overlay = std::move(overlay);
    }
    // The area behind the picture: white, or a black diagonal cross-hatch on white (so that
    // what shows through a picture can be told from its white).
    void SetHatched(bool hatched) { m_bHatched = hatched; }
    // The fitted picture rectangle for a picture of w x h in an area.
    static QRect FitPicture(const QRect& area, int w, int h);
    QRect PictureRect() const;
    // The picture's colour at a widget point; false outside the picture.
    bool ColorAt(const QPoint& pt, COLORREF& color) const;

signals:
    void colorPicked(COLORREF color);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<CDIB*()> m_picture;
    std::function<PictureStyle()> m_style;
    std::function<void(QPainter&, const QRect&)> m_overlay;
    bool m_bHatched = false;
};
