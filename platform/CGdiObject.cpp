#include "CGdiObject.h"

#include "CBitmap.h"
#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"
#include "Cp932.h"

#include <array>
#include <cstring>
#include <mutex>

CGdiObject::~CGdiObject()
{
    if (m_data && m_data->owner == this)
        m_data->owner = nullptr;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_data)
        return FALSE;
    if (m_data->owner == this)
        m_data->owner = nullptr;
    m_data.reset();
    return TRUE;
}

void CGdiObject::Adopt(std::shared_ptr<GdiObjectData> data)
{
    DeleteObject();
    m_data = std::move(data);
    if (m_data && !m_data->stock)
        m_data->owner = this;
}

void CGdiObject::Share(std::shared_ptr<GdiObjectData> data)
{
    DeleteObject();
    m_data = std::move(data);
}

namespace {

struct StockObjects {
    std::array<std::unique_ptr<CGdiObject>, 18> objects;

    StockObjects()
    {
        auto brush = [&](int index, COLORREF color, UINT style = BS_SOLID) {
            auto b = std::make_unique<CBrush>();
            LOGBRUSH lb;
            lb.lbStyle = style;
            lb.lbColor = color;
            b->CreateBrushIndirect(&lb);
            objects[index] = std::move(b);
        };
        auto pen = [&](int index, int style, COLORREF color) {
            auto p = std::make_unique<CPen>();
            p->CreatePen(style, 0, color);
            objects[index] = std::move(p);
        };
        auto font = [&](int index, LONG height, const char* faceUtf8, BYTE pitch) {
            auto f = std::make_unique<CFont>();
            LOGFONT lf;
            lf.lfHeight = height;
            lf.lfCharSet = SHIFTJIS_CHARSET;
            lf.lfPitchAndFamily = pitch;
            const std::string face = cp932::FromUtf8(faceUtf8);
            std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            f->CreateFontIndirect(&lf);
            objects[index] = std::move(f);
        };
        brush(WHITE_BRUSH, RGB(255, 255, 255));
        brush(LTGRAY_BRUSH, RGB(192, 192, 192));
        brush(GRAY_BRUSH, RGB(128, 128, 128));
        brush(DKGRAY_BRUSH, RGB(64, 64, 64));
        brush(BLACK_BRUSH, RGB(0, 0, 0));
        brush(NULL_BRUSH, 0, BS_NULL);
        pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
        pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
        pen(NULL_PEN, PS_NULL, 0);
        font(OEM_FIXED_FONT, 16, "ＭＳ ゴシック", FIXED_PITCH | FF_MODERN);
        font(ANSI_FIXED_FONT, 16, "ＭＳ ゴシック", FIXED_PITCH | FF_MODERN);
        font(ANSI_VAR_FONT, 16, "ＭＳ Ｐゴシック", VARIABLE_PITCH | FF_SWISS);
        font(SYSTEM_FONT, 16, "ＭＳ Ｐゴシック", VARIABLE_PITCH | FF_SWISS);
        font(DEVICE_DEFAULT_FONT, 16, "ＭＳ Ｐゴシック", VARIABLE_PITCH | FF_SWISS);
        font(SYSTEM_FIXED_FONT, 16, "ＭＳ ゴシック", FIXED_PITCH | FF_MODERN);
        font(DEFAULT_GUI_FONT, -12, "ＭＳ Ｐゴシック", VARIABLE_PITCH | FF_SWISS);
        for (auto& object : objects)
            if (object && object->Data())
                const_cast<GdiObjectData*>(object->Data().get())->stock = true;
    }
};

} // namespace

CGdiObject* CGdiObject::GetStockObject(int index)
{
    static StockObjects stock;
    if (index < 0 || index >= int(stock.objects.size()))
        return nullptr;
    return stock.objects[index].get();
}

BOOL CGdiObject::CreateStockObject(int index)
{
    CGdiObject* stock = GetStockObject(index);
    if (!stock || !stock->m_data)
        return FALSE;
    DeleteObject();
    m_data = stock->m_data;
    return TRUE;
}
