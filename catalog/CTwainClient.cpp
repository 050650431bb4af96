/*
 * Acquires one picture from a scanner and hands it over as a packed DIB, and lets the user choose
 * the scanner. Acquire runs the whole chain: open the manager, open the source, show the settings,
 * transfer, then close all in reverse order. Each step checks the shared TwainState and refuses to
 * run out of order, so the manager cannot close under an open scanner, nor a scanner close while
 * enabled. Transfer collects the raw frames and ScanToDib converts them; the finished image waits
 * in the shared state until Acquire moves it to the caller.
 */
#include "CTwainClient.h"

#include "CScanSettingsDialog.h"
#include "CScanSourceDialog.h"

#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/PackedDib.h"
#include "platform/Profile.h"
#include "platform/SaneScanner.h"
#include "platform/WaitCursor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The process-wide state of the scanner client.
struct TwainState {
    QString product;
    // Becomes null when the widget is destroyed, so later dialogs simply have no parent.
    QPointer<QWidget> parent;
    QString source; // device of this run's choice; empty: the default source
    // Set exactly while a source is open; the open and close steps test it.
    std::unique_ptr<CSaneScanner> scanner;
    bool managerOpen = false;
    // Set before the settings dialog opens and cleared only by DisableSource, so it is also set
    // after a cancelled dialog.
    bool sourceEnabled = false;
    bool acquiring = false;
    bool received = false;
    CGlobalMem kept;
    std::function<int(QDialog&)> runner;
    std::function<void(QProgressDialog&)> progressHook;
};

TwainState& State()
{
    static TwainState state;
    return state;
}

constexpr const char* kDefaultSourceKey = "TwainSource";

// Resolutions offered for a range: common steps inside it, and its ends.
std::vector<double> ResolutionChoices(const SaneNumberConstraint& c, double current)
{
    std::vector<double> out;
    // Without a known constraint only the current value can be offered, or nothing when that is
    // unknown too.
    if (!c.valid) {
        if (current > 0)
            out.push_back(current);
        return out;
    }
    if (!c.list.empty()) {
        out = c.list;
    } else {
        for (double dpi : {50.0, 75.0, 100.0, 150.0, 200.0, 300.0, 400.0, 600.0, 1200.0})
            if (dpi >= c.min && dpi <= c.max)
                out.push_back(dpi);
        // The ends serve only when no common step lies inside: 120 to 140 offers 120 and 140,
        // while 75 to 600 offers the steps from 75 to 600.
        if (out.empty())
            out = {c.min, c.max};
    }
    // The current value has to be among the choices, even an unusual one: 240 is added to the list
    // and sorted in between 200 and 300.
    if (current > 0 && std::find(out.begin(), out.end(), current) == out.end())
        out.push_back(current);
    std::sort(out.begin(), out.end());
    // A range with equal ends, such as 1440 to 1440, would otherwise be listed twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The received frames of one scan: one plane (grey or RGB) or three colour planes.
struct ScanData {
    // The parameters of the first frame; Transfer refuses a later frame whose line size or depth
    // differs.
    SaneFrame frame;
    std::vector<unsigned char> plane[3]; // [0] for grey and RGB, else red, green, blue
    bool separate = false;
    double dpi = 0;
};

// A sample of 8 or 16 bits as 8 bits.
inline unsigned Sample(const unsigned char* row, int index, int depth)
{
    // The index counts samples, not bytes. The two bytes are copied in the machine's byte order,
    // with no demand on alignment, and the high one is kept: 0xABCD gives 0xAB.
    if (depth == 16) {
        std::uint16_t v = 0;
        std::memcpy(&v, row + 2 * index, 2);
        return v >> 8;
    }
    return row[index];
}

// Whether a frame can be taken: 1-bit grey, or 8 and 16 bits of grey or colour, with lines long
// enough for their pixels.
bool FrameSupported(const SaneFrame& f, bool separate)
{
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0)
        return false;
    const bool rgb = f.format == SaneFrame::Rgb;
    if (f.depth == 1)
        return !rgb && !separate && std::int64_t(f.bytesPerLine) * 8 >= f.pixelsPerLine;
    if (f.depth != 8 && f.depth != 16)
        return false;
    // Computed in 64 bits so that a huge line width cannot overflow. 100 pixels of 16-bit RGB need
    // 100 * 3 * 2 = 600 bytes; a separate colour plane counts as one sample per pixel.
    const std::int64_t need = std::int64_t(f.pixelsPerLine) * (rgb ? 3 : 1) * (f.depth / 8);
    return f.bytesPerLine >= need;
}

// The scan as a packed DIB: 1 bit (lineart, white and black), 8-bit grey or 24-bit colour.
CGlobalMem ScanToDib(const ScanData& s)
{
    const SaneFrame& f = s.frame;
    const int width = f.pixelsPerLine;
    const std::size_t bpl = std::size_t(std::max(f.bytesPerLine, 1));
    // The height comes from the bytes received, not from the announced lines, so scans of unknown
    // length work. An incomplete last line is dropped: 1000 bytes at 300 per line make 3 lines.
    const int height = int(s.plane[0].size() / bpl);
    if (width <= 0 || height <= 0)
        return CGlobalMem();
    const bool colour = s.separate || f.format == SaneFrame::Rgb;
    const int bits = colour ? 24 : (f.depth == 1 ? 1 : 8);
    // Colour has no table; the pixels then follow the header directly.
    const int entries = bits == 1 ? 2 : (bits == 8 ? 256 : 0);
    const std::int64_t stride = dib::Stride(width, bits);
    const std::int64_t size = 40 + 4 * entries + stride * height;
    if (size <= 0 || std::uint64_t(size) > CGlobalMem::kMaxSize)
        return CGlobalMem();
    CGlobalMem block = CGlobalMem::Alloc(std::size_t(size));
    if (!block)
        return block;
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(stride * height);
    // Dots per inch to dots per metre: 300 / 0.0254 rounds to 11811. An unknown resolution is
    // written as 0.
    const LONG ppm = LONG(std::lround(s.dpi / 0.0254));
    h.biXPelsPerMeter = h.biYPelsPerMeter = s.dpi > 0 ? ppm : 0;
    BYTE* out = block.Data();
    std::memcpy(out, &h, sizeof h);
    BYTE* table = out + 40;
    for (int i = 0; i < entries; ++i) {
        // Lineart: 0 is white, 1 is black. Grey: a ramp.
        const BYTE v = bits == 1 ? BYTE(i == 0 ? 255 : 0) : BYTE(i);
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
    }
    BYTE* bitsOut = table + 4 * entries;
    for (int y = 0; y < height; ++y) {
        BYTE* dst = bitsOut + std::size_t(height - 1 - y) * std::size_t(stride);
        const unsigned char* src = s.plane[0].data() + std::size_t(y) * bpl;
        if (bits == 1) {
            // The scanner's line and the DIB row can differ in length through padding; the shorter
            // one limits the copy. The bits need no inversion, as the table gives 0 white and 1
            // black.
            std::memcpy(dst, src, std::min<std::size_t>(bpl, std::size_t(stride)));
        } else if (bits == 8) {
            for (int x = 0; x < width; ++x)
                dst[x] = BYTE(Sample(src, x, f.depth));
        } else if (!s.separate) {
            for (int x = 0; x < width; ++x) {
                // The scan has red first, a 24-bit DIB blue first.
                dst[3 * x + 2] = BYTE(Sample(src, 3 * x, f.depth));
                dst[3 * x + 1] = BYTE(Sample(src, 3 * x + 1, f.depth));
                dst[3 * x] = BYTE(Sample(src, 3 * x + 2, f.depth));
            }
        } else {
            for (int c = 0; c < 3; ++c) {
                // The height was taken from the first plane, so another plane may end earlier; its
                // missing lines are skipped rather than read past the end.
                if (s.plane[c].size() < (std::size_t(y) + 1) * bpl)
                    continue;
                const unsigned char* p = s.plane[c].data() + std::size_t(y) * bpl;
                for (int x = 0; x < width; ++x)
                    dst[3 * x + 2 - c] = BYTE(Sample(p, x, f.depth));
            }
        }
    }
    return block;
}

} // namespace

// The kept image is shared by the process, so creating or destroying any client frees it. It has
// to be taken before that, as Acquire does.
CTwainClient::CTwainClient()
{
    State().kept.Free();
    State().received = false;
}

CTwainClient::~CTwainClient()
{
    // An image nobody took is freed, never left behind.
    State().kept.Free();
    State().received = false;
}

int CTwainClient::IsTwainAvailable()
{
    if (!CSaneScanner::Init())
        return 0;
    const bool any = !CSaneScanner::Devices(true).empty();
    CSaneScanner::Exit();
    return any ? 1 : 0;
}

int CTwainClient::FindAnySource()
{
    CWaitCursor wait;
    if (!CSaneScanner::Init())
        return 0;
    const bool any = !CSaneScanner::Devices(false).empty();
    CSaneScanner::Exit();
    return any ? 1 : 0;
}

void CTwainClient::SetAppIdentity(const QString& productName, QWidget* parent)
{
    State().product = productName;
    State().parent = parent;
}

QString CTwainClient::DefaultSource()
{
    // The profile holds the device name as CP932 bytes, written by SelectSource.
    return cp932::ToQString(
        CProfile::GetProfileString(QStringLiteral("Config"), QLatin1String(kDefaultSourceKey)));
}

void CTwainClient::ResetSourceIdentity()
{
    State().source.clear();
}

int CTwainClient::OpenSourceManager()
{
    TwainState& s = State();
    // Already open counts as success without a second Init, so the single Exit in
    // CloseSourceManager matches it.
    if (s.managerOpen)
        return 1;
    if (!CSaneScanner::Init())
        return 0;
    s.managerOpen = true;
    return 1;
}

int CTwainClient::CloseSourceManager()
{
    TwainState& s = State();
    // The scanner object has to go before Exit ends the layer it uses, so closing is refused while
    // a source is open.
    if (!s.managerOpen || s.scanner)
        return 0;
    CSaneScanner::Exit();
    s.managerOpen = false;
    return 1;
}

int CTwainClient::OpenSource()
{
    TwainState& s = State();
    if (!s.managerOpen || s.scanner)
        return 0;
    CWaitCursor wait;
    // Held locally until it is open, so a failure leaves the shared state unchanged.
    auto scanner = std::make_unique<CSaneScanner>();
    const QString name = s.source.isEmpty() ? DefaultSource() : s.source;
    if (scanner->Open(name) != CSaneScanner::Good) {
        // A default source that has gone away: the first scanner there is.
        if (name.isEmpty() || !s.source.isEmpty() || scanner->Open(QString()) != CSaneScanner::Good)
            return 0;
    }
    s.scanner = std::move(scanner);
    return 1;
}

int CTwainClient::CloseSource()
{
    TwainState& s = State();
    if (!s.scanner || s.sourceEnabled)
        return 0;
    s.scanner.reset();
    // The run's choice lasts for one opening; after that the stored default applies, which
    // SelectSource set to the same device.
    s.source.clear();
    return 1;
}

int CTwainClient::IsSourceOpen() const
{
    return State().scanner ? 1 : 0;
}

int CTwainClient::IsSourceEnabled() const
{
    return State().sourceEnabled ? 1 : 0;
}

int CTwainClient::RunDialog(QDialog& dialog)
{
    if (State().runner)
        return State().runner(dialog);
    return dialog.exec();
}

void CTwainClient::SetDialogRunner(std::function<int(QDialog&)> runner)
{
    State().runner = std::move(runner);
}

void CTwainClient::SetProgressHook(std::function<void(QProgressDialog&)> hook)
{
    State().progressHook = std::move(hook);
}

// After a return of 0 from a cancelled dialog the source still counts as enabled, so the caller
// has to call DisableSource in either case before closing.
int CTwainClient::EnableSource()
{
    TwainState& s = State();
    if (!s.scanner || s.sourceEnabled)
        return 0;
    CSaneScanner& sc = *s.scanner;
    s.sourceEnabled = true;

    CScanSettingsDialog dlg(s.parent);
    dlg.m_strDevice = sc.DeviceName();
    double dpi = 0;
    if (sc.GetNumber("resolution", dpi) || sc.IsActive("resolution")) {
        dlg.m_dResolution = dpi;
        dlg.m_resolutions = ResolutionChoices(sc.NumberConstraint("resolution"), dpi);
    }
    dlg.m_modes = sc.StringList("mode");
    dlg.m_strMode = sc.GetString("mode");
    double l = 0, t = 0, r = 0, b = 0;
    const SaneNumberConstraint cx = sc.NumberConstraint("br-x");
    const SaneNumberConstraint cy = sc.NumberConstraint("br-y");
    // Limits and area are filled only when both ranges are known and all four edges can be read.
    if (cx.valid && cy.valid && sc.GetNumber("tl-x", l) && sc.GetNumber("tl-y", t) &&
        sc.GetNumber("br-x", r) && sc.GetNumber("br-y", b)) {
        dlg.m_limits = QRectF(QPointF(cx.min, cy.min), QPointF(cx.max, cy.max));
        dlg.m_area = QRectF(QPointF(l, t), QPointF(r, b));
    }
    if (RunDialog(dlg) != QDialog::Accepted)
        return 0;

    // The device takes the choices: mode first, as it may change the other options' ranges.
    if (!dlg.m_strMode.isEmpty() && dlg.m_strMode != sc.GetString("mode"))
        sc.SetString("mode", dlg.m_strMode);
    // Results of the settings are not checked here; Transfer reads the resolution back from the
    // device.
    if (dlg.m_dResolution > 0)
        sc.SetNumber("resolution", dlg.m_dResolution);
    if (!dlg.m_limits.isEmpty()) {
        // Top-left first shrinking, bottom-right first growing, so no step is refused.
        sc.SetNumber("tl-x", dlg.m_area.left());
        sc.SetNumber("tl-y", dlg.m_area.top());
        sc.SetNumber("br-x", dlg.m_area.right());
        sc.SetNumber("br-y", dlg.m_area.bottom());
        // The first attempt can fail against the old far edge. Going from 0 to 100 to an area from
        // 120 to 200, a left edge of 120 lies beyond the old right edge; once br-x is 200 it fits.
        sc.SetNumber("tl-x", dlg.m_area.left());
        sc.SetNumber("tl-y", dlg.m_area.top());
    }
    return 1;
}

int CTwainClient::DisableSource()
{
    TwainState& s = State();
    if (!s.sourceEnabled)
        return 0;
    s.sourceEnabled = false;
    return 1;
}

int CTwainClient::SelectSource()
{
    TwainState& s = State();
    // With a source open the choice is left as it is, and no dialog appears.
    if (s.scanner)
        return kSuccess;
    CScanSourceDialog dlg(s.parent);
    {
        // The block ends the wait cursor before the dialog opens.
        CWaitCursor wait;
        dlg.m_devices = CSaneScanner::Devices(false);
    }
    if (dlg.m_devices.empty()) {
        AfxMessageBox(QStringLiteral("TWAINアクセスエラー"), MB_OK);
        return kFailure;
    }
    const QString current = s.source.isEmpty() ? DefaultSource() : s.source;
    // The first device is preselected when the current one is not in the list.
    dlg.m_nSelected = 0;
    for (int i = 0; i < int(dlg.m_devices.size()); ++i)
        if (dlg.m_devices[std::size_t(i)].name == current)
            dlg.m_nSelected = i;
    if (RunDialog(dlg) != QDialog::Accepted)
        return kCancel;
    // OK without a selected entry counts as a cancel, and the stored default stays.
    if (dlg.m_nSelected < 0 || dlg.m_nSelected >= int(dlg.m_devices.size()))
        return kCancel;
    s.source = dlg.m_devices[std::size_t(dlg.m_nSelected)].name;
    CProfile::WriteProfileString(QStringLiteral("Config"), QLatin1String(kDefaultSourceKey),
                                 cp932::FromQString(s.source));
    return kSuccess;
}

// Needs an open scanner, as it uses the pointer without a test; Acquire calls it only after
// EnableSource succeeded. One pass of the outer loop takes one frame, so a scan in separate
// colours takes several.
int CTwainClient::Transfer()
{
    TwainState& s = State();
    CSaneScanner& sc = *s.scanner;
    ScanData data;
    // Read back from the device, so the DIB records the value in force and not merely the one
    // asked for.
    sc.GetNumber("resolution", data.dpi);

    QProgressDialog progress(QStringLiteral("スキャンしています..."), QStringLiteral("ｷｬﾝｾﾙ"), 0,
                             100, s.parent);
    progress.setWindowTitle(QStringLiteral("スキャン"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Without these two settings the dialog would close or reset itself on reaching its maximum;
    // it is closed explicitly after the loop.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    int status = sc.Start();
    int frames = 0;
    std::vector<unsigned char> chunk(64 * 1024);
    while (status == CSaneScanner::Good) {
        SaneFrame f;
        status = sc.Parameters(f);
        if (status != CSaneScanner::Good)
            break;
        int plane = 0;
        if (f.format >= SaneFrame::Red && f.format <= SaneFrame::Blue) {
            data.separate = true;
            // Red, green and blue give planes 0, 1 and 2, the order ScanToDib expects.
            plane = f.format - SaneFrame::Red;
        }
        if (frames == 0)
            data.frame = f;
        else if (f.pixelsPerLine != data.frame.pixelsPerLine ||
                 f.bytesPerLine != data.frame.bytesPerLine || f.depth != data.frame.depth)
            status = CSaneScanner::Inval;
        std::vector<unsigned char>& out = data.plane[plane];
        out.clear();
        // -1 when the number of lines is unknown; the bar then stays at 0 but the data is read all
        // the same.
        const std::int64_t expected = f.lines > 0 ? std::int64_t(f.lines) * f.bytesPerLine : -1;
        const int frameCount = data.separate ? 3 : 1;
        // Reserving only saves reallocations. The limit itself is enforced in the read loop, on
        // the bytes really received.
        if (expected > 0 && std::uint64_t(expected) <= CGlobalMem::kMaxSize)
            out.reserve(std::size_t(expected));
        while (status == CSaneScanner::Good) {
            int got = 0;
            status = sc.Read(chunk.data(), int(chunk.size()), got);
            // Bytes are stored before the status is looked at, so a last block that arrives
            // together with the end is kept.
            if (got > 0) {
                if (out.size() + std::size_t(got) > CGlobalMem::kMaxSize) {
                    status = CSaneScanner::NoMem;
                    break;
                }
                out.insert(out.end(), chunk.begin(), chunk.begin() + got);
            }
            // Spread over all expected frames: halfway through the second of three frames of 1000
            // bytes, 100 * (1000 + 500) / 3000 = 50.
            if (expected > 0)
                progress.setValue(int(std::min<std::int64_t>(
                    99,
                    (100 * (std::int64_t(frames) * expected + std::int64_t(out.size()))) /
                        (expected * frameCount))));
            if (s.progressHook)
                s.progressHook(progress);
            QCoreApplication::processEvents();
            // processEvents has just let the cancel button work. A cancel overrides even an end of
            // frame, so the scan is then dropped.
            if (progress.wasCanceled())
                status = CSaneScanner::Cancelled;
        }
        if (status != CSaneScanner::Eof)
            break;
        ++frames;
        // Eof after the last frame ends the loop and is the mark of success tested below;
        // otherwise the scanner is started again for the next frame.
        status = f.lastFrame ? CSaneScanner::Eof : CSaneScanner::Good;
        if (!f.lastFrame && (status = sc.Start()) != CSaneScanner::Good)
            break;
    }
    // Runs on every way out of the loop, after a complete scan as well.
    sc.Cancel();
    progress.close();

    // An image received earlier is freed, never left behind.
    s.kept.Free();
    s.received = false;
    // The user's own cancel needs no message.
    if (status == CSaneScanner::Cancelled)
        return 0;
    if (status == CSaneScanner::NoMem) {
        AfxMessageBox(QStringLiteral("メモリが足りません"), MB_OK);
        return 0;
    }
    if (status != CSaneScanner::Eof || frames == 0) {
        AfxMessageBox(QStringLiteral("TWAINソースアクセスエラー"), MB_OK);
        return 0;
    }
    // Has to come before the conversion, which relies on lines long enough for their pixels.
    if (!FrameSupported(data.frame, data.separate)) {
        AfxMessageBox(QStringLiteral("TWAINソースアクセスエラー"), MB_OK);
        return 0;
    }
    CGlobalMem image = ScanToDib(data);
    if (!image) {
        AfxMessageBox(QStringLiteral("メモリが足りません"), MB_OK);
        return 0;
    }
    s.kept = std::move(image);
    s.received = true;
    return 1;
}

int CTwainClient::Acquire(CGlobalMem& image)
{
    TwainState& s = State();
    // The caller's former image is given up at once, so it is gone even if the scan fails.
    image.Free();
    s.received = false;
    s.kept.Free();
    s.acquiring = false;
    if (!OpenSourceManager()) {
        AfxMessageBox(QStringLiteral("TWAINソースマネージャーオープンエラー"), MB_OK);
        return 0;
    }
    // Fails as well when a source is already open. CloseSourceManager then refuses, and that open
    // source stays untouched.
    if (!OpenSource()) {
        CloseSourceManager();
        AfxMessageBox(QStringLiteral("TWAINソースオープンエラー"), MB_OK);
        return 0;
    }
    if (s.sourceEnabled) {
        CloseSource();
        CloseSourceManager();
        AfxMessageBox(QStringLiteral("TWAINソースアクセスエラー"), MB_OK);
        return 0;
    }
    s.acquiring = true;
    if (EnableSource())
        Transfer();
    s.acquiring = false;
    // Runs after a cancelled dialog too. The order matters: CloseSource refuses an enabled source,
    // and CloseSourceManager an open one.
    DisableSource();
    CloseSource();
    CloseSourceManager();
    // Transfer reports through this flag, so its return value is not needed; a cancelled dialog
    // leaves the flag false.
    if (!s.received)
        return 0;
    image = std::move(s.kept);
    s.received = false;
    return 1;
}

// Each step does nothing when there is nothing to undo, so this can be called in any state and
// repeatedly.
void CTwainClient::CloseAll()
{
    DisableSource();
    CloseSource();
    CloseSourceManager();
}
