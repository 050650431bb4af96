// The device context of one XOR feedback outline: a client context of the site's view, prepared
// with the view's mapping, mixing with XOR-pen and (for the plain forms) a dotted black hairline
// and no brush. Drawing the same outline twice leaves the window as it was. Without a view the
// object is not valid and draws nothing. The context's state is put back when it goes.
#pragma once

#include "graphics/Geometry.h"
#include "platform/CPen.h"

#include <memory>

class CDC;
class CTxEditSite;

class CTxFeedbackDC {
public:
    explicit CTxFeedbackDC(CTxEditSite* site);
    ~CTxFeedbackDC();
    CTxFeedbackDC(const CTxFeedbackDC&) = delete;
    CTxFeedbackDC& operator=(const CTxFeedbackDC&) = delete;

    bool IsValid() const { return bool(m_dc); }
    CDC* Get() const { return m_dc.get(); }

    // An open polyline through the points, coordinates truncated: move to the first, a line to
    // each next.
    void Polyline(const DPoint* pts, int count);
    // The outline of four corners: lines from c0 to c1, c2, c3 and back to c0.
    void BoxOutline(const DPoint* corners);

private:
    CPen m_pen;
    std::unique_ptr<CDC> m_dc;
    int m_saved = 0;
};

// The same lines on any device context (the creation outlines draw on the site's context).
void DrawOpenPolyline(CDC* dc, const DPoint* pts, int count);
void DrawBoxOutline(CDC* dc, const DPoint* corners);
