/*
 * Composes the button in an off-screen image: first the face with a painter, then the picture
 * through a CDC attached to the same image, and finally the image goes to the screen. A bitmap
 * takes precedence over a metafile.
 */
#include "CPreviewButton.h"

#include "CBitmapButtonEx.h"

#include "graphics/CDIB.h"
#include "graphics/CWMF.h"
#include "platform/CDC.h"

#include <QPainter>

CPreviewButton::CPreviewButton(QWidget* parent) : QAbstractButton(parent)
{ }

// Calls Free on the pictures still set, so they must outlive the button or be unset first.
CPreviewButton::~CPreviewButton()
{
    FreeImage(-1);
}

void CPreviewButton::FreeImage(int which)
{
    if ((which == -1 || which == 0) && m_pDib) {
        m_pDib->Free();
        m_pDib = nullptr;
    }
    if ((which == -1 || which == 1) && m_pWmf) {
        m_pWmf->Free();
        m_pWmf = nullptr;
    }
    update();
}

// A 200 x 100 picture in a 76 x 76 target would be 152 wide at full height, so the width decides:
// 76 x 38, centred 19 pixels down. The 64-bit products avoid overflow; an empty size gives an
// empty rectangle.
QRect CPreviewButton::PictureRect(const QRect& target, int iw, int ih)
{
    const int w = target.width(), h = target.height();
    if (iw <= 0 || ih <= 0)
        return QRect();
    const int fw = int(qint64(h) * iw / ih);
    const int fh = int(qint64(w) * ih / iw);
    const QSize size = w < fw ? QSize(w, fh) : QSize(fw, h);
    return QRect(target.left() + (w - size.width()) / 2, target.top() + (h - size.height()) / 2,
                 size.width(), size.height());
}

void CPreviewButton::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    QRect face;
    const bool pressed = isDown();
    const bool picture = isEnabled() && (m_pDib || (m_pWmf && !m_pWmf->IsEmpty()));
    {
        // The inner block ends this painter before the CDC is attached to the image.
        QPainter p(&image);
        face = CBitmapButtonEx::DrawFace(p, rect(), pressed, hasFocus(), palette());
        if (!picture) {
            QFont font = this->font();
            font.setPixelSize(std::max(1, height() / 6));
            p.setFont(font);
            p.setPen(Qt::black);
            p.setClipRect(face);
            p.drawText(face.translated(pressed ? 1 : 0, pressed ? 1 : 0), Qt::AlignCenter,
                       QStringLiteral("イメージ"));
        }
    }
    if (picture) {
        const QRect target = face.adjusted(2, 2, -2, -2);
        const int iw = m_pDib ? m_pDib->GetWidth() : m_pWmf->GetWidth();
        const int ih = m_pDib ? m_pDib->GetHeight() : m_pWmf->GetHeight();
        const QRect r = PictureRect(target, iw, ih);
        const RECT rc{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        CDC dc;
        dc.AttachImage(&image);
        const int old = dc.SetStretchBltMode(COLORONCOLOR);
        if (m_pDib)
            m_pDib->Draw(&dc, rc);
        else
            m_pWmf->Play(dc, rc);
        dc.SetStretchBltMode(old);
    }
    QPainter(this).drawImage(0, 0, image);
}
