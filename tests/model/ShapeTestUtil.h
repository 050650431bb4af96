// Helpers of the shape-part tests: a canvas window on an image (design unit = device pixel
// unless scaled), a site on it, drawing a part into a small image, and style records.
#pragma once

#include "PartsTestUtil.h"

#include "model/CCanvasWindow.h"
#include "model/CTxEditSite.h"
#include "model/CTxPageDocument.h"
#include "model/ModelClasses.h"
#include "model/PartAttributes.h"

#include "graphics/DrawStyles.h"
#include "platform/CDC.h"

#include <QImage>
#include <QRegion>

namespace shapetest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

inline COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

inline int CountNot(const QImage& image, COLORREF c)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += At(image, x, y) != c;
    return n;
}

// A window drawing into an image with the identity mapping.
class ImageWindow : public CCanvasWindow {
public:
    QImage image;
    QRegion invalid;

    explicit ImageWindow(int w = 120, int h = 120) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
    }
    void LPtoDP(POINT*, int) override { }
    void DPtoLP(POINT*, int) override { }
    std::unique_ptr<CDC> GetClientDC(bool) override
    {
        auto dc = std::make_unique<CDC>();
        dc->AttachImage(&image);
        return dc;
    }
    void InvalidateRect(const RECT* r, bool) override
    {
        if (r)
            invalid += QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
    }
    void InvalidateRegion(const QRegion& region, bool) override { invalid += region; }
    CCanvasWindow* SetCapture() override { return nullptr; }
    void ReleaseCapture() override { }
};

// A site that answers a fixed shape-handle mode.
class ModeSite : public CTxEditSite {
public:
    explicit ModeSite(CCanvasWindow* view = nullptr, int shapeHandles = 1)
        : CTxEditSite(view), m_shape(shapeHandles)
    { }
    int UseShapeHandles(CTxParts*) override { return m_shape; }

private:
    int m_shape;
};

// Draws a part into a white image of the size; scale device pixels per design unit.
inline QImage Render(CTxParts& part, int w, int h, int scale = 1, CTxEditSite* site = nullptr,
                     bool printing = false)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    dc.m_bPrinting = printing;
    if (scale != 1) {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        dc.SetViewportExt(scale, scale);
    }
    part.Draw(&dc, site);
    dc.DeleteDC();
    return image;
}

inline LineStyle Line(double width, COLORREF color, int kind = 1)
{
    LineStyle s;
    s.kind = kind;
    s.width = width;
    s.color = color;
    return s;
}

inline PaintStyle Solid(COLORREF color)
{
    PaintStyle p;
    p.fillKind = 1;
    p.color = color;
    return p;
}

// A paint style with a gradient block whose trailing words are all set (lost in the old form).
inline PaintStyle GradientWithWords()
{
    PaintStyle p;
    p.fillKind = 3;
    p.gradKind = 1;
    p.shiftX = 30;
    p.shiftY = 40;
    p.gradFlags = 0x101;
    p.gradScale = 7;
    p.gradDetail = 9;
    p.reserved1 = 3;
    p.reserved2 = 4;
    return p;
}

// The stored bytes of a part as a document up to version 0x400 holds them: the paint style's
// 10 gradient words removed. paintOffset counts from the start of the object's own data.
inline QByteArray ToOldPaintForm(const QByteArray& current, const char* className, int paintOffset)
{
    const int header = 6 + int(std::strlen(className));
    QByteArray old = current;
    old.remove(header + paintOffset + 116, 10);
    return old;
}

// A round trip through the archive with a document of the given version.
template <class T>
std::unique_ptr<T> RoundTrip(const QByteArray& bytes, int version = CArchive::kCurrentFileVersion)
{
    RegisterModelClasses();
    partstest::TestDocumentT<CTxPageDocument> doc;
    doc.version = version;
    std::unique_ptr<CObject> obj = partstest::LoadObject(bytes, &doc);
    T* typed = dynamic_cast<T*>(obj.get());
    if (typed)
        obj.release();
    return std::unique_ptr<T>(typed);
}

} // namespace shapetest
