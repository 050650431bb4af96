/*
 * Encodes text into a QR symbol with libqrencode and paints it on a device context. SetData and
 * SetProperty only store values; Encode does the work when modules, width, status or a drawing is
 * asked for, and keeps the result until an input that affects it changes. DrawModules is given its
 * modules and width, turns them, and fills the dark cells in device pixels.
 */
#include "CQRmakerPro.h"

#include "platform/CDC.h"

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

CQRmakerPro* g_appControl = nullptr;

// Where module (x, y) of a symbol n cells wide lands after quarter turns counter-clockwise.
void TurnCell(int turns, int n, int x, int y, int& tx, int& ty)
{
    // With n = 21 and one turn, the top right module (20, 0) lands at (0, 0), the top left.
    switch (turns) {
    case 1:
        tx = y;
        ty = n - 1 - x;
        break;
    case 2:
        tx = n - 1 - x;
        ty = n - 1 - y;
        break;
    case 3:
        tx = n - 1 - y;
        ty = x;
        break;
    default:
        tx = x;
        ty = y;
        break;
    }
}

} // namespace

CQRmakerPro::~CQRmakerPro()
{
    if (g_appControl == this)
        g_appControl = nullptr;
}

CQRmakerPro* CQRmakerPro::GetAppControl()
{
    return g_appControl;
}

void CQRmakerPro::SetAppControl(CQRmakerPro* control)
{
    g_appControl = control;
}

void CQRmakerPro::SetProperty(int id, int value)
{
    switch (id) {
    case kPropModel: m_model = value; break;
    case kPropCellDots: m_cellDots = value; break;
    case kPropResolution: m_resolution = value; break;
    case kPropLevel: m_level = value; break;
    case kPropOption: m_option = value; break;
    case kPropRotation: m_rotation = value; break;
    case kPropVersion: m_version = value; break;
    default: break;
    }
}

int CQRmakerPro::GetProperty(int id) const
{
    switch (id) {
    case kPropModel: return m_model;
    // Modules per side for the version asked for: version 7 gives 45. GetSymbolWidth gives the
    // width of the symbol really made, which may be larger.
    case kPropSizeFactor: return 4 * m_version + 17;
    case kPropSizeAddend: return 0;
    case kPropCellDots: return m_cellDots;
    case kPropResolution: return m_resolution;
    // The status of the last Encode; reading it does not start one.
    case kPropStatus: return m_status;
    case kPropLevel: return m_level;
    case kPropOption: return m_option;
    case kPropRotation: return m_rotation;
    case kPropVersion: return m_version;
    default: return 0;
    }
}

void CQRmakerPro::SetData(const std::string& cp932)
{
    m_data = cp932;
}

void CQRmakerPro::Encode()
{
    // Failures are kept too, with their status. Rotation, cell dots and resolution are left out
    // because they do not change the modules.
    if (m_encoded && m_encData == m_data && m_encModel == m_model && m_encLevel == m_level &&
        m_encVersion == m_version)
        return;
    m_encoded = true;
    m_encData = m_data;
    m_encModel = m_model;
    m_encLevel = m_level;
    m_encVersion = m_version;
    // Emptied before the checks, so after a failure the width is 0 and DrawModules draws nothing.
    m_modules.clear();
    m_width = 0;

    // The encoder reads a C string: the text ends at its first NUL.
    const std::string text(m_data.c_str());
    if (m_model != 2 || m_level < 0 || m_level > 3 || m_version < 1 || m_version > 40 ||
        text.empty()) {
        m_status = kStatusError;
        return;
    }
    // Asked for a version too small, the encoder makes the smallest one that holds the data.
    errno = 0;
    QRcode* code =
        QRcode_encodeString(text.c_str(), m_version, QRecLevel(m_level), QR_MODE_KANJI, 1);
    if (!code) {
        // errno was cleared before the call, so ERANGE here means the data exceeds what any symbol
        // can hold.
        m_status = errno == ERANGE ? kStatusTooLong : kStatusError;
        return;
    }
    m_width = code->width;
    m_modules.resize(std::size_t(m_width) * std::size_t(m_width));
    // libqrencode keeps other flags in the higher bits; the lowest one tells dark from light.
    for (std::size_t i = 0; i < m_modules.size(); ++i)
        m_modules[i] = code->data[i] & 1;
    // A symbol that grew is still kept and can be drawn: asked for version 3 but needing 5, it is
    // 37 modules wide with kStatusTooLong.
    m_status = code->version == m_version ? kStatusFits : kStatusTooLong;
    QRcode_free(code);
}

const std::vector<std::uint8_t>& CQRmakerPro::GetModules()
{
    Encode();
    return m_modules;
}

int CQRmakerPro::GetSymbolWidth()
{
    Encode();
    return m_width;
}

int CQRmakerPro::MakeMetafile(CDC* dc, const std::string& path, int reserved)
{
    (void)dc;
    (void)path;
    (void)reserved;
    // Only encodes and reports the status; no metafile is written.
    Encode();
    return m_status;
}

int CQRmakerPro::Draw(CDC* dc, int reserved1, int reserved2)
{
    (void)reserved1;
    (void)reserved2;
    Encode();
    return DrawModules(dc, m_modules, m_width, m_rotation);
}

int CQRmakerPro::DrawModules(CDC* dc, const std::vector<std::uint8_t>& modules, int width,
                             int rotation)
{
    if (!dc || width <= 0 || modules.size() != std::size_t(width) * std::size_t(width))
        return 0;
    // Read before the mapping is reset below, since these values place the symbol.
    const POINT origin = dc->GetViewportOrg();
    const SIZE extent = dc->GetViewportExt();
    if (extent.cx <= 0 || extent.cy <= 0)
        return 0;

    // The cell edges in device pixels: every cell covers whole pixels, with no gaps, and the
    // symbol (of whatever version holds the data) covers the extent.
    const int n = width;
    std::vector<int> xs(n + 1), ys(n + 1);
    for (int i = 0; i <= n; ++i) {
        // Neighbouring cells share an edge. With an extent of 100 and 21 cells the edges fall at
        // 0, 5, 10, 14, so widths differ by a pixel but leave no gap.
        xs[i] = origin.x + int(std::lround(double(i) * extent.cx / n));
        ys[i] = origin.y + int(std::lround(double(i) * extent.cy / n));
    }
    // Brings any rotation into 0 to 3, negative ones included: -1 becomes 3 and 5 becomes 1.
    const int turns = ((rotation % 4) + 4) % 4;
    std::vector<std::uint8_t> turned(modules.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int tx = 0, ty = 0;
            TurnCell(turns, n, x, y, tx, ty);
            turned[std::size_t(ty) * n + tx] = modules[std::size_t(y) * n + x];
        }

    const int saved = dc->SaveDC();
    // The edges already include the viewport origin, so logical units must equal device pixels
    // while filling; RestoreDC brings the caller's mapping back.
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(0, 0);
    // The dark runs of each row, filled together.
    std::vector<RECT> runs;
    for (int y = 0; y < n; ++y) {
        int x = 0;
        while (x < n) {
            if (!turned[std::size_t(y) * n + x]) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < n && turned[std::size_t(y) * n + end])
                ++end;
            // end may equal n, which is why the edge lists hold n + 1 entries.
            runs.push_back(RECT{xs[x], ys[y], xs[end], ys[y + 1]});
            x = end;
        }
    }
    dc->FillSolidRects(runs, RGB(0, 0, 0));
    dc->RestoreDC(saved);
    return 1;
}
