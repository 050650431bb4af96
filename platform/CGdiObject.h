// Base of the drawing objects (pens, brushes, fonts, regions, bitmaps). An object holds its data
// through a shared handle: a device context that has the object selected keeps the data alive,
// so deleting an object while it is selected never leaves the context with a dangling pointer.
#pragma once

#include "WinGdi.h"

#include <QImage>
#include <QRegion>
#include <memory>
#include <vector>

class CGdiObject;

// The data behind a handle. `owner` is the object that made it, null once that object is gone.
struct GdiObjectData {
    explicit GdiObjectData(int kind) : kind(kind) { }
    virtual ~GdiObjectData() = default;
    int kind; // OBJ_PEN, OBJ_BRUSH, ...
    CGdiObject* owner = nullptr;
    bool stock = false; // a stock object: never deleted
};

struct PenData : GdiObjectData {
    PenData() : GdiObjectData(OBJ_PEN) { }
    LOGPEN log;                   // lopnStyle holds the style bits as given (type, cap, join)
    std::vector<DWORD> userStyle; // PS_USERSTYLE dash lengths
};

struct BrushData : GdiObjectData {
    BrushData() : GdiObjectData(OBJ_BRUSH) { }
    LOGBRUSH log;             // lbHatch is kept for hatched brushes only
    QImage pattern;           // BS_PATTERN / BS_DIBPATTERN: the tile (RGB32)
    bool monoPattern = false; // from a 1-bit bitmap: black takes the text colour, white the
                              // background colour
};

struct FontData : GdiObjectData {
    FontData() : GdiObjectData(OBJ_FONT) { }
    LOGFONT log;
};

struct RgnData : GdiObjectData {
    RgnData() : GdiObjectData(OBJ_REGION) { }
    QRegion region; // device pixels
};

struct BitmapData : GdiObjectData {
    BitmapData() : GdiObjectData(OBJ_BITMAP) { }
    QImage image;       // Format_RGB32 for every depth
    int bitsPixel = 32; // the depth it reports (1 or the device's)
};

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Null when nothing has been created.
    HGDIOBJ GetSafeHandle() const { return m_data.get(); }
    operator HGDIOBJ() const { return m_data.get(); }
    // Releases the data (a DC that has it selected keeps using it). TRUE when there was some.
    BOOL DeleteObject();
    // Makes this object refer to a stock object (WHITE_BRUSH ... DEFAULT_GUI_FONT).
    BOOL CreateStockObject(int index);
    // OBJ_PEN ... OBJ_BITMAP, 0 when empty.
    int GetObjectType() const { return m_data ? m_data->kind : 0; }

    // Refers to data made elsewhere, without becoming its maker.
    void Share(std::shared_ptr<GdiObjectData> data);
    // The shared data, for the device context and the record players.
    const std::shared_ptr<GdiObjectData>& Data() const { return m_data; }
    // The stock object of an index (owned by the program, never deleted); null for bad indices.
    static CGdiObject* GetStockObject(int index);

protected:
    void Adopt(std::shared_ptr<GdiObjectData> data);
    std::shared_ptr<GdiObjectData> m_data;

    friend class CDC;
};
