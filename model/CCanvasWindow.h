// What an edit site needs of the window that shows the canvas: the view's mapping between design
// and device coordinates, client device contexts, invalidation and mouse capture. The canvas
// view implements it; a site without a window (null) draws and invalidates nothing.
#pragma once

#include "platform/WinTypes.h"

#include <memory>

class CDC;
class QRegion;

class CCanvasWindow {
public:
    virtual ~CCanvasWindow() = default;

    // Conversions of integer points through the view's own mapping (what a client device
    // context prepared by the view converts).
    virtual void LPtoDP(POINT* pts, int count) = 0;
    virtual void DPtoLP(POINT* pts, int count) = 0;

    // A device context on the client area: prepared (the view's mapping, design units) or plain
    // (device pixels). Drawing on it reaches the window at once (XOR feedback drawn twice leaves
    // the window as it was).
    virtual std::unique_ptr<CDC> GetClientDC(bool prepared) = 0;

    // Invalidation in device pixels; a null rectangle is the whole client area.
    virtual void InvalidateRect(const RECT* rect, bool erase) = 0;
    virtual void InvalidateRegion(const QRegion& region, bool erase) = 0;

    // Mouse capture for the window; answers the window that held it before (may be null).
    virtual CCanvasWindow* SetCapture() = 0;
    virtual void ReleaseCapture() = 0;

    // The zoom of the view in percent (100 for a window that does not zoom).
    virtual double GetZoomPercent() const { return 100.0; }
};
