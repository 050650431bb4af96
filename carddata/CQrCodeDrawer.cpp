#include "CQrCodeDrawer.h"

#include "CQRmakerPro.h"

#include "graphics/Geometry.h"
#include "graphics/SjisString.h"
#include "model/CCanvasWindow.h"
#include "model/CTxEditSite.h"
#include "model/CTxParts.h"
#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// The application's QR control is one object whose properties a drawing sets before it draws:
// labels printed on several threads at once take turns with it.
std::recursive_mutex& ControlLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;
// Guards the truncations against a product that lands a hair below a whole number.
constexpr double kEpsilon = 1e-9;

// The resolution a printed code is drawn at: device pixels per inch of the context's mapping
// (254 design units to the inch). Labels are rendered in bands into memory bitmaps that report
// the screen's dots per inch while their mapping is at the printer's, so the mapping decides.
int PrintResolution(CDC* dc)
{
    SIZE inch{254, 254};
    dc->LPtoDP(&inch);
    const int dpi = std::min(std::abs(inch.cx), std::abs(inch.cy));
    if (dpi > 0)
        return dpi;
    return std::max(1, std::min(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY)));
}

// The screen-only mark of a code that does not fit: the box's sides and both diagonals.
void DrawCrossedBox(CDC* dc, const DRect& box)
{
    const int l = int(box.left), t = int(box.top), r = int(box.right), b = int(box.bottom);
    const int saved = dc->SaveDC();
    dc->SelectStockObject(NULL_BRUSH);
    dc->SelectStockObject(BLACK_PEN);
    dc->MoveTo(l, t);
    dc->LineTo(r, t);
    dc->LineTo(r, b);
    dc->LineTo(l, b);
    dc->LineTo(l, t);
    dc->LineTo(r, b);
    dc->MoveTo(r, t);
    dc->LineTo(l, b);
    dc->RestoreDC(saved);
}

double ZoomOf(CTxEditSite* site)
{
    const double percent = site && site->GetView() ? site->GetView()->GetZoomPercent() : 100.0;
    return percent > 0.0 && std::isfinite(percent) ? percent * 0.01 : 1.0;
}

} // namespace

CQrCodeDrawer::MissingControl::MissingControl()
    : NotPrinted("QRmakerのコントロールがシステムに登録されていません。\n"
                 "QR CODEの表示／印刷はできません。")
{ }

CQrCodeDrawer::DataTooLong::DataTooLong(const PrintFit& fit)
    : NotPrinted(TooLongText("QRコードのデータ", fit)), m_fit(fit), m_reason(NotPrinted::what())
{ }

void CQrCodeDrawer::DataTooLong::SetCode(const std::string& code)
{
    m_reason = TooLongText(code + "のデータ", m_fit);
}

int CQrCodeDrawer::CellDots(int resolution, double cellSizeMm, double zoom)
{
    const double dots = resolution * cellSizeMm / 25.4 * zoom + kEpsilon;
    if (!(dots >= 1.0))
        return 1;
    return int(std::min(dots, 32767.0));
}

DPoint CQrCodeDrawer::GetQrControlSize()
{
    std::lock_guard<std::recursive_mutex> lock(ControlLock());
    CQRmakerPro* control = CQRmakerPro::GetAppControl();
    const int resolution = control ? control->GetProperty(CQRmakerPro::kPropResolution) : 0;
    if (resolution <= 0)
        return {100.0, 100.0};
    const long long dots = control->GetProperty(CQRmakerPro::kPropSizeAddend) +
        static_cast<long long>(control->GetProperty(CQRmakerPro::kPropCellDots)) *
            control->GetProperty(CQRmakerPro::kPropSizeFactor);
    const double side = double(dots * 254 / resolution);
    return {side, side};
}

int CQrCodeDrawer::MakeQrMetafile(CDC* dc, CQRmakerPro* control, const QrSettings& s,
                                  int resolution, const std::string& text, const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(ControlLock());
    control->SetProperty(CQRmakerPro::kPropLevel, s.level);
    control->SetProperty(CQRmakerPro::kPropModel, s.modelCode + 1);
    control->SetProperty(CQRmakerPro::kPropVersion, s.version);
    control->SetProperty(CQRmakerPro::kPropOption, 0);
    control->SetProperty(CQRmakerPro::kPropResolution, resolution);
    control->SetProperty(CQRmakerPro::kPropCellDots, CellDots(resolution, s.cellSize));
    control->SetData(text);
    control->MakeMetafile(dc, path, 0);
    return control->GetProperty(CQRmakerPro::kPropStatus);
}

int CQrCodeDrawer::CheckQrVersion(CDC* dc, QrSettings& settings, int resolution,
                                  const std::string& text, int testOnly)
{
    std::lock_guard<std::recursive_mutex> lock(ControlLock());
    CQRmakerPro* control = CQRmakerPro::GetAppControl();
    if (!control)
        return kNoControl;
    QrSettings copy = settings;
    const double side = GetQrSide(settings, false).x * 0.1; // millimetres
    // The control keeps no picture of the code, so the test needs no file.
    const std::string path;

    int status = MakeQrMetafile(dc, control, copy, resolution, text, path);
    if (status == CQRmakerPro::kStatusFits || testOnly)
        return status;

    const int minDots = std::max(1, int(std::lround(resolution * kMinCellMm / 25.4)));
    if (copy.version >= kMaxGrownVersion) {
        settings = copy;
        return CQRmakerPro::kStatusTooLong;
    }
    for (int v = copy.version + 1; v <= kMaxGrownVersion; ++v) {
        const int cells = 4 * v + 17;
        const int hundredths = int(side / cells * 100.0 + kEpsilon);
        const int dots = std::max(minDots, int(hundredths * 0.01 * resolution / 25.4 + kEpsilon));
        // Rounded up to the hundredth, so that the stored size gives these dots back.
        copy.cellSize = std::ceil(dots * 25.4 / resolution * 100.0 - kEpsilon) * 0.01;
        copy.version = v;
        status = MakeQrMetafile(dc, control, copy, resolution, text, path);
        if (status == CQRmakerPro::kStatusTooLong)
            continue;
        if (status == CQRmakerPro::kStatusFits || status == kGrown) {
            settings = copy;
            return kGrown;
        }
        return status;
    }
    settings = copy;
    return CQRmakerPro::kStatusTooLong;
}

int CQrCodeDrawer::PrintedVersionLimit(const QrSettings& settings)
{
    return settings.autoCorrect ? std::max(settings.version, kMaxGrownVersion) : settings.version;
}

std::string CQrCodeDrawer::LeadingPart(const std::string& text, std::size_t bytes)
{
    std::string part = text;
    SjisTruncate(part, bytes);
    return part;
}

CQrCodeDrawer::PrintFit CQrCodeDrawer::PrintFitOf(const QrSettings& settings,
                                                  const std::string& text, TextCut cut)
{
    std::lock_guard<std::recursive_mutex> lock(ControlLock());
    PrintFit fit;
    fit.bytes = fit.holds = text.size();
    fit.version = PrintedVersionLimit(settings);
    fit.level = settings.level;
    // A text fits the largest version when it fits one up to it.
    QrSettings s = settings;
    s.version = fit.version;
    if (CheckQrVersion(nullptr, s, kScreenResolution, text, 1) != CQRmakerPro::kStatusTooLong)
        return fit;
    fit.fits = false;
    // The longest the text may be with its data cut: what follows the data (the ending of a
    // phone-book text) stays, and the modes the code packs its characters in follow what is
    // left, so each length is tried as its cut text. The data cut shorter fits too, so the
    // length is found by halving.
    if (!cut)
        cut = LeadingPart;
    std::size_t fits = 0, fails = text.size();
    fit.holds = 0;
    while (fails - fits > 1) {
        const std::size_t mid = fits + (fails - fits) / 2;
        const std::string part = cut(text, mid);
        if (!part.empty() && part.size() <= mid &&
            CheckQrVersion(nullptr, s, kScreenResolution, part, 1) == 0) {
            fits = mid;
            fit.holds = part.size();
        } else {
            fails = mid;
        }
    }
    return fit;
}

std::string CQrCodeDrawer::TooLongText(const std::string& subject, const PrintFit& fit)
{
    static const char* const kLevels[] = {"L(7%)", "M(15%)", "Q(25%)", "H(30%)"};
    const std::string level =
        fit.level >= 0 && fit.level <= 3 ? kLevels[fit.level] : std::to_string(fit.level);
    return subject + "（" + std::to_string(fit.bytes) +
        " バイト）は、印刷できるQRコード（バージョン " + std::to_string(fit.version) +
        "、誤り訂正 " + level + "）に入りません。入るのは " + std::to_string(fit.holds) +
        " バイトまでです。";
}

int CQrCodeDrawer::DrawQr(CDC* dc, CTxEditSite* site, CTxParts* part, QrSettings& settings,
                          const std::string& text, TextCut cut)
{
    CQRmakerPro* control = CQRmakerPro::GetAppControl();
    if (!dc || !part || text.empty())
        return 0;
    if (!control) {
        if (dc->IsPrinting())
            throw MissingControl();
        return 0;
    }

    std::unique_lock<std::recursive_mutex> lock(ControlLock());

    // The box, reduced for angles that are not quarter turns.
    DPoint corners[4];
    part->GetBoundingPolygon(corners, 0.0);
    DRect box;
    GetPointsBounds(box, corners, 4);
    double angle = part->GetAngle();
    if (!std::isfinite(angle) || std::abs(angle) > 1e9)
        angle = 0.0;
    int turns = 0;
    if (int(angle) % 90 != 0) {
        DRect reduced;
        ScaleRectForRotation(reduced, angle * kPi / 180.0, box);
        reduced.Normalize();
        box = reduced;
    } else {
        turns = ((int(angle) / 90) % 4 + 4) % 4;
    }

    // Does the code with its margin fit the box? Compared to a tenth of a unit.
    const DPoint need = GetQrSide(settings, true);
    DPoint needRounded, boxRounded;
    RoundPoint(needRounded, need, 1);
    RoundPoint(boxRounded, DPoint{box.Width(), box.Height()}, 1);
    const bool printing = dc->IsPrinting() != 0;
    if (boxRounded.x < needRounded.x || boxRounded.y < needRounded.y) {
        if (!printing && !(site && site->SuppressesOutlines()))
            DrawCrossedBox(dc, box);
        return 0;
    }

    const int resolution = printing ? PrintResolution(dc) : kScreenResolution;

    // The version: with the auto-correct flag a print grows it until the text fits, and the
    // screen shows the code the print makes (grown on a copy: the screen never changes the
    // settings). Text that no version up to the limit holds is not drawn as a code: the screen
    // shows the crossed box, and a print fails rather than leave the code out.
    QrSettings used = settings;
    const int answer = CheckQrVersion(dc, used, resolution, text, used.autoCorrect ? 0 : 1);
    if (answer == CQRmakerPro::kStatusTooLong) {
        if (printing)
            throw DataTooLong(PrintFitOf(settings, text, cut));
        if (!(site && site->SuppressesOutlines()))
            DrawCrossedBox(dc, box);
        return CQRmakerPro::kStatusTooLong;
    }
    if (answer != kGrown)
        used = settings;
    else if (printing)
        settings = used;

    const DPoint centre = box.Center();
    if (settings.whiteBackground) {
        const RECT square{int(centre.x - need.x / 2), int(centre.y - need.y / 2),
                          int(centre.x + need.x / 2), int(centre.y + need.y / 2)};
        const COLORREF bk = dc->GetBkColor();
        dc->FillSolidRect(&square, RGB(255, 255, 255));
        dc->SetBkColor(bk);
    }

    const double zoom = printing ? 1.0 : ZoomOf(site);
    control->SetProperty(CQRmakerPro::kPropLevel, used.level);
    control->SetProperty(CQRmakerPro::kPropModel, used.modelCode + 1);
    control->SetProperty(CQRmakerPro::kPropVersion, used.version);
    control->SetProperty(CQRmakerPro::kPropOption, 0);
    control->SetProperty(CQRmakerPro::kPropResolution, resolution);
    control->SetProperty(CQRmakerPro::kPropCellDots, CellDots(resolution, used.cellSize, zoom));
    control->SetProperty(CQRmakerPro::kPropRotation, turns);
    control->SetData(text);
    // The symbol is made with the control; its modules are drawn without it, while other
    // labels printed at the same time take their turn with the control.
    const std::vector<std::uint8_t> modules = control->GetModules();
    const int width = control->GetSymbolWidth();
    const int status = control->GetProperty(CQRmakerPro::kPropStatus);

    DPoint size = printing ? GetQrSide(used, false) : GetQrControlSize();
    if (!printing) {
        size.x /= zoom;
        size.y /= zoom;
    }
    POINT device[2] = {{int(centre.x - size.x / 2), int(centre.y - size.y / 2)},
                       {int(centre.x + size.x / 2), int(centre.y + size.y / 2)}};
    dc->LPtoDP(device, 2);
    lock.unlock();

    // The modules are drawn over the viewport: the code's square in device pixels.
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetViewportExt(std::max(1, std::abs(device[1].x - device[0].x)),
                       std::max(1, std::abs(device[1].y - device[0].y)));
    dc->SetViewportOrg(std::min(device[0].x, device[1].x), std::min(device[0].y, device[1].y));
    const int drew = CQRmakerPro::DrawModules(dc, modules, width, turns);
    dc->RestoreDC(saved);
    return drew < 1 ? status : 0;
}
