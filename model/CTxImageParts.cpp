/*
 * Keeps a picture in a rectangle and draws it with tone, colour, frame and block effects. The
 * picture item is the source; from it RebuildDisplay derives a reduced copy for large pictures and
 * an adjusted copy with the effects worked in, and it must run after a change of picture, style or
 * frame colour. Drawing picks the adjusted copy, else the reduced one, else the picture itself,
 * while printing goes back to full size. Copies of the part can share all three bitmaps, so
 * effects are worked into fresh duplicates and not into a bitmap already held. Reading accepts
 * older layouts and looks a missing picture up by its stored path.
 */
#include "CTxImageParts.h"

#include "CTxBackGround.h"
#include "CTxBlockEffectFrame.h"
#include "CTxEditSite.h"
#include "CTxImageItem.h"
#include "CataloguePicture.h"
#include "PartAttributes.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"
#include "graphics/CTxFDC.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"
#include "platform/WinGdi.h"
#include "res/StringTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

QUORVI_IMPLEMENT_SERIAL(CTxImageParts, CTxRectParts, CTxParts::kSchema)

namespace {

constexpr UINT kIdsInsertCd = 42154;

// Read by the print workers of a job at once: -1 until the setting is read.
std::atomic<int> g_useSmallImage{-1};

// Adds a holder and passes the pointer through, null included. Each holder gives its share back
// with CDIB::ReleaseShared.
CDIB* ShareDib(CDIB* dib)
{
    if (dib)
        ++dib->ShareCount();
    return dib;
}

// A byte copy with share count 1; null when it cannot be made.
CDIB* DuplicateDib(const CDIB* dib)
{
    if (!dib)
        return nullptr;
    auto* copy = new (std::nothrow) CDIB;
    if (!copy)
        return nullptr;
    // An empty bitmap gives an empty copy, not null; null is kept for a failed allocation or a
    // failed Copy.
    if (!dib->IsEmpty() && !copy->Copy(*dib)) {
        delete copy;
        return nullptr;
    }
    copy->ShareCount() = 1;
    return copy;
}

// The picture with black replaced by the frame colour; null when it cannot be made.
CDIB* RecolouredCopy(const CDIB& picture, COLORREF colour)
{
    CDIB* copy = DuplicateDib(&picture);
    if (copy)
        copy->ReplaceColor(RGB(0, 0, 0), colour);
    return copy;
}

// The parts of the style that decide the pixels of the adjusted copy.
bool SameAdjustment(const PictureStyle& a, const PictureStyle& b)
{
    // Called with the new style as a and the style behind the present copy as b. Transparent
    // colours and tolerance are left out because they do not change pixels. The colorize colour
    // counts only while the switch is on: with it off in both styles, going from red to blue keeps
    // the copy.
    if (a.contrast != b.contrast || a.brightness != b.brightness || a.gamma != b.gamma ||
        a.colorizeSwitch != b.colorizeSwitch || a.lightTone != b.lightTone)
        return false;
    if (a.colorizeSwitch != 0 && a.colorizeColor != b.colorizeColor)
        return false;
    if (a.dieCutShape != 0 && a.dieCutOption != 0 && a.dieCutShape != b.dieCutShape)
        return false;
    return true;
}

// Compares the item and the adjusted copy by address, and both styles byte by byte, so the padding
// fields of PictureStyle take part in the comparison too.
class CTxImageCacheKey : public CTxCacheKey {
public:
    const CTxImageItem* item = nullptr;
    PictureStyle style;
    PictureStyle display;
    const CDIB* adjusted = nullptr;
    bool operator==(const CTxImageCacheKey& o) const
    {
        return item == o.item && std::memcmp(&style, &o.style, sizeof style) == 0 &&
            std::memcmp(&display, &o.display, sizeof display) == 0 && adjusted == o.adjusted;
    }
};

std::uint32_t Word(const std::uint32_t* w, int i)
{
    return w[i];
}

// The double fills words i and i + 1. It is copied out bytewise because the word array need not be
// aligned for a double.
double GammaOf(const std::uint32_t* w, int i)
{
    double g = 1.0;
    std::memcpy(&g, w + i, sizeof g);
    return g;
}

} // namespace

CTxImageParts::CTxImageParts()
{
    CTxBackGround::InitPictureStyle(m_style);
    CTxBackGround::InitPictureStyle(m_displayStyle);
}

// Leaves the picture item, both derived bitmaps and the path at their defaults; Clone fills them
// in, since it knows whether they are to be shared or duplicated.
CTxImageParts::CTxImageParts(const CTxImageParts& other)
    : CTxRectParts(other), m_style(other.m_style), m_displayStyle(other.m_displayStyle),
      m_wImageFlags(other.m_wImageFlags), m_frameColor(other.m_frameColor)
{ }

CTxImageParts::~CTxImageParts()
{
    Release();
}

void CTxImageParts::ReleaseCopies()
{
    CDIB::ReleaseShared(m_pAdjusted);
    CDIB::ReleaseShared(m_pReduced);
}

// The path goes with the picture, so a caller that wants to keep one must set it after this call,
// as LoadFile does.
void CTxImageParts::Release()
{
    ReleaseCopies();
    CTxImageItem::Release(m_pItem);
    m_path.clear();
    m_strSourceFile.clear();
}

void CTxImageParts::SetSourceFile(const QString& path)
{
    // Only the CP932 form is written by Serialize. The QString keeps characters that code page
    // cannot hold, and lasts as long as this object holds it in memory.
    m_path = cp932::FromQString(path);
    m_strSourceFile = path;
}

QString CTxImageParts::GetSourceFile() const
{
    return m_strSourceFile.isEmpty() ? cp932::ToQString(m_path) : m_strSourceFile;
}

// ---- Picture -------------------------------------------------------------------------------

int CTxImageParts::LoadFile(const QString& path, int (*photoCDOptions)(int*, int*))
{
    Release();
    // Set before the load is tried, so the path remains known when the load fails. The item
    // remains as well, without a bitmap.
    m_path = cp932::FromQString(path);
    m_pItem = new CTxImageItem;
    m_pItem->AddRef();
    if (!m_pItem->LoadFile(path, photoCDOptions))
        return 0;
    RebuildDisplay();
    return 1;
}

int CTxImageParts::AttachDIB(CGlobalMem& block, const QByteArray& fileBytes)
{
    if (block.IsNull())
        return 0;
    // Comes after the null check, so a null block leaves the present picture alone. A block
    // refused later has already cost the part its old picture.
    Release();
    m_pItem = new CTxImageItem;
    m_pItem->AddRef();
    if (!m_pItem->AttachDIB(block, fileBytes))
        return 0;
    RebuildDisplay();
    return 1;
}

CDIB* CTxImageParts::GetDIB() const
{
    return m_pItem ? m_pItem->GetDIB() : nullptr;
}

void CTxImageParts::SetDecorativeFrame(int on)
{
    if (on)
        m_wImageFlags |= kDecorativeFrame;
    else
        m_wImageFlags &= WORD(~kDecorativeFrame);
}

// Three conditions must hold: the decorative flag, a bitmap with contents, and one bit per pixel.
// Such a picture is recoloured with the frame colour in place of the tone effects.
int CTxImageParts::IsMonochromeFrame() const
{
    const CDIB* dib = GetDIB();
    return IsDecorativeFrame() && dib && !dib->IsEmpty() && dib->GetBitCount() == 1 ? 1 : 0;
}

void CTxImageParts::SetFrameColor(COLORREF color)
{
    if (!IsMonochromeFrame())
        return;
    m_frameColor = color;
    RebuildDisplay();
}

int CTxImageParts::GetUseSmallImage()
{
    int use = g_useSmallImage.load();
    if (use < 0) {
        use =
            CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("UseSmallImage"), 0)
            ? 1
            : 0;
        // A setting made meanwhile wins over the one read.
        int unread = -1;
        // On failure compare_exchange_strong puts the stored value into unread. If this thread
        // read 0 while SetUseSmallImage(1) ran, the exchange fails, unread becomes 1 and 1 is
        // answered.
        if (!g_useSmallImage.compare_exchange_strong(unread, use))
            use = unread;
    }
    return use;
}

void CTxImageParts::SetUseSmallImage(int on)
{
    // Parts that exist already keep the copies they have until their next RebuildDisplay.
    g_useSmallImage = on ? 1 : 0;
}

// ---- Display copies ------------------------------------------------------------------------

bool CTxImageParts::HasEffects(const PictureStyle& s)
{
    // Lists what needs an adjusted copy. Frame, transparent colours and tolerance are missing
    // because they are applied while drawing. A die-cut shape counts only together with its
    // option.
    return s.brightness != 0 || s.contrast != 0 || s.lightTone != 0 || s.gamma != 1.0 ||
        s.colorizeSwitch != 0 || (s.dieCutShape != 0 && s.dieCutOption != 0);
}

void CTxImageParts::BuildReducedCopy()
{
    const CDIB* dib = GetDIB();
    int w = 0, h = 0;
    // w stays 0 when no reduced copy is wanted: the setting is off, there is no picture, or both
    // sides fit.
    if (GetUseSmallImage() && dib && !dib->IsEmpty() &&
        (dib->GetWidth() > kReducedSide || dib->GetHeight() > kReducedSide)) {
        const int pw = int(dib->GetWidth()), ph = int(dib->GetHeight());
        if (pw >= ph) {
            w = kReducedSide;
            // The longer side becomes kReducedSide and the other follows in proportion, so 4000 by
            // 1000 gets a height of a quarter of it. The product is formed in 64 bits to avoid
            // overflow, and the minimum of 2 keeps a very thin picture from shrinking to nothing.
            h = std::max(2, int(std::int64_t(ph) * kReducedSide / pw));
        } else {
            h = kReducedSide;
            w = std::max(2, int(std::int64_t(pw) * kReducedSide / ph));
        }
    }
    // A copy of the right size is kept without looking at its pixels. That holds because loading
    // another picture goes through Release, which drops the copy first.
    if (m_pReduced && (w == 0 || m_pReduced->GetWidth() != w || m_pReduced->GetHeight() != h))
        CDIB::ReleaseShared(m_pReduced);
    if (w == 0 || m_pReduced)
        return;
    CWaitCursor wait;
    CGlobalMem small = ResampleDIB(dib->GetHandle(), w, h);
    // Without a reduced copy the callers fall back to the full picture, so a failure here costs
    // speed or memory but no output.
    if (small.IsNull())
        return;
    auto* reduced = new (std::nothrow) CDIB;
    if (!reduced)
        return;
    if (reduced->SetBits(small) != 0) {
        delete reduced;
        return;
    }
    reduced->ShareCount() = 1;
    m_pReduced = reduced;
}

// Puts the transparent colours through the steps the pixels go through, tone first and then
// colorize; otherwise they would no longer match the pixels they are to hide. The colours must
// still be the unadjusted ones, as a second pass would shift them again.
void CTxImageParts::AdjustTransparentColours(const CDIB& picture, PictureStyle& s)
{
    if (s.transparentSwitch == 0)
        return;
    for (COLORREF& c : s.transparent) {
        if (c == PictureStyle::kNoColor)
            continue;
        c = picture.AdjustToneColor(s.contrast, s.brightness, s.gamma, s.lightTone, c);
        if (s.colorizeSwitch != 0)
            c = CDIB::ColorizeColor(GetRValue(s.colorizeColor), GetGValue(s.colorizeColor),
                                    GetBValue(s.colorizeColor), c);
    }
}

// Rewrites the transparent colours in s to fit the returned copy, so copy and style must be used
// together. When no copy can be made, s is left as it was.
CDIB* CTxImageParts::BuildAdjustedCopy(const CDIB& picture, PictureStyle& s)
{
    CWaitCursor wait;
    CDIB* copy = DuplicateDib(&picture);
    if (!copy)
        return nullptr;
    const bool tone = s.brightness != 0 || s.contrast != 0 || s.gamma != 1.0 || s.lightTone != 0;
    AdjustTransparentColours(picture, s);
    if (tone)
        copy->AdjustTone(s.contrast, s.brightness, s.gamma, s.lightTone);
    if (s.colorizeSwitch != 0)
        copy->Colorize(GetRValue(s.colorizeColor), GetGValue(s.colorizeColor),
                       GetBValue(s.colorizeColor));
    return copy;
}

void CTxImageParts::RebuildDisplay()
{
    CDIB* picture = GetDIB();
    // Without a picture the derived copies and the display style stay untouched.
    if (!m_pItem || !picture || picture->IsEmpty())
        return;
    BuildReducedCopy();
    const CDIB& source = m_pReduced ? *m_pReduced : *picture;

    // A monochrome frame takes this route before the effects are looked at, so tone and colorize
    // settings do not reach its pixels.
    if (IsMonochromeFrame()) {
        CDIB::ReleaseShared(m_pAdjusted);
        m_pAdjusted = RecolouredCopy(source, m_frameColor);
        m_displayStyle = m_style;
        return;
    }
    // With no adjusted copy, DrawImage uses the reduced copy or the picture with m_style itself.
    if (!HasEffects(m_style)) {
        CDIB::ReleaseShared(m_pAdjusted);
        return;
    }
    if (m_pAdjusted && SameAdjustment(m_style, m_displayStyle)) {
        // The pixels stay; the transparent colours and the tolerance are taken from the new
        // style, its colours passed through the copy's effects, so that a change of them shows
        // at once, as the picture shows after it is opened again.
        m_displayStyle = m_style;
        AdjustTransparentColours(source, m_displayStyle);
        return;
    }
    // The display style restarts from m_style, whose transparent colours are unadjusted. If the
    // copy fails, m_pAdjusted is null and drawing falls back to the plain picture with m_style,
    // whose colours still match it.
    CDIB::ReleaseShared(m_pAdjusted);
    m_displayStyle = m_style;
    m_pAdjusted = BuildAdjustedCopy(source, m_displayStyle);
}

// Answers the bitmap to draw and fills style with the matching settings. The result belongs either
// to the part or to temp, so temp must outlive its use. Null means there is no adjusted copy, and
// style is then not set.
CDIB* CTxImageParts::GetDrawSource(CDC* dc, PictureStyle& style, std::unique_ptr<CDIB>& temp)
{
    temp.reset();
    if (!m_pAdjusted)
        return nullptr;
    const CDIB* picture = GetDIB();
    // If there is no reduced copy, the adjusted one was made from the full picture and serves the
    // printer as well.
    if (!dc || !dc->IsPrinting() || !m_pReduced || !picture || picture->IsEmpty()) {
        style = m_displayStyle;
        return m_pAdjusted;
    }
    // The adjusted copy came from the reduced picture, so the effects are worked out again at full
    // size. The result goes into temp and not into the part, because print workers can run at
    // once.
    if (IsMonochromeFrame()) {
        temp.reset(RecolouredCopy(*picture, m_frameColor));
        style = m_style;
    } else if (HasEffects(m_style)) {
        style = m_style;
        temp.reset(BuildAdjustedCopy(*picture, style));
    }
    // The full-size copy could not be made: print the smaller one with its own style.
    if (!temp) {
        style = m_displayStyle;
        return m_pAdjusted;
    }
    return temp.get();
}

// ---- Missing pictures ----------------------------------------------------------------------

int CTxImageParts::FindCdromDrive(QString& root)
{
    return CTxBackGround::FindFirstCdRomDrive(root) ? 1 : 0;
}

QString CTxImageParts::ResolveImagePath(const std::string& storedPath)
{
    const QString stored = cp932::ToQString(storedPath);
    cataloguepicture::Location where;
    // Only a path that Split recognises is searched for. When the picture is found, a message
    // names its category, folder and file; otherwise the placeholder's path is answered. Serialize
    // calls this, so the message can appear while a document is being read.
    if (cataloguepicture::Split(stored, where)) {
        const QString found = cataloguepicture::Search(
            where.relative, QStringLiteral("イラスト") + ResString(kIdsInsertCd));
        if (!found.isEmpty()) {
            AfxMessageBox(QStringLiteral("イラストは、") + where.category + QLatin1Char('\\') +
                              where.folder + QLatin1Char('\\') + where.name +
                              QStringLiteral(" です。"),
                          MB_OK);
            return found;
        }
    }
    return cataloguepicture::Placeholder(stored);
}

// ---- Stored form ---------------------------------------------------------------------------

void CTxImageParts::ReadPictureStyle(CArchive& ar, UINT schema, PictureStyle& s)
{
    // From schema 4 on the structure is stored as its raw bytes, so its size and field order are
    // part of the file format.
    if (schema >= 4) {
        ar.ReadExact(&s, UINT(sizeof(PictureStyle)));
        ClampStoredPictureStyle(s);
        return;
    }
    std::uint32_t w[22] = {};
    // The counts follow from the fields read below. Schema 0 ends with gamma in words 12 and 13,
    // which makes 14. Schema 1 adds three transparent colours, the die-cut option and two colorize
    // words, which makes 20. Schemas 2 and 3 add two ignored words, which makes 22.
    const int words = schema == 0 ? 14 : schema == 1 ? 20 : 22;
    ar.ReadExact(w, UINT(words * 4));
    // Supplies the fields the old record lacks, such as transparent colours 1 to 3 for schema 0.
    CTxBackGround::InitPictureStyle(s);
    s.padding1 = 0;
    s.padding2 = 0;
    s.reserved3 = 0;
    s.frameSwitch = std::int32_t(Word(w, 0));
    s.frameColor = Word(w, 1);
    s.frameWidth = std::int32_t(Word(w, 2));
    s.transparentSwitch = std::int32_t(Word(w, 3));
    s.transparent[0] = Word(w, 4);
    int next = 5;
    if (schema >= 1) {
        s.transparent[1] = Word(w, 5);
        s.transparent[2] = Word(w, 6);
        s.transparent[3] = Word(w, 7);
        next = schema == 1 ? 8 : 9; // schemas 2 and 3 carry an ignored word
    }
    s.tolerance = 0;
    s.dieCutShape = std::uint16_t(Word(w, next) & 0xFFFF);
    s.sizeX = std::int32_t(Word(w, next + 1));
    s.sizeY = std::int32_t(Word(w, next + 2));
    s.offsetX = std::int32_t(Word(w, next + 3));
    s.offsetY = std::int32_t(Word(w, next + 4));
    // From here next moves with the schema. In schema 2 the die-cut shape is word 9, so the option
    // is 14, brightness 15, contrast 16, the ignored word 17, gamma 18 and 19, and colorize 20 and
    // 21.
    next += 5;
    s.dieCutOption = 0;
    if (schema >= 1)
        s.dieCutOption = std::int32_t(Word(w, next++));
    s.brightness = std::int32_t(Word(w, next++));
    s.contrast = std::int32_t(Word(w, next++));
    if (schema >= 2)
        ++next; // ignored word
    s.gamma = GammaOf(w, next);
    next += 2;
    s.colorizeSwitch = 0;
    s.colorizeColor = 0;
    if (schema >= 1) {
        s.colorizeSwitch = std::int32_t(Word(w, next));
        s.colorizeColor = Word(w, next + 1);
    }
    ClampStoredPictureStyle(s);
}

void CTxImageParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar.Write(&m_style, UINT(sizeof(PictureStyle)));
        if (m_pItem) {
            m_pItem->Serialize(ar);
        } else {
            // It writes kind 0 and the no-picture form. The reader has no marker for a missing
            // item and reads one in any case, so leaving it out would shift all that follows.
            CTxImageItem empty; // keeps the record complete: an item without picture
            empty.Serialize(ar);
        }
        ar << m_path << m_wImageFlags << std::int32_t(m_frameColor);
        return;
    }

    UINT schema = ar.GetObjectSchema();
    // Put back after it is fetched, so that code asking for it later gets the same number. Without
    // a schema the record is read as the current layout.
    ar.SetObjectSchema(schema);
    if (schema == CArchive::kNoSchema)
        schema = CTxParts::kSchema & ~VERSIONABLE_SCHEMA;

    Release();
    // Cleared first because older schemas store neither field.
    m_wImageFlags = 0;
    m_frameColor = 0;
    ReadPictureStyle(ar, schema, m_style);
    m_displayStyle = m_style;
    m_pItem = new CTxImageItem;
    m_pItem->AddRef();
    m_pItem->Serialize(ar);
    if (schema >= 3)
        ar >> m_path;
    if (schema >= 4)
        ar >> m_wImageFlags;
    if (schema >= 5) {
        std::int32_t colour = 0;
        ar >> colour;
        m_frameColor = COLORREF(colour);
    }
    // Loads through the item and not through this part's own LoadFile, which would replace m_path.
    // The stored path thus survives even when a placeholder is shown, and is written again on the
    // next save.
    if (!m_pItem->HasBitmap() && !m_path.empty())
        m_pItem->LoadFile(ResolveImagePath(m_path));
    RebuildDisplay();
}

// ---- Geometry ------------------------------------------------------------------------------

void CTxImageParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    CTxRectParts::Scale(site, sx, sy, cx, cy);
}

int CTxImageParts::ComputeHandleDrag(CTxEditSite* site, int handle, double dx, double dy,
                                     double* sx, double* sy)
{
    // The box of an image part is never mirrored (a flip only sets the flags and the handles
    // lie where the plain rectangle has them), so a handle drag is the rectangle's own, mirrored
    // or not.
    return DragHandleReporting(site, handle, dx, dy, sx, sy);
}

void CTxImageParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    ComputeHandleDrag(site, handle, dx, dy, nullptr, nullptr);
}

void CTxImageParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    // Without a given centre the part turns about the middle of its own points.
    const DPoint c = centre ? *centre : GetPointsBox().Center();
    const int mirror = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
    const bool oneMirror = mirror == kMirrorHorizontal || mirror == kMirrorVertical;
    DPoint* pts = GetDisplayPoints();
    const int n = GetPointCount();
    // The points are turned back to the upright position before the angle changes, then out to the
    // new angle about the same centre.
    if (m_dAngle != 0.0)
        RotatePoints(PartDegreesToRadians(-m_dAngle), c.x, c.y, pts, n);
    // With one mirror the stored angle runs the other way. At 30 degrees, turning by 20 stores 10,
    // and GetDrawingAngle goes from 330 to 350, still 20 forward; unmirrored, or with both
    // mirrors, it stores 50.
    m_dAngle = NormalizeAngle(oneMirror ? m_dAngle - degrees : m_dAngle + degrees);
    if (m_dAngle != 0.0)
        RotatePoints(PartDegreesToRadians(m_dAngle), c.x, c.y, pts, n);
    CommitDisplayPoints(1);
    // Mirroring both ways equals a half turn, so together with 180 degrees it is the plain
    // position, and flags and angle are reset to say so.
    if (m_dAngle == 180.0 && mirror == (kMirrorHorizontal | kMirrorVertical)) {
        m_wFlags &= WORD(~(kMirrorHorizontal | kMirrorVertical));
        m_dAngle = 0.0;
        UpdateDisplayPoints();
    }
}

void CTxImageParts::RestoreAspectRatio()
{
    const CDIB* dib = GetDIB();
    if (!dib || dib->IsEmpty() || dib->GetWidth() <= 0 || m_points.size() < 2)
        return;
    // The outline is measured before and after, so the part can be moved back to the same top-left
    // corner; a turned box would shift when its size changes.
    DPoint before[4];
    GetOutlineBounds(before, 0.0);
    DRect b0;
    GetPointsBounds(b0, before, 4);

    const double r = double(dib->GetHeight()) / double(dib->GetWidth());
    DRect box = GetRect();
    const double w = box.Width(), h = box.Height();
    // Shrinks the side that is too long. For a 200 by 100 picture r is 0.5: a box of 100 by 100
    // becomes 100 by 50, and one of 300 by 100 becomes 200 by 100. The minimum of 1 keeps the box
    // from collapsing.
    if (w > 0.0 && r < h / w)
        box.bottom = box.top + std::max(1.0, w * r);
    else
        box.right = box.left + std::max(1.0, h / r);
    SetRect(box);

    DPoint after[4];
    GetOutlineBounds(after, 0.0);
    DRect b1;
    GetPointsBounds(b1, after, 4);
    const double dx = b0.left - b1.left, dy = b0.top - b1.top;
    for (DPoint& p : m_points)
        p = DPoint{p.x + dx, p.y + dy};
    UpdateDisplayPoints();
}

void CTxImageParts::SetNaturalSize(const DPoint* limit, CTxEditSite*)
{
    const CDIB* dib = GetDIB();
    if (!dib || dib->IsEmpty() || m_points.size() < 2)
        return;
    // One pixel counts as one unit. With a limit of 400 by 300 an 800 by 400 picture has k = 2 and
    // becomes 400 by 200; a picture within the limit is not enlarged. The top-left corner of the
    // rectangle stays.
    double w = double(dib->GetWidth()), h = double(dib->GetHeight());
    if (limit && limit->x > 0.0 && limit->y > 0.0 && (w > limit->x || h > limit->y)) {
        const double k = std::max(w / limit->x, h / limit->y);
        w /= k;
        h /= k;
    }
    const DRect box = GetRect();
    SetRect(DRect{box.left, box.top, box.left + std::max(10.0, w), box.top + std::max(10.0, h)});
}

void CTxImageParts::DrawRotateFeedback(CTxEditSite* site, double degrees)
{
    const int mirror = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
    const bool oneMirror = mirror == kMirrorHorizontal || mirror == kMirrorVertical;
    // Negated under the same condition as in Rotate, so the preview turns the way the part will.
    CTxRectParts::DrawRotateFeedback(site, oneMirror ? -degrees : degrees);
}

int CTxImageParts::IsEmpty()
{
    // Asks for an item, not for a bitmap: a part whose load failed does not count as empty, though
    // DrawImage paints nothing for it.
    return m_pItem ? 0 : 1;
}

void CTxImageParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

void CTxImageParts::GetOutlineBounds(DPoint* out, double margin)
{
    if (m_style.frameSwitch != 0)
        margin = std::max(margin, 0.6 * double(m_style.frameWidth));
    GetBoundingPolygon(out, margin);
}

// ---- Copies and attributes -----------------------------------------------------------------

CTxParts* CTxImageParts::Clone(int arg)
{
    auto* copy = new CTxImageParts(*this);
    // A nonzero arg shares the item and both bitmaps by count, which makes a snapshot cheap. Zero
    // duplicates them, and a duplicate that cannot be made is null, so the copy then draws from
    // what it has.
    if (arg) {
        copy->m_pItem = m_pItem;
        if (m_pItem)
            m_pItem->AddRef();
        copy->m_pAdjusted = ShareDib(m_pAdjusted);
        copy->m_pReduced = ShareDib(m_pReduced);
    } else {
        if (m_pItem) {
            copy->m_pItem = m_pItem->Clone();
            // A cloned item starts with a count of 0, so the copy has to register as its owner.
            copy->m_pItem->AddRef();
        }
        copy->m_pAdjusted = DuplicateDib(m_pAdjusted);
        copy->m_pReduced = DuplicateDib(m_pReduced);
    }
    copy->m_path = m_path;
    copy->m_wImageFlags = m_wImageFlags;
    copy->m_frameColor = m_frameColor;
    return copy;
}

int CTxImageParts::GetAttribute(int id, void* out, std::intptr_t)
{
    switch (id) {
    // The id settles the type behind out: the caller must supply room for the matching structure.
    case kAttrBlockEffect: *static_cast<BlockEffectStyle*>(out) = m_blockEffect; return 0;
    case kAttrPictureStyle: *static_cast<PictureStyle*>(out) = m_style; return 1;
    default: return 0;
    }
}

int CTxImageParts::SetAttribute(int id, const void* in, std::intptr_t)
{
    switch (id) {
    case kAttrBlockEffect: m_blockEffect = *static_cast<const BlockEffectStyle*>(in); return 0;
    case kAttrPictureStyle:
        m_style = *static_cast<const PictureStyle*>(in);
        // The adjusted copy belongs to the old style, so it is brought up to date before the next
        // drawing.
        RebuildDisplay();
        return 1;
    default: return 0;
    }
}

// ---- Drawing -------------------------------------------------------------------------------

int CTxImageParts::GetDrawingAngle() const
{
    const int mirror = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
    const double a =
        (mirror == kMirrorHorizontal || mirror == kMirrorVertical) ? 360.0 - m_dAngle : m_dAngle;
    // The remainder turns the 360 of an unrotated, mirrored part into 0. Fractions are cut off:
    // 30.7 is drawn at 30, or at 329 with one mirror.
    return int(a) % 360;
}

void CTxImageParts::DrawImage(CDC& dc, CTxEditSite*, int printing)
{
    const CDIB* picture = GetDIB();
    // Neither the picture nor the placeholder could be loaded: nothing to draw.
    if (!picture || picture->IsEmpty() || m_points.size() < 2)
        return;
    const DRect box = GetRect();
    const RECT rc{LONG(box.left), LONG(box.top), LONG(box.right), LONG(box.bottom)};
    const int angle = GetDrawingAngle();
    const int flags = m_wFlags & (kMirrorHorizontal | kMirrorVertical);
    const BOOL realize = dc.IsPrinting() ? TRUE : FALSE;

    if (m_pAdjusted) {
        PictureStyle style;
        std::unique_ptr<CDIB> temp;
        // style comes back with transparent colours that fit this bitmap; passing m_style here
        // would miss those that the effects have shifted.
        CDIB* source = GetDrawSource(&dc, style, temp);
        if (source)
            source->DrawTransformed(&dc, rc, &style, flags, double(angle), realize, TRUE, FALSE,
                                    -1);
    } else {
        // The reduced copy is for the screen only. The check at the top ensures that GetDIB is not
        // null here.
        CDIB* source = (!dc.IsPrinting() && m_pReduced) ? m_pReduced : GetDIB();
        source->DrawTransformed(&dc, rc, &m_style, flags, double(angle), realize, TRUE, printing,
                                -1);
    }

    // Drawn after the picture so the picture does not cover it, and turned by the same
    // whole-degree angle about the centre of the box.
    if (m_style.frameSwitch != 0) {
        LineStyle line;
        line.kind = 1;
        line.width = double(m_style.frameWidth);
        line.color = m_style.frameColor;
        PaintStyle none;
        CTxFDC::InitStyles(nullptr, nullptr, &none);
        none.fillKind = 0;
        CTxFDC fdc(dc.GetSafeHdc());
        fdc.SetStyle(&line, nullptr, &none);
        const DPoint c = box.Center();
        fdc.DrawRect(box, double(angle), c.x, c.y);
    }
}

void CTxImageParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || !m_pItem)
        return;
    const int invert = site ? site->GetInvertFlag() : 0;
    // Without a block effect the part is painted directly, and no cache key is made.
    if (!m_blockEffect.HasEffect()) {
        DrawImage(*dc, site, invert);
        return;
    }
    // Builds a key from the part's present state. It serves both to label a new cache entry and to
    // test an old one, so the two cannot differ in what they cover.
    auto makeKey = [this]() {
        auto key = std::make_unique<CTxImageCacheKey>();
        key->item = m_pItem;
        key->style = m_style;
        key->display = m_displayStyle;
        key->adjusted = m_pAdjusted;
        return key;
    };
    CTxBlockEffectParams params;
    params.margin = 5.0;
    params.iterations = 50;
    params.strength = m_blockEffect.blur;
    params.sides = m_blockEffect.options;
    params.rectKey = true;
    params.angle = m_dAngle;
    params.flags = m_wFlags;
    params.drawShape = [this, site](CDC& target, int printing) {
        DrawImage(target, site, printing);
    };
    // A key of another class fails the cast and counts as no match. A frame colour change shows up
    // through the adjusted copy's address, since the colour itself is not in the key.
    params.matchClassKey = [makeKey](const CTxCacheKey* key) {
        const auto* k = dynamic_cast<const CTxImageCacheKey*>(key);
        return k && *k == *makeKey();
    };
    params.makeClassKey = [makeKey]() -> std::unique_ptr<CTxCacheKey> { return makeKey(); };
    CTxBlockEffectFrame::Draw(*this, dc, site, params);
}
