/*
 * Holds one rectangular frame whose content is, depending on m_nKind, text, a picture, a barcode,
 * a QR code or a postal customer barcode. SetContent switches the kind and passes the text to
 * m_strMerged or to the embedded code part, loading a picture through LoadImageFile when the file
 * exists. Bitmaps are kept apart for screen and print, while a metafile is shared by both. Copying
 * and Serialize depend on m_nGroup, m_nKind and m_bPictureFile agreeing with the pictures held,
 * and the geometry overrides respect m_bLock.
 */
#include "CTxFrameParts.h"

#include "model/MirrorGeometry.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "graphics/CWMF.h"
#include "graphics/StoredNumbers.h"
#include "model/CTxEditSite.h"
#include "model/PartAttributes.h"
#include "platform/Cp932.h"

#include <QFileInfo>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

QUORVI_IMPLEMENT_SERIAL(CTxFrameParts, CTxRectParts, CTxParts::kSchema)

namespace {

QString PathOf(const std::string& cp932)
{
    return QString::fromStdString(cp932::ToUtf8(cp932));
}

// The path is CP932 text and is converted for Qt first. An empty path or a folder counts as no
// file.
bool FileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(PathOf(path)).isFile();
}

// Case-insensitive comparison of two CP932 texts (only single-byte letters fold).
bool SameTextNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // The second byte of a double-byte character can look like an ASCII letter: 0x83 0x41 and
        // 0x83 0x61 are different characters, though folding byte by byte would make them equal.
        // Pairs are therefore compared exactly and skipped together.
        const bool lead = (x >= 0x81 && x <= 0x9F) || (x >= 0xE0 && x <= 0xFC);
        if (lead) {
            if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
        if (fold(x) != fold(y))
            return false;
    }
    return true;
}

// Keeps at most 31 bytes of the name; the cleared buffer guarantees the terminating zero and
// leaves no remains of a longer old name.
void CopyFace(char (&face)[32], const std::string& name)
{
    std::memset(face, 0, sizeof face);
    std::memcpy(face, name.data(), std::min<std::size_t>(name.size(), sizeof face - 1));
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

CTxFrameParts::CTxFrameParts()
{
    Construct();
}

CTxFrameParts::CTxFrameParts(const DRect& box) : CTxRectParts(box)
{
    Construct();
}

// Replaces the defaults that m_barcode's own constructor gave (JAN-13, check character, digits)
// with a blank state. The empty digit face matters: SetContent takes it as the sign that the
// barcode defaults have not been filled in yet.
void CTxFrameParts::Construct()
{
    m_barcode.m_nSymbology = 0;
    m_barcode.m_strData.clear();
    m_barcode.m_strBarHeight.clear();
    m_barcode.m_strModule.clear();
    m_barcode.m_strRatio.clear();
    m_barcode.m_bCheckChar = m_barcode.m_bQuietZone = m_barcode.m_bShowDigits = 0;
    m_barcode.m_nDigitSize = 0;
    m_barcode.m_bTooSmall = m_barcode.m_nReserved = m_barcode.m_nCode128Cursor = 0;
    std::memset(m_barcode.m_szDigitFace, 0, sizeof m_barcode.m_szDigitFace);
    m_barcode.m_code128 = Code128Record{};
    // Set here because ResetQrSettings does not assign the form itself.
    m_barcode.m_qr.phoneBookForm = QrSettings::kMecard;
    ResetQrSettings();
    ResetTextStyle(GetPointsBox());
}

// Shared by construction, by SetContent when a frame becomes a QR frame, and by loading, where it
// supplies the values for frames without stored QR settings.
void CTxFrameParts::ResetQrSettings()
{
    QrSettings& q = m_barcode.m_qr;
    q.modelCode = 1;
    q.autoCorrect = 1;
    q.reserved = 4;
    q.marginCells = 4;
    q.whiteBackground = 0;
    CTxBarcodeParts::SetQrPreset(q, 0, 1);
}

// Also moves the text box to the given box and returns the text size to 140.0, which is 14 pt in
// tenths of a point. A caller that needs the old text size must read it first.
void CTxFrameParts::ResetTextStyle(const DRect& box)
{
    m_style.Reset();
    m_strSeparator = "\x82\xCC"; // の
    m_reservedList.clear();
    m_textBox = box;
    m_dReserved1 = 100.0;
    m_dTextSize = 140.0;
    m_dReserved2 = 10.0;
}

CTxFrameParts::CTxFrameParts(const CTxFrameParts& o) : CTxRectParts(o)
{
    // Construct gives each member a defined state before the copying starts. Pictures are copied
    // deeply, so that each frame owns its own; the print bitmap is not copied.
    Construct();
    if (o.m_pScreenDib && !o.m_pScreenDib->IsEmpty()) {
        m_pScreenDib = std::make_unique<CDIB>();
        m_pScreenDib->Copy(*o.m_pScreenDib);
    }
    if (o.m_pWmf && !o.m_pWmf->IsEmpty()) {
        m_pWmf = std::make_unique<CWMF>();
        m_pWmf->Copy(*o.m_pWmf);
    }
    m_bPictureFile = o.m_bPictureFile;
    m_bDieCut = o.m_bDieCut;
    m_nGroup = o.m_nGroup;
    m_barcode.m_nSymbology = o.m_barcode.m_nSymbology;
    // The order in this constructor matters. SetContent drops the pictures copied above and puts
    // default settings into the embedded codes, so the fallback to the source's pictures and the
    // copying of the code fields must both come after it.
    if (o.m_nGroup != 0) {
        // A bound frame derives its picture or code settings afresh.
        m_nKind = -1;
        // With kind -1 and an empty merged text the content counts as changed, so SetContent acts
        // without force.
        m_nField = -1;
        m_strMerged.clear();
        SetContent(o.m_nKind, o.m_strMerged, 0, 0);
        // When the picture cannot be loaded again the copy keeps the one it copied.
        if (o.m_nKind == kImage && !m_pScreenDib && !m_pWmf && o.m_pScreenDib &&
            !o.m_pScreenDib->IsEmpty()) {
            m_pScreenDib = std::make_unique<CDIB>();
            m_pScreenDib->Copy(*o.m_pScreenDib);
            // The flag follows the picture put back: 0 for a bitmap, 1 for a metafile. Serialize
            // uses it to decide whether the picture goes into the document.
            m_bPictureFile = 0;
        }
        if (o.m_nKind == kImage && !m_pScreenDib && !m_pWmf && o.m_pWmf && !o.m_pWmf->IsEmpty()) {
            m_pWmf = std::make_unique<CWMF>();
            m_pWmf->Copy(*o.m_pWmf);
            m_bPictureFile = 1;
        }
    }
    m_nKind = o.m_nKind;
    m_nReserved = o.m_nReserved;
    m_nField = o.m_nField;
    m_strOwnText = o.m_strOwnText;
    m_strMerged = o.m_strMerged;
    m_textBox = o.m_textBox;
    std::copy(std::begin(o.m_rotatedBox), std::end(o.m_rotatedBox), m_rotatedBox);
    m_style = o.m_style;
    m_strSeparator = o.m_strSeparator;
    m_reservedList = o.m_reservedList;
    m_dUnitsPerInch = o.m_dUnitsPerInch;
    m_dAlignOffset = o.m_dAlignOffset;
    m_layout = o.m_layout;
    m_wSavedFlags = o.m_wSavedFlags;
    m_dSavedAngle = o.m_dSavedAngle;
    m_dReserved1 = o.m_dReserved1;
    m_dTextSize = o.m_dTextSize;
    m_dReserved2 = o.m_dReserved2;
    m_nFormatKind = o.m_nFormatKind;
    m_postalBoxes = o.m_postalBoxes;
    // The embedded codes' stored fields.
    const CTxBarcodeParts& b = o.m_barcode;
    // Copied field by field, replacing what Construct and SetContent left. The embedded part's own
    // box is not taken over.
    m_barcode.m_nRequestWidth = b.m_nRequestWidth;
    m_barcode.m_nRequestHeight = b.m_nRequestHeight;
    m_barcode.m_nSymbology = b.m_nSymbology;
    m_barcode.m_strData = b.m_strData;
    m_barcode.m_strBarHeight = b.m_strBarHeight;
    m_barcode.m_strModule = b.m_strModule;
    m_barcode.m_bCheckChar = b.m_bCheckChar;
    m_barcode.m_bQuietZone = b.m_bQuietZone;
    m_barcode.m_bShowDigits = b.m_bShowDigits;
    m_barcode.m_strRatio = b.m_strRatio;
    m_barcode.m_nDigitSize = b.m_nDigitSize;
    m_barcode.m_bTooSmall = b.m_bTooSmall;
    m_barcode.m_nReserved = b.m_nReserved;
    m_barcode.m_nCode128Cursor = b.m_nCode128Cursor;
    std::memcpy(m_barcode.m_szDigitFace, b.m_szDigitFace, sizeof b.m_szDigitFace);
    m_barcode.m_code128 = b.m_code128;
    m_barcode.m_qr = b.m_qr;
    m_customerBar.m_nRequestWidth = o.m_customerBar.m_nRequestWidth;
    m_customerBar.m_nRequestHeight = o.m_customerBar.m_nRequestHeight;
    m_customerBar.m_strData = o.m_customerBar.m_strData;
    m_customerBar.m_dPointSize = o.m_customerBar.m_dPointSize;
    m_customerBar.m_bTooSmall = o.m_customerBar.m_bTooSmall;
    // The bar size texts follow from the point size just copied, so they are rebuilt rather than
    // copied.
    m_customerBar.UpdateSizeTexts();
    m_phoneBook = o.m_phoneBook;
    UpdateDisplayPoints();
}

CTxFrameParts::~CTxFrameParts() = default;

CTxParts* CTxFrameParts::Clone(int)
{
    return new CTxFrameParts(*this);
}

// ---- Content -----------------------------------------------------------------------------------

void CTxFrameParts::SetContent(int kind, const std::string& text, int force, int printing)
{
    // Nothing happens when kind and text are unchanged, which saves loading the picture again.
    // Text that differs only in ASCII letter case counts as unchanged unless force is set.
    // Printing a picture acts each time, because the print bitmap is separate from the screen
    // bitmap.
    const bool act = (kind == kImage && printing) || !SameTextNoCase(text, m_strMerged) ||
        kind != m_nKind || force;
    if (!act)
        return;
    // Kept because m_nKind is overwritten next, and the QR case must know whether the frame was
    // already a QR frame.
    const int previousKind = m_nKind;
    m_nKind = kind;
    if (printing)
        m_pPrintDib.reset();
    else
        m_pScreenDib.reset();
    // Screen and print share the metafile, so it is dropped in both modes, unlike the two bitmaps.
    m_pWmf.reset();
    m_bPictureFile = 0;
    switch (kind) {
    case kText: m_strMerged = text; break;
    case kImage:
        m_strMerged = text;
        // When the file is missing, the path is still kept in m_strMerged and the frame has no
        // picture.
        if (FileExists(text))
            LoadImageFile(text, nullptr, printing);
        break;
    case kCustomerBar:
        m_customerBar.m_strData = text;
        // Each new text starts again from 10.0; fitting to a box is not done here.
        m_customerBar.m_dPointSize = 10.0;
        m_customerBar.UpdateSizeTexts();
        break;
    case kQr:
        m_barcode.m_strData = text;
        // The settings return to their defaults only when the frame becomes a QR frame: a new
        // record's text keeps the user's settings (labels merged one after another share them).
        if (previousKind != kQr || force)
            ResetQrSettings();
        break;
    case kImageWithoutPicture: break;
    default:
        // Barcode kinds lie 2 above the symbology numbers: kind 8 is symbology 6, kNw7, which
        // starts without a check character.
        if (kind >= kBarcodeFirst && kind <= kBarcodeLast) {
            CTxBarcodeParts& b = m_barcode;
            b.m_strData = text;
            // Only a barcode without a digit face gets the defaults. Later texts replace the data
            // alone and keep the settings already made.
            if (b.m_szDigitFace[0] == '\0') {
                CopyFace(b.m_szDigitFace, kFrameDefaultFace);
                b.m_bCheckChar = kind == 8 ? 0 : 1;
                b.m_bQuietZone = 1;
                b.m_bShowDigits = 1;
                b.m_strRatio = "2.5";
                b.m_nDigitSize = 100;
                b.m_nReserved = 0;
                b.m_strBarHeight = CTxBarcodeParts::DefaultBarHeightText(kind - 2);
                b.m_strModule = CTxBarcodeParts::DefaultModuleText(kind - 2);
            }
        }
        break;
    }
}

int CTxFrameParts::LoadImageFile(const std::string& path, cardpicture::PhotoCdOptions options,
                                 int printing)
{
    // The old bitmap is dropped before loading, so a failed load returns 0 and leaves none. An old
    // metafile is not dropped here; SetContent and Serialize clear it beforehand.
    if (printing)
        m_pPrintDib.reset();
    else
        m_pScreenDib.reset();
    m_bPictureFile = 0;
    auto dib = std::make_unique<CDIB>();
    auto wmf = std::make_unique<CWMF>();
    cardpicture::Kind kind = cardpicture::Kind::Bitmap;
    if (!cardpicture::Load(PathOf(path), options, *dib, *wmf, &kind))
        return 0;
    // A metafile goes to m_pWmf whether or not this is for printing, and m_bPictureFile = 1 marks
    // it as a picture that is stored by path only.
    if (kind == cardpicture::Kind::Metafile) {
        m_pWmf = std::move(wmf);
        m_bPictureFile = 1;
        return 1;
    }
    (printing ? m_pPrintDib : m_pScreenDib) = std::move(dib);
    return 1;
}

int IsPhoneBookQrFrame(CTxParts* part)
{
    // A null part or a part of another class gives 0, since the cast then yields null.
    auto* frame = dynamic_cast<CTxFrameParts*>(part);
    return frame && frame->IsPhoneBookQr() ? 1 : 0;
}

// ---- Stored form -------------------------------------------------------------------------------

void CTxFrameParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        // Only a bitmap with a path is written into the document. A metafile is stored as its path
        // and read from the file again on loading.
        const bool pictureBlock = m_nKind == kImage && m_bPictureFile == 0 && m_pScreenDib &&
            !m_pScreenDib->IsEmpty() && !m_strMerged.empty();
        // The reader expects a picture block whenever it finds kImage, flag 0 and a path. Writing
        // kImageWithoutPicture when there is no block keeps it from reading the following fields
        // as a picture.
        int storedKind = m_nKind;
        if (m_nKind == kImage && m_bPictureFile == 0 && !pictureBlock)
            storedKind = kImageWithoutPicture;
        ar << m_nGroup << storedKind << m_nReserved << m_nField << m_strOwnText << m_strMerged
           << m_wSavedFlags << m_dSavedAngle << m_dUnitsPerInch;
        ar << m_textBox.left << m_textBox.top << m_textBox.right << m_textBox.bottom;
        for (double v : m_rotatedBox)
            ar << v;
        // Written as raw memory, so the layout of the style structure is part of the document
        // format, as is that of the postal boxes below.
        ar.Write(&m_style, sizeof m_style);
        ar << m_strSeparator;
        // A list with entries has its size written twice, as an int and as an archive count; an
        // empty one has only the int 0. The reader follows the same rule.
        ar << int(m_reservedList.size());
        if (!m_reservedList.empty()) {
            ar.WriteCount(DWORD(m_reservedList.size()));
            for (int v : m_reservedList)
                ar << v;
        }
        ar << m_dReserved1 << m_dTextSize << m_dReserved2 << m_dAlignOffset;
        ar << m_bPictureFile << m_bDieCut << m_nFormatKind;
        ar.Write(&m_postalBoxes, sizeof m_postalBoxes);
        if (pictureBlock)
            m_pScreenDib->Serialize(ar);
        const CTxBarcodeParts& b = m_barcode;
        ar << b.m_nRequestWidth << b.m_nRequestHeight << b.m_nSymbology << b.m_strData
           << b.m_strBarHeight << b.m_strModule << b.m_bCheckChar << b.m_bQuietZone
           << b.m_bShowDigits << b.m_strRatio << b.m_nDigitSize << b.m_bTooSmall << b.m_nReserved
           << b.m_nCode128Cursor;
        ar.Write(b.m_szDigitFace, sizeof b.m_szDigitFace);
        // These two blocks depend on the symbology and not on m_nKind. The loading branch must
        // test exactly the same conditions, or all later reads shift.
        if (b.m_nSymbology == CTxBarcodeParts::kCode128)
            ar.Write(&b.m_code128, sizeof b.m_code128);
        if (b.m_nSymbology == CTxBarcodeParts::kQr)
            StoreQrSettings(ar, b.m_qr);
        if (m_nGroup == 0 && m_nKind == kQr) {
            ar << m_phoneBook.head;
            for (const std::string& s : m_phoneBook.strings)
                ar << s;
        }
        return;
    }

    const UINT schema = ar.GetObjectSchema();
    // In MFC, reading the schema also clears it, so the value is put back.
    ar.SetObjectSchema(schema);
    const auto refuse = [&ar] { ar.ThrowError(CArchiveException::genericError); };
    m_pScreenDib.reset();
    m_pPrintDib.reset();
    m_pWmf.reset();
    m_screenCache.clear();
    m_printCache.clear();
    int kind = 0;
    ar >> m_nGroup >> kind >> m_nReserved >> m_nField >> m_strOwnText >> m_strMerged >>
        m_wSavedFlags >> m_dSavedAngle >> m_dUnitsPerInch;
    // The kind stays in a local variable until it is checked and kImageWithoutPicture has been
    // turned into kImage. Group, kind and field out of range end the load.
    if (m_nGroup < 0 || m_nGroup > 6 || kind < 0 || kind > kQr || m_nField < -1 ||
        m_nField > kPhoneBookField)
        refuse();
    // Units per inch of the canvas that laid the frame out: 254 (tenths of a millimetre) in
    // every document; anything not a plausible resolution is taken for that.
    if (!std::isfinite(m_dUnitsPerInch) || m_dUnitsPerInch < 1.0 || m_dUnitsPerInch > 100000.0)
        m_dUnitsPerInch = 254.0;
    ar >> m_textBox.left >> m_textBox.top >> m_textBox.right >> m_textBox.bottom;
    for (double& v : m_rotatedBox)
        ar >> v;
    for (double v : {m_textBox.left, m_textBox.top, m_textBox.right, m_textBox.bottom})
        if (!IsStoredCoordinate(v))
            refuse();
    for (double v : m_rotatedBox)
        if (!IsStoredCoordinate(v))
            refuse();
    ar.ReadExact(&m_style, sizeof m_style);
    // The style arrives as raw bytes, so its values are brought into order before use.
    m_style.Sanitize();
    ar >> m_strSeparator;
    int listCount = 0;
    ar >> listCount;
    if (listCount < 0)
        refuse();
    m_reservedList.clear();
    if (listCount != 0) {
        // The loop runs by the archive count; the int before it only tells whether the list is
        // there.
        const DWORD n = ar.ReadCount();
        for (DWORD i = 0; i < n; ++i) {
            int v = 0;
            ar >> v;
            m_reservedList.push_back(v);
        }
    }
    ar >> m_dReserved1 >> m_dTextSize >> m_dReserved2 >> m_dAlignOffset;
    // The text size in tenths of a point, as the style's font size keeps it.
    if (!std::isfinite(m_dTextSize))
        m_dTextSize = 140.0;
    // std::clamp lets a NaN through, since both of its comparisons are false, which is why the
    // test for a finite value comes first.
    m_dTextSize = std::clamp(m_dTextSize, 0.0, 32767.0);
    if (!IsStoredCoordinate(m_dAlignOffset))
        m_dAlignOffset = 0.0;
    ar >> m_bPictureFile;
    if (m_bPictureFile != 0 && m_bPictureFile != 1)
        refuse();
    m_bDieCut = 0;
    // Documents with a schema below 5 have no die-cut flag; reading one would shift the fields
    // after it, so they get 0.
    if (schema >= 5)
        ar >> m_bDieCut;
    ar >> m_nFormatKind;
    ar.ReadExact(&m_postalBoxes, sizeof m_postalBoxes);
    // In memory there is only kImage. The next test still uses the stored kind, which alone tells
    // whether a picture block follows.
    m_nKind = kind == kImageWithoutPicture ? kImage : kind;
    if (kind == kImage && m_bPictureFile == 0 && !m_strMerged.empty()) {
        auto dib = std::make_unique<CDIB>();
        dib->Serialize(ar);
        if (!dib->IsEmpty())
            m_pScreenDib = std::move(dib);
        // The path stays even when its file is gone: the stored picture is shown and stored
        // again with it.
    }
    if (m_nKind == kImage && m_bPictureFile == 1 && FileExists(m_strMerged)) {
        LoadImageFile(m_strMerged, nullptr, 0);
        m_bPictureFile = 1; // as stored, even when the file no longer loads
    }
    CTxBarcodeParts& b = m_barcode;
    ar >> b.m_nRequestWidth >> b.m_nRequestHeight >> b.m_nSymbology >> b.m_strData >>
        b.m_strBarHeight >> b.m_strModule >> b.m_bCheckChar >> b.m_bQuietZone >> b.m_bShowDigits;
    if (b.m_nSymbology == CTxBarcodeParts::kNw7)
        b.m_bCheckChar = 0;
    ar >> b.m_strRatio >> b.m_nDigitSize >> b.m_bTooSmall >> b.m_nReserved >> b.m_nCode128Cursor;
    ar.ReadExact(b.m_szDigitFace, sizeof b.m_szDigitFace);
    // The face was read as raw bytes and may fill the array, so the last byte is forced to end the
    // text.
    b.m_szDigitFace[sizeof b.m_szDigitFace - 1] = '\0';
    b.m_code128 = Code128Record{};
    if (b.m_nSymbology == CTxBarcodeParts::kCode128) {
        ar.ReadExact(&b.m_code128, sizeof b.m_code128);
        // The record has room for 32 codes, so the count may not lead past them.
        b.m_code128.count = std::clamp(b.m_code128.count, 0, 32);
    }
    b.m_nCode128Cursor = std::clamp(b.m_nCode128Cursor, 0, 32);
    // 0 is kept, as it is the value of a frame that never got barcode defaults. Other sizes are
    // held between 1 and 9990 tenths of a point, that is 0.1 to 999 pt.
    if (b.m_nDigitSize != 0)
        b.m_nDigitSize = std::clamp(b.m_nDigitSize, 1, 9990);
    b.m_qr.phoneBookForm = QrSettings::kMecard;
    // Defaults come first, so that a frame of another symbology does not keep QR settings from
    // before the load.
    ResetQrSettings();
    if (b.m_nSymbology == CTxBarcodeParts::kQr)
        LoadQrSettings(ar, b.m_qr); // brought into range there
    m_phoneBook = QrPhoneBookData{};
    if (m_nGroup == 0 && m_nKind == kQr) {
        ar >> m_phoneBook.head;
        for (std::string& s : m_phoneBook.strings)
            ar >> s;
    }
}

// ---- Geometry ----------------------------------------------------------------------------------

void CTxFrameParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (!m_bLock)
        CTxRectParts::Scale(site, sx, sy, cx, cy);
}

void CTxFrameParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (!m_bLock)
        CTxRectParts::DragHandle(site, handle, dx, dy);
}

void CTxFrameParts::Offset(double dx, double dy)
{
    if (!m_bLock)
        CTxRectParts::Offset(dx, dy);
}

void CTxFrameParts::SetAngle(double degrees)
{
    if (!m_bLock)
        CTxRectParts::SetAngle(degrees);
}

void CTxFrameParts::Rotate(double degrees, const DPoint* centre)
{
    if (m_bLock || GetPointCount() < 2)
        return;
    RotateMirrorAware(degrees, centre);
    // The saved angle and flags are stored with the document, so they are brought up to date after
    // each rotation.
    m_dSavedAngle = m_dAngle;
    m_wSavedFlags = m_wFlags;
}

// Acts only on a frame with a metafile. The side that is too long is shortened and the top left
// corner stays: with a metafile of 200 by 100, a box of 300 by 300 becomes 300 by 150, and one of
// 400 by 100 becomes 200 by 100.
void CTxFrameParts::RestoreAspectRatio()
{
    if (!m_pWmf || m_pWmf->IsEmpty() || GetPointCount() < 2 || m_pWmf->GetWidth() <= 0)
        return;
    DRect box = GetPointsBox();
    const double ratio = double(m_pWmf->GetHeight()) / double(m_pWmf->GetWidth());
    const double w = box.Width(), h = box.Height();
    if (w <= 0)
        return;
    if (h / w > ratio)
        box.bottom = box.top + std::max(1.0, w * ratio);
    else
        box.right = box.left + std::max(1.0, h / ratio);
    SetRect(box);
    UpdateDisplayPoints();
}

void CTxFrameParts::SetNaturalSize(const DPoint* area, CTxEditSite*)
{
    if (GetPointCount() < 2)
        return;
    const bool text = m_nKind == kText;
    double w = 340.0;
    // A text frame is one line high: tenths of a point times units per inch, over 720 tenths of a
    // point in an inch. 140.0 at 254 units gives about 49.4.
    double h = text ? m_dTextSize * m_dUnitsPerInch / 720.0 : 190.0;
    if (area) {
        // Other kinds shrink in proportion: in an area of 170 by 50, 340 by 190 first becomes 170
        // by 95, then about 89.5 by 50. A text frame keeps its line height even beyond the area
        // and takes the area's full width instead.
        if (w > area->x) {
            const double f = area->x / w;
            w = area->x;
            if (!text)
                h *= f;
        }
        if (h > area->y) {
            if (!text) {
                const double f = area->y / h;
                h = area->y;
                w *= f;
            } else {
                w = area->x;
            }
        }
    }
    // Applied after the limit, so the frame can exceed an area smaller than 10 units.
    w = std::max(w, 10.0);
    h = std::max(h, 10.0);
    const DRect old = GetPointsBox();
    const DRect box{old.left, old.top, old.left + w, old.top + h};
    SetRect(box);
    UpdateDisplayPoints();
    // Must come last: it resets the text size that the height above was computed from.
    ResetTextStyle(box);
}

int CTxFrameParts::CanFlip()
{
    return 0;
}

int CTxFrameParts::CanRestoreAspectRatio()
{
    return 0;
}

void CTxFrameParts::Invalidate(CTxEditSite* site, int erase)
{
    InvalidateOutlineBounds(site, erase);
}

void CTxFrameParts::GetOutlineBounds(DPoint* out, double margin)
{
    const DRect plain = GetPointsBox();
    DRect box = plain;
    box.Inflate(margin, margin, margin, margin);
    if (m_nGroup == 0 || m_nKind == kText) {
        // Style bit 2 of either face adds tan(14 degrees), about 0.249, times the text height on
        // the right and at the bottom: a height of 100 adds about 24.9.
        if ((m_style.face1Style & 2) || (m_style.face2Style & 2)) {
            const double grow = std::tan(PartDegreesToRadians(14.0)) * TextHeightUnits();
            box.right += grow;
            box.bottom += grow;
        }
        // The shadow widens only the side it falls on: an x offset of -5 moves the left edge out
        // by 5 and leaves the right edge alone.
        if (m_style.shadow) {
            if (m_style.shadowX < 0)
                box.left += m_style.shadowX;
            else
                box.right += m_style.shadowX;
            if (m_style.shadowY < 0)
                box.top += m_style.shadowY;
            else
                box.bottom += m_style.shadowY;
        }
    }
    RectToPolygon(box.left, box.top, box.right, box.bottom, out);
    if (m_dAngle != 0.0) {
        // Turns about the centre of the plain box. The grown box can be lopsided, and its centre
        // would put the outline beside the frame.
        const DPoint c = plain.Center();
        RotatePoints(PartDegreesToRadians(m_dAngle), c.x, c.y, out, 4);
    }
}

// ---- Attributes --------------------------------------------------------------------------------

int CTxFrameParts::GetAttribute(int id, void* out, std::intptr_t)
{
    if (!out)
        return 0;
    switch (id) {
    // Appends to the caller's list, so names from several parts can be collected in one.
    case kAttrFaces: static_cast<FaceNameList*>(out)->push_back(m_style.face1); return 1;
    case kAttrSecondFace: static_cast<FaceNameList*>(out)->push_back(m_style.face2); return 1;
    // Given in points, while SetAttribute takes tenths of a point: 140 set there is read here as
    // 14.0.
    case kAttrCharSize: *static_cast<double*>(out) = m_dTextSize * 0.1; return 1;
    case kAttrStyleBits: {
        // The caller must provide room for four ints; the last one is set to 0.
        int* v = static_cast<int*>(out);
        v[0] = m_style.face1Style & 1 ? 1 : 0;
        v[1] = m_style.face1Style & 2 ? 1 : 0;
        v[2] = m_style.face1Style & 4 ? 1 : 0;
        v[3] = 0;
        return 1;
    }
    case kAttrText4: *static_cast<COLORREF*>(out) = m_style.fill.color; return 1;
    case kAttrText5: *static_cast<int*>(out) = m_style.alignment; return 1;
    case kAttrText6: *static_cast<int*>(out) = m_style.horizontal; return 1;
    case kAttrBlockEffect: std::memcpy(out, &m_blockEffect, sizeof m_blockEffect); return 1;
    default: return 0;
    }
}

int CTxFrameParts::SetAttribute(int id, const void* in, std::intptr_t extra)
{
    if (!in)
        return 0;
    switch (id) {
    case kAttrFaces:
    case kAttrSecondFace: {
        char(&face)[32] = id == kAttrFaces ? m_style.face1 : m_style.face2;
        // An unset face has nothing to replace and gives 0. A face that is set gives 1 even when
        // the list holds no replacement for it.
        if (face[0] == '\0')
            return 0;
        if (const std::string* repl =
                FindFaceReplacement(*static_cast<const FaceReplacementList*>(in), face))
            CopyFace(face, *repl);
        return 1;
    }
    case kAttrCharSize: {
        const int v = *static_cast<const int*>(in);
        m_dTextSize = v;
        m_style.fontSize = TruncToInt16(v * 2.8346456692913384);
        return 1;
    }
    case kAttrStyleBits: {
        const int* v = static_cast<const int*>(in);
        // For this attribute extra carries a pointer to three ints, or 0 to set all three bits. A
        // zero in the mask leaves its bit alone: values 1, 0, 1 with mask 1, 1, 0 set the first
        // bit, clear the second and keep the third. Only the first face's style changes.
        const int* mask = reinterpret_cast<const int*>(extra);
        for (int i = 0; i < 3; ++i) {
            if (mask && mask[i] == 0)
                continue;
            if (v[i])
                m_style.face1Style |= std::int16_t(1 << i);
            else
                m_style.face1Style &= std::int16_t(~(1 << i));
        }
        return 1;
    }
    case kAttrText4: m_style.fill.color = *static_cast<const COLORREF*>(in); return 1;
    case kAttrText5: m_style.alignment = *static_cast<const int*>(in); return 1;
    case kAttrText6: m_style.horizontal = *static_cast<const int*>(in); return 1;
    // Copies raw bytes, so the caller's buffer must hold the whole structure, here as in
    // GetAttribute.
    case kAttrBlockEffect: std::memcpy(&m_blockEffect, in, sizeof m_blockEffect); return 1;
    default: return 0;
    }
}
