/*
 * Keeps the fill of a card face, reads and writes it with the document and paints it. The fill
 * kind in m_paint steers the rest: kinds 1 and 3 are drawn through CTxFDC, kind 4 draws the bitmap
 * of m_pPicture, and other kinds draw nothing. DrawBackground settles the area and passes it to
 * DrawPicture, which gets the picture's place from ComputePlacement. Picture items are reference
 * counted and may be shared between copies, so each place that sets m_pPicture adds a reference
 * and ReleasePicture gives it back. Reading a picture item without a bitmap starts a search by the
 * stored path, which can open a message box.
 */
#include "CTxBackGround.h"

#include "CTxEditSite.h"
#include "CTxImageItem.h"
#include "CTxImageParts.h"
#include "CataloguePicture.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"
#include "graphics/CMemoryException.h"
#include "graphics/CTxFDC.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/WinGdi.h"
#include "res/StringTable.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <new>

QUORVI_IMPLEMENT_SERIAL(CTxBackGround, CTxRectParts, CTxParts::kSchema)

namespace {

constexpr UINT kIdsBackground = 42246;
constexpr UINT kIdsInsertCd = 42154;

// Not owned: the list handed in must outlive its use here. While this is null, CdRomRoots reads
// the system's mount table instead.
const QStringList* g_cdRomRootsForTest = nullptr;

// The bitmap of an item as an owned copy turned by 90 degrees; null when it cannot be made.
std::unique_ptr<CDIB> TurnedCopy(const CDIB& dib)
{
    CGlobalMem turned = CDIB::RotateBits90(dib.GetHandle(), 0, 90);
    if (turned.IsNull())
        return nullptr;
    auto copy = std::make_unique<CDIB>();
    if (copy->SetBits(turned) != 0)
        return nullptr;
    return copy;
}

} // namespace

CTxBackGround::CTxBackGround()
{
    CTxFDC::InitStyles(nullptr, nullptr, &m_paint);
    InitPictureStyle(m_pictureStyle);
}

// Shared or duplicated, the item gets one reference for this object, which the destructor gives
// back.
CTxBackGround::CTxBackGround(const CTxBackGround& other, bool share)
    : CTxRectParts(other), m_paint(other.m_paint), m_path(other.m_path),
      m_pictureStyle(other.m_pictureStyle), m_nFitMode(other.m_nFitMode)
{
    if (other.m_pPicture) {
        m_pPicture = share ? other.m_pPicture : other.m_pPicture->Clone();
        m_pPicture->AddRef();
    }
}

CTxBackGround::~CTxBackGround()
{
    ReleasePicture();
}

CTxParts* CTxBackGround::Clone(int share)
{
    return new CTxBackGround(*this, share != 0);
}

void CTxBackGround::InitPictureStyle(PictureStyle& s)
{
    s.frameSwitch = 0;
    s.frameColor = 0;
    s.frameWidth = 0;
    s.transparentSwitch = 0;
    s.transparent[0] = 0x00FFFFFF;
    s.transparent[1] = s.transparent[2] = s.transparent[3] = PictureStyle::kNoColor;
    s.tolerance = 0;
    s.dieCutShape = 0;
    // Percentages: 100 makes the custom placement start from the whole area. They are divisors
    // there, so zero would leave nothing to draw.
    s.sizeX = s.sizeY = 100;
    s.offsetX = s.offsetY = 0;
    s.dieCutOption = 0;
    s.rotation = 0.0;
    s.brightness = 0;
    s.contrast = 0;
    s.gamma = 1.0;
    s.lightTone = 0;
    s.reserved1 = 0;
    s.colorizeSwitch = 0;
    s.colorizeColor = 0;
    s.reserved2 = 0;
}

void CTxBackGround::SetArea(const DRect& rect)
{
    SetRect(rect);
}

// Also called when no picture is held. The other methods test m_pPicture afterwards, so they count
// on this leaving it null.
void CTxBackGround::ReleasePicture()
{
    CTxImageItem::Release(m_pPicture);
}

void CTxBackGround::AdoptPicture(CTxImageItem* item)
{
    // The new reference comes before the release; otherwise adopting the item already held could
    // destroy it. The fill kind is left alone, so the picture shows only if that is 4.
    if (item)
        item->AddRef();
    ReleasePicture();
    m_pPicture = item;
}

int CTxBackGround::SetPhotoFile(const QString& path, int (*photoCDOptions)(int*, int*))
{
    return SetFileCommon(path, false, photoCDOptions, nullptr, nullptr);
}

int CTxBackGround::SetPictureFile(const QString& path, const int* resolution, const int* format)
{
    return SetFileCommon(path, true, nullptr, resolution, format);
}

// The old picture, paint style and path are given up before the load is tried, so a failure
// doesn't bring them back: the new path stays, with fill kind 0 and no picture.
int CTxBackGround::SetFileCommon(const QString& path, bool ex, int (*options)(int*, int*),
                                 const int* resolution, const int* format)
{
    ReleasePicture();
    CTxFDC::InitStyles(nullptr, nullptr, &m_paint);
    m_path = cp932::FromQString(path);
    // Set in advance for the return just below, where there is no item to ask for a result.
    m_nLoadResult = LOAD_NOMEMORY;
    m_pPicture = new (std::nothrow) CTxImageItem;
    if (!m_pPicture)
        return 0;
    m_pPicture->AddRef();
    const int ok =
        ex ? m_pPicture->LoadFileEx(path, resolution, format) : m_pPicture->LoadFile(path, options);
    // Must be read before the failure branch releases the item that holds it.
    m_nLoadResult = m_pPicture->GetLoadResult();
    if (!ok) {
        ReleasePicture();
        m_paint.fillKind = 0;
        return 0;
    }
    m_paint.fillKind = 4;
    return 1;
}

// ---- Stored form ---------------------------------------------------------------------------

void CTxBackGround::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        WritePaintStyleRaw(ar, m_paint);
        // The reader expects an item whenever the fill kind is 4, so the fill kind alone decides
        // here, not whether a picture is held.
        if (m_paint.fillKind == 4) {
            if (m_pPicture) {
                m_pPicture->Serialize(ar);
            } else {
                CTxImageItem empty; // keeps the record complete: an item without picture
                empty.Serialize(ar);
            }
        }
        ar << m_path;
        // Written as raw memory, so the size and field order of PictureStyle are part of the
        // stored form.
        ar.Write(&m_pictureStyle, UINT(sizeof(PictureStyle)));
        ar << std::int32_t(m_nFitMode);
        return;
    }

    // Each version test must match the order of writing, as a field read too many or too few
    // shifts all that follows. A 0x1000 document, for example, has a path but no picture style, so
    // it gets the default style and kCover.
    const int version = ar.GetFileVersion();
    ReleasePicture();
    CTxFDC::InitStyles(nullptr, nullptr, &m_paint);
    if (version > 0x400)
        ReadPaintStyleRaw(ar, m_paint);
    else
        ReadPaintStyleRawOld(ar, m_paint);
    if (m_paint.fillKind == 4) {
        m_pPicture = new (std::nothrow) CTxImageItem;
        if (!m_pPicture)
            throw CMemoryException();
        // Referenced before it is read, so that if reading throws, the destructor still releases
        // the item.
        m_pPicture->AddRef();
        m_pPicture->Serialize(ar);
    }
    m_path.clear();
    if (version >= 0x1000)
        ar >> m_path;
    if (version >= 0x2000) {
        ar.ReadExact(&m_pictureStyle, UINT(sizeof(PictureStyle)));
        ClampStoredPictureStyle(m_pictureStyle);
        std::int32_t fit = kCover;
        ar >> fit;
        m_nFitMode = fit;
    } else {
        InitPictureStyle(m_pictureStyle);
        m_nFitMode = kCover;
    }
    // Only an item that came without a bitmap but with a path is looked up. m_path keeps the
    // stored path, not the one found, and a failed load is tolerated because DrawPicture skips an
    // empty bitmap.
    if (m_pPicture && !m_pPicture->HasBitmap() && !m_path.empty()) {
        const QString found = FindMissingPicture(m_path);
        m_pPicture->LoadFile(found);
    }
}

// ---- Placement and drawing -----------------------------------------------------------------

CTxBackGround::Placement CTxBackGround::ComputePlacement(int fitMode, double w, double h,
                                                         double left, double top, double right,
                                                         double bottom, const PictureStyle& s)
{
    // Returned unchanged, this is an empty rectangle at zero, which DrawPicture takes as nothing
    // to draw.
    Placement p;
    const double W = right - left;
    const double H = bottom - top;
    if (w <= 0 || h <= 0)
        return p;
    const double r = w / h;
    double pw = W, ph = H;
    switch (fitMode) {
    // Only the height is matched; the width follows the picture's ratio and may exceed the area or
    // fall short of it. kFitWidth is the same with the sides exchanged.
    case kFitHeight:
        ph = H;
        pw = r * H;
        break;
    case kFitWidth:
        pw = W;
        ph = W / r;
        break;
    case kStretch: break;
    case kCustom: {
        const int Wi = int(W + 0.5);
        const int Hi = int(H + 0.5);
        // The percentage works inversely: with Wi = 1000, a sizeX of 200 gives a box 500 wide and
        // a sizeX of 50 one of 2000.
        int bw = MulDiv(Wi, 100, s.sizeX);
        int bh = MulDiv(Hi, 100, s.sizeY);
        // A zero or negative percentage gives no box: nothing is drawn.
        if (bw <= 0 || bh <= 0)
            return p;
        // Enlarges one side so that the picture covers the box in its own ratio. A box of 500 x
        // 500 and r = 2 give 1000 x 500; r = 0.5 gives 500 x 1000.
        if (r >= double(bw) / double(bh))
            bw = int(bh * r);
        else
            bh = int(bw / r);
        // Offsets are percentages of the enlarged picture, and positive ones move it left and up.
        // With Wi = 1000, bw = 1000 and offsetX = 10, x is -100.
        const int x = (Wi - bw) / 2 - MulDiv(bw, s.offsetX, 100);
        const int y = (Hi - bh) / 2 - MulDiv(bh, s.offsetY, 100);
        p.left = double(int(left + x));
        p.top = double(int(top + y));
        p.right = p.left + bw;
        p.bottom = p.top + bh;
        // Drops the fraction and keeps the sign: -370.5 becomes -10.
        p.rotation = int(s.rotation) % 360;
        return p;
    }
    default: // cover
        // A 200 x 100 picture in a 100 x 100 area has r = 2, so it becomes 200 x 100 with its left
        // edge 50 before the area; the clip in DrawPicture cuts the excess. The test of H prevents
        // a division by zero.
        if (H > 0 && r >= W / H) {
            ph = H;
            pw = r * H;
        } else {
            pw = W;
            ph = W / r;
        }
        break;
    }
    p.left = left + (W - pw) / 2;
    p.top = top + (H - ph) / 2;
    p.right = p.left + pw;
    p.bottom = p.top + ph;
    return p;
}

void CTxBackGround::DrawBackground(CDC* dc, CTxEditSite* site, double grow)
{
    if (!dc)
        return;
    DRect a = GetRect();
    // Exchanges width and height about the centre: (0, 0, 100, 60) becomes (20, -20, 80, 80). Kind
    // 3 is left out because its DrawRect call receives the angle itself.
    if (m_dAngle == 90.0 && m_paint.fillKind != 3) {
        const double cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
        const double hw = (a.bottom - a.top) / 2, hh = (a.right - a.left) / 2;
        a = DRect{cx - hw, cy - hh, cx + hw, cy + hh};
    }
    if (grow != 0) {
        a.left -= grow;
        a.top -= grow;
        a.right += grow;
        a.bottom += grow;
    }
    const int raster = dc->IsPrinting() ? 256 : 64;
    const int printInvert = site ? site->GetInvertFlag() : 0;
    // The casts cut toward zero. Kinds 1 and 3 use this whole-number rectangle, while the picture
    // gets the uncut area.
    DRect whole{double(int(a.left)), double(int(a.top)), double(int(a.right)),
                double(int(a.bottom))};
    const double cx = double((int(whole.left) + int(whole.right)) / 2);
    const double cy = double((int(whole.top) + int(whole.bottom)) / 2);

    switch (m_paint.fillKind) {
    case 1: {
        CTxFDC fdc(dc->GetSafeHdc());
        fdc.SetStyle(nullptr, nullptr, &m_paint);
        fdc.DrawRect(whole, 0.0, cx, cy);
        break;
    }
    case 3: {
        const double rotation = m_paint.rotation;
        const std::int32_t savedRaster = m_paint.raster;
        // The style is changed in place for this one drawing and put back below. The inner block
        // ends the life of fdc, which was given a pointer to m_paint, before the values are
        // restored.
        m_paint.rotation = -rotation;
        m_paint.raster = raster;
        {
            CTxFDC fdc(dc->GetSafeHdc());
            fdc.SetPrinting(printInvert);
            fdc.SetStyle(nullptr, nullptr, &m_paint);
            DRect g = whole;
            g.right += 1;
            g.bottom += 1;
            fdc.DrawRect(g, m_dAngle, cx, cy);
        }
        m_paint.rotation = rotation;
        m_paint.raster = savedRaster;
        break;
    }
    case 4:
        if (m_pPicture)
            DrawPicture(dc, a, printInvert);
        break;
    default: break;
    }
}

void CTxBackGround::DrawPicture(CDC* dc, const DRect& a, int printInvert)
{
    CDIB* dib = m_pPicture->GetDIB();
    // Neither picture nor placeholder loaded: nothing to draw.
    if (!dib || dib->IsEmpty())
        return;
    const int saved = dc->SaveDC();

    PictureStyle& s = m_pictureStyle;
    bool suppressed = false;
    // On screen, a style whose sole transparent colour is 0x00FEFEFE is drawn without
    // transparency. The stored switch itself is turned off, so it must be set again before
    // leaving, and this must come before drawStyle is copied from it.
    if (!dc->IsPrinting() && s.transparentSwitch != 0 && s.transparent[0] == 0x00FEFEFE &&
        s.transparent[1] == PictureStyle::kNoColor && s.transparent[2] == PictureStyle::kNoColor &&
        s.transparent[3] == PictureStyle::kNoColor) {
        s.transparentSwitch = 0;
        suppressed = true;
    }

    const RECT clip{LONG(a.left), LONG(a.top), LONG(a.right), LONG(a.bottom)};
    // Needed because cover and custom placements can reach beyond the area; RestoreDC lifts the
    // clip again.
    dc->IntersectClipRect(&clip);

    std::unique_ptr<CDIB> turned;
    if (m_dAngle == 90.0)
        turned = TurnedCopy(*dib);
    // If turning fails, the unturned bitmap is drawn. Placement is measured on this source, since
    // a turned copy has its width and height exchanged.
    CDIB* source = turned ? turned.get() : dib;

    const Placement p = ComputePlacement(m_nFitMode, source->GetWidth(), source->GetHeight(),
                                         a.left, a.top, a.right, a.bottom, s);
    // The effect copy comes from the image part's routine; the transparent colours it passes
    // through the same effects go to a copy of the style, never into the stored one.
    PictureStyle drawStyle = s;
    std::unique_ptr<CDIB> effect;
    if (CTxImageParts::HasEffects(s))
        effect.reset(CTxImageParts::BuildAdjustedCopy(*source, drawStyle));
    // Without an effect copy the source is drawn with the stored style. Both owners, turned and
    // effect, must live until the drawing is done.
    CDIB* drawn = effect ? effect.get() : source;

    if (p.right > p.left && p.bottom > p.top) {
        const RECT rc{LONG(p.left), LONG(p.top), LONG(p.right), LONG(p.bottom)};
        drawn->DrawTransformed(dc, rc, effect ? &drawStyle : &s, 0, double(p.rotation),
                               dc->IsPrinting(), TRUE, printInvert, 0);
    }

    if (suppressed)
        s.transparentSwitch = 1;
    dc->RestoreDC(saved);
}

// ---- Missing pictures ----------------------------------------------------------------------

QStringList CTxBackGround::CdRomRoots()
{
    if (g_cdRomRootsForTest)
        return *g_cdRomRootsForTest;
    QStringList roots;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return roots;
    const QList<QByteArray> lines = mounts.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // Fields are device, mount point and file system type. "/dev/sr0 /media/My\040Disc iso9660
        // ro 0 0" yields "/media/My Disc/"; the empty piece after the last line break has too few
        // fields and is skipped.
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3)
            continue;
        const bool optical = f[2] == "iso9660" || f[2] == "udf" || f[0].startsWith("/dev/sr");
        if (!optical)
            continue;
        // Mount points escape spaces as \040.
        QString dir = QString::fromUtf8(f[1]).replace(QStringLiteral("\\040"), QStringLiteral(" "));
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        roots << dir;
    }
    return roots;
}

void CTxBackGround::SetCdRomRootsForTest(const QStringList* roots)
{
    g_cdRomRootsForTest = roots;
}

// root is left untouched when no disc is mounted.
bool CTxBackGround::FindFirstCdRomDrive(QString& root)
{
    const QStringList roots = CdRomRoots();
    if (roots.isEmpty())
        return false;
    root = roots.first();
    return true;
}

QString CTxBackGround::FindMissingPicture(const std::string& storedPath)
{
    const QString stored = cp932::ToQString(storedPath);
    cataloguepicture::Location where;
    // A path that Split does not accept, or a search that finds nothing, ends at the placeholder
    // without the message below, which names the picture found.
    if (cataloguepicture::Split(stored, where)) {
        const QString found = cataloguepicture::Search(
            where.relative, ResString(kIdsBackground) + ResString(kIdsInsertCd));
        if (!found.isEmpty()) {
            AfxMessageBox(QStringLiteral("背景画像は、%1 です。").arg(where.name), MB_OK);
            return found;
        }
    }
    return cataloguepicture::Placeholder(stored);
}
