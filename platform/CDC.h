// The device context: everything the drawing code draws goes through it, with the semantics of
// the Windows drawing interface (integer device coordinates, mapping modes, cosmetic and wide
// pens, hatch brushes with the background colour, raster operations, paths, regions, saved
// states) on top of Qt.
//
// Targets:
//   - a memory DC (CreateCompatibleDC) drawing into the CBitmap selected into it, or a DC
//     attached to a QImage of the caller (AttachImage);
//   - the screen: a DC on a window's back buffer (AttachScreen), which repaints the widget;
//   - a printer: a DC on a QPrinter (AttachPrinter; CUPS or a PDF file). A printer does no
//     raster operations: the blits other than the copies answer FALSE there; of the ROP2 modes
//     copy and mask draw the colour, NOT-copy its inverse, black and white themselves, and
//     those that read the page (XOR and the like) draw nothing. Compositions that need them
//     render into a memory DC (bands) and copy that to the printer.
//
// The state lives behind the handle (HDC); CDC objects attached to the same handle share it.
// Logical coordinates are ints; points go to device pixels by the mapping, rounded half away
// from zero. Rectangles, ellipses and the other boxed shapes exclude their right and bottom
// edges. Nothing crashes on null or degenerate shapes, huge coordinates, zero extents or empty
// regions: they draw nothing.
#pragma once

#include "CBitmap.h"
#include "CBrush.h"
#include "CFont.h"
#include "CGdiObject.h"
#include "CPen.h"
#include "CRgn.h"
#include "WinGdi.h"

#include <QRect>
#include <string>

class CPrintedPictures;
class CScreenBuffer;
class QImage;
class QPainter;
class QPrinter;
class QFont;
class QRegion;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // ---- Making and attaching ------------------------------------------------------------
    // A memory DC like dc (the screen when null): 1 x 1 monochrome until a bitmap is selected.
    BOOL CreateCompatibleDC(CDC* dc);
    // A DC drawing into the caller's image (converted to RGB32 first if it is another format).
    // dpi is what GetDeviceCaps reports.
    BOOL AttachImage(QImage* image, int dpi = 96);
    // A DC on a window's back buffer; drawing repaints the changed part of the widget.
    BOOL AttachScreen(CScreenBuffer* buffer);
    // A printer DC. StartDoc begins the document (drawing before it begins one too); each
    // StartPage after the first starts a new sheet. Device (0, 0) is the printable area's
    // top-left, at the printer's resolution.
    BOOL AttachPrinter(QPrinter* printer);
    // Shares the state of another DC (not owned). FALSE for a null handle.
    BOOL Attach(HDC hdc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // Ends drawing and releases the state (a no-op for an attached handle).
    BOOL DeleteDC();

    // Set by the printing code (and by those who render for a printer into memory).
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }

    // Which content a drawing of a printed label puts down. The bars and QR codes of a label
    // rendered through band bitmaps are drawn afterwards at the printer's own resolution: the
    // bands leave them out, and a second pass over the printer draws only them.
    enum CodePass { kAllContent = 0, kWithoutCodes = 1, kCodesOnly = 2 };
    int m_nCodePass = kAllContent;
    bool DrawsCodes() const { return m_nCodePass != kWithoutCodes; }
    bool DrawsNonCodes() const { return m_nCodePass != kCodesOnly; }

    // ---- Printer documents ------------------------------------------------------------------
    int StartDoc(const char* docName);
    int StartDoc(const DOCINFO* info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    // ---- Mapping ------------------------------------------------------------------------------
    int SetMapMode(int mode);
    int GetMapMode() const;
    POINT SetWindowOrg(int x, int y);
    POINT SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    POINT OffsetWindowOrg(int dx, int dy);
    POINT GetWindowOrg() const;
    SIZE SetWindowExt(int cx, int cy);
    SIZE SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    SIZE ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    SIZE GetWindowExt() const;
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    POINT OffsetViewportOrg(int dx, int dy);
    POINT GetViewportOrg() const;
    SIZE SetViewportExt(int cx, int cy);
    SIZE SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    SIZE ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    SIZE GetViewportExt() const;

    // Points: origins and extents (with their signs). Sizes: absolute ratio of the extents.
    // Rectangles: both corners as points.
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDP(SIZE* size) const;
    // The rectangle in device units with left <= right and top <= bottom, whatever the axes'
    // directions (for regions, which are built in device units).
    RECT LPtoDPNormalized(const RECT& rect) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;

    // World transform (GM_ADVANCED), applied before the mapping.
    int SetGraphicsMode(int mode);
    int GetGraphicsMode() const;
    BOOL SetWorldTransform(const XFORM* xform);
    BOOL ModifyWorldTransform(const XFORM* xform, DWORD mode);
    BOOL GetWorldTransform(XFORM* xform) const;

    // ---- Objects -------------------------------------------------------------------------------
    // Each returns the object selected before (a temporary object of the DC when the one that
    // made it is gone), or null when the new one is empty or unusable.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap); // memory DCs only
    // Selects a copy of the region as the clip region; returns its complexity or RGN_ERROR.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // ---- Attributes ----------------------------------------------------------------------------
    int SetBkMode(int mode);
    int GetBkMode() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetTextCharacterExtra(int extra);
    int GetTextCharacterExtra() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetArcDirection(int direction);
    int GetArcDirection() const;
    POINT SetBrushOrg(int x, int y);
    POINT GetBrushOrg() const;

    // ---- Lines and shapes (logical coordinates) ------------------------------------------------
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    POINT GetCurrentPosition() const;
    // Draws from the current position up to, not including, the point.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
    // count = 3n + 1 points: start, then (control, control, end) per segment.
    BOOL PolyBezier(const POINT* points, int count);
    BOOL PolyBezierTo(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const int* counts, int polygons);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect);
    // The arc of the ellipse in the box, counter-clockwise from the ray towards (x3, y3) to the
    // ray towards (x4, y4); the same ray gives the whole ellipse.
    BOOL Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    BOOL ArcTo(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    BOOL Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    BOOL Chord(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    // FillSolidRect for each rectangle (a code's cells). A printer gets them filled together as
    // one shape, solid where they touch (filled one by one, a renderer that smooths edges shows
    // a faint line where two meet); with printed pictures (SetPrintedPictures) the PDF holds it
    // in few bytes.
    void FillSolidRects(const std::vector<RECT>& rects, COLORREF color);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    COLORREF SetPixel(int x, int y, COLORREF color);
    BOOL SetPixelV(int x, int y, COLORREF color);
    // CLR_INVALID outside the surface or the clip region, and on printers.
    COLORREF GetPixel(int x, int y) const;
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* region);
    BOOL PaintRgn(CRgn* region);

    // ---- Paths ---------------------------------------------------------------------------------
    // Between BeginPath and EndPath, lines, shapes and text outlines are recorded instead of
    // drawn (in device coordinates, as the mapping stood).
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL FillPath();
    BOOL StrokePath();
    BOOL StrokeAndFillPath();
    BOOL FlattenPath();
    // Combines the closed path with the clip region (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF,
    // RGN_COPY) under the polygon fill mode; the path is used up.
    BOOL SelectClipPath(int mode);

    // ---- Clipping (regions are in device pixels) -----------------------------------------------
    // null removes the clip region.
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int ExtSelectClipRgn(CRgn* region, int mode) { return SelectClipRgn(region, mode); }
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* rect);
    int OffsetClipRgn(int dx, int dy);
    // Makes the clip region, intersected with the meta region, the new meta region and removes
    // the clip region. Drawing stays inside the meta region whatever clip region is selected
    // later (a null clip region included), until RestoreDC goes back past this call: a paint
    // limits the drawing code it calls to the area being repainted this way.
    int SetMetaRgn();
    // The clip box in logical units (the whole surface without a clip or meta region); the
    // result is the region's complexity.
    int GetClipBox(RECT* rect) const;
    // 1 and a copy of the clip region, 0 when there is none, -1 on error.
    int GetClipRgn(CRgn* region) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(const RECT* rect) const;

    // ---- State ---------------------------------------------------------------------------------
    // Saves mapping, objects, attributes, clip region and current position; returns the level.
    int SaveDC();
    // A positive level restores that level; a negative one counts back from the last save.
    BOOL RestoreDC(int savedDC);

    // ---- Bitmaps -------------------------------------------------------------------------------
    BOOL BitBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // A DIB (header and colour table in info, rows in bits) stretched onto the destination.
    // ySrc counts from the bottom row of a bottom-up DIB. Negative sizes mirror. Returns the
    // number of scan lines, 0 on failure.
    int StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                      int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                      UINT usage, DWORD rop);
    // Copies lines [startScan, startScan + lines) of the DIB, whose rows the bits hold, 1:1.
    int SetDIBitsToDevice(int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                          UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                          UINT usage);
    // The rows of a bitmap (not selected elsewhere) as a DIB. With bits null only fills the
    // header (size and image size) and table. Returns the lines copied, 0 on failure.
    int GetDIBits(CBitmap* bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* info,
                  UINT usage);

    // ---- Text (CP932 bytes) --------------------------------------------------------------------
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const std::string& text);
    BOOL TextOutW(int x, int y, const QString& text);
    // dx: advance per byte (a two-byte character advances by both entries), may be null.
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count,
                    const int* dx);
    BOOL ExtTextOutW(int x, int y, UINT options, const RECT* rect, const QString& text,
                     const int* dx);
    // Logical width of the string and height of the font.
    SIZE GetTextExtent(const char* text, int count) const;
    SIZE GetTextExtent(const std::string& text) const;
    SIZE GetTextExtentW(const QString& text) const;
    SIZE GetOutputTextExtent(const std::string& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
    // The selected font's face (CP932), at most count bytes with the NUL; returns the length.
    int GetTextFace(int count, char* faceName) const;
    // Single-line and word-wrapped text in a rectangle; returns the text height.
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const std::string& text, RECT* rect, UINT format);

    // ---- Device ----------------------------------------------------------------------------------
    int GetDeviceCaps(int index) const;

    // ---- Qt side ---------------------------------------------------------------------------------
    // The image drawn into (memory and screen DCs), null for printers.
    QImage* GetImage() const;
    // The Qt font the selected font stands for, at the device pixel size.
    QFont GetQFont() const;
    // Stretches the image over the logical rectangle under the clip region (StretchDIBits with
    // SRCCOPY, without the DIB). A printer is sent the image itself, so that an image drawn
    // again (same cacheKey) is one picture of the document.
    BOOL DrawImage(int x, int y, int width, int height, const QImage& image);
    // DrawImage for a picture whose colours must stay as they are (a label printed through
    // bands, with thin coloured lines and small coloured text): a printer with printed
    // pictures (SetPrintedPictures) gets a stand-in for the picture's own encoding, any other
    // printer the picture compressed without loss. Memory and screen DCs: DrawImage.
    BOOL DrawPrintedPicture(int x, int y, int width, int height, const QImage& image);
    // Where a printer DC's DrawPrintedPicture pictures go (not owned; null: none).
    void SetPrintedPictures(CPrintedPictures* pictures);
    // Screen DCs ask the widget to repaint after every drawing call; kept for callers that
    // flush explicitly (nothing is pending).
    void Flush();

    // Logical point to device, unrounded (mapping and world transform).
    void LPtoDPF(double x, double y, double* dx, double* dy) const;
    void DPtoLPF(double x, double y, double* lx, double* ly) const;

private:
    // The closed path as a region (device pixels) under the fill mode; the path is used up.
    bool PathToRegion(QRegion* region);
    BOOL DrawPicture(int x, int y, int width, int height, const QImage& image, bool keepColours);

    HDC m_hDC = nullptr;
    bool m_bOwns = false;
    friend class CRgn;
};

// The DC of the screen's properties (96 dpi, 32 bits), for measuring without a window. Each
// thread has one of its own: a measure selects fonts into it and changes its mapping, which the
// print workers measuring at the same time must not do to one another.
CDC* GetScreenDC();
