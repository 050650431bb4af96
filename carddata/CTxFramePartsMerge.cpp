// The merged drawing of flow-in frames: the field of the card record that belongs to the label
// being drawn is asked of the edit site, the picture or code the frame shows is refreshed when
// its kind or content changed, and the frame draws its text, picture, barcode, customer barcode
// or QR code, with its outline on the screen.
#include "CTxFrameParts.h"

#include "CBarcodeCheckSub.h"
#include "CQRmakerPro.h"
#include "CQrCodeDrawer.h"

#include "graphics/CDIB.h"
#include "graphics/CWMF.h"
#include "graphics/PictureStyle.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxEditSite.h"
#include "model/PhoneBookQr.h"
#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

const char* const kImageWord = "\x83\x43\x83\x81\x81\x5B\x83\x57"; // イメージ
const char* const kQrWord = "QR\x83\x52\x81\x5B\x83\x68";          // QRコード

bool FileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(QString::fromStdString(cp932::ToUtf8(path))).isFile();
}

} // namespace

std::string CTxFrameParts::PhoneBookText(const std::string* s, const QrSettings& settings)
{
    return settings.phoneBookForm == QrSettings::kMemory
        ? BuildMemoryText(s[0], s[1], s[2], s[3], s[4], s[5], s[6])
        : BuildMecardText(s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
}

std::string CTxFrameParts::CodeName() const
{
    if (!IsPhoneBookQr())
        return "QRコード";
    if (IsBound())
        return "名刺データの電話帳QRコード";
    const QString name = QString::fromStdString(cp932::ToUtf8(m_phoneBook.strings[0])).trimmed();
    if (name.isEmpty())
        return "電話帳QRコード";
    return "電話帳QRコード「" + name.toStdString() + "」";
}

void CTxFrameParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2)
        return;
    // The codes' own pass of a printed label follows the label's bands, which have just merged
    // the frame: a frame of text or a picture has nothing to add (its kind follows its field).
    if (!dc->DrawsNonCodes() &&
        (m_nKind == kText || m_nKind == kImage || m_nKind == kImageWithoutPicture))
        return;
    m_bPrintInvert = site ? site->GetInvertFlag() : 0;
    m_textBox = GetPointsBox();
    if (m_nGroup == 0 && !IsPhoneBookQr()) {
        if (dc->DrawsNonCodes())
            DrawPlainText(dc, m_strOwnText);
        return;
    }
    DrawFrame(dc, site);
}

void CTxFrameParts::DrawTextWithEffect(CDC* dc, const std::function<void(CDC&)>& draw)
{
    if (!m_blockEffect.HasEffect()) {
        draw(*dc);
        return;
    }
    // Transparent or soft-edged text: both passes into the bands of the block-effect rendering.
    CTxBlockEffectParams params;
    params.iterations = 1;
    params.strength = m_blockEffect.blur / 4;
    params.sides = 15;
    params.drawShape = [&draw](CDC& band, int) { draw(band); };
    CTxBlockEffectFrame::Draw(*this, dc, nullptr, params);
}

void CTxFrameParts::DrawOutline(CDC* dc, CTxEditSite* site)
{
    if (!dc || dc->IsPrinting() || (site && site->SuppressesOutlines()))
        return;
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    POINT p[5];
    for (int i = 0; i < 4; ++i)
        p[i] = POINT{LONG(corners[i].x), LONG(corners[i].y)};
    p[4] = p[0];
    CPen pen(PS_SOLID, 0, RGB(0x9E, 0x9E, 0x9E));
    CPen* old = dc->SelectObject(&pen);
    dc->Polyline(p, 5);
    if (old)
        dc->SelectObject(old);
}

void CTxFrameParts::DrawFrame(CDC* dc, CTxEditSite* site)
{
    // Without a site there is no record to show: only the outline, and no data changes (a
    // drawing must never empty the frame's merged value or path).
    if (!site) {
        DrawOutline(dc, site);
        return;
    }
    const int printing = dc->IsPrinting() ? 1 : 0;
    m_dUnitsPerInch = site->GetUnitsPerInch();
    const double savedAngle = m_dAngle;
    if ((m_wFlags & 3) == 3) {
        m_dAngle = NormalizeAngle(m_dAngle - 180.0);
        UpdateDisplayPoints();
    }

    // The merge.
    int kind = m_nKind;
    std::string text = m_strMerged;
    if (m_nGroup == 0 && IsPhoneBookQr()) {
        kind = kQr;
        text = PhoneBookText(m_phoneBook.strings, m_barcode.m_qr);
    } else if (site->IsCardDataLinked()) {
        const CardDataRequest request{0, m_nField, printing};
        // The QR form of the phone-book field follows the frame's own setting.
        site->GetMergeText(text, request, kind, m_nGroup, m_barcode.m_qr.phoneBookForm);
    }

    // Refresh of the picture or code when the kind or the picture changed, or when printing.
    const bool changed = kind == kImage && (m_strMerged != text || m_bScreenPictureStale);
    // A picture the document stored with a path whose file is gone is kept, not reloaded.
    const bool keepStored = kind == kImage && m_nKind == kImage && text == m_strMerged &&
        m_pScreenDib && !m_pScreenDib->IsEmpty() && !FileExists(text);
    if (keepStored) {
        m_bScreenPictureStale = 0;
    } else if (!(m_nKind == kind && !printing && !changed)) {
        if (kind == kImage) {
            SetContent(kImage, text, printing ? 0 : m_bScreenPictureStale, printing);
            m_nKind = kImage;
            m_bScreenPictureStale = printing;
        } else if (kind >= kBarcodeFirst && kind <= kCustomerBar) {
            m_barcode.m_nSymbology = kind - 2;
            SetContent(kind, text, 0, 0);
            m_nKind = kind;
        } else if (kind == kQr) {
            m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
            if (m_nGroup == 0 && IsPhoneBookQr())
                SetQrDataText(text);
            else
                SetContent(kQr, text, 0, 0);
            m_nKind = kQr;
        } else {
            m_nKind = kText;
        }
    }
    m_strMerged = text;

    // Texts and pictures are drawn with the label. A code frame draws all it shows (its code, or
    // its text where the code is refused or too small) in the codes' own pass of a printed label
    // (CDC::m_nCodePass), so that one pass, on the printer, decides what that is.
    const bool rest = dc->DrawsNonCodes();
    switch (m_nKind) {
    case kText:
        if (!rest)
            break;
        if (m_nGroup == 1 || m_nGroup == 3 || m_nGroup == 5)
            DrawFieldText(dc, site);
        else
            DrawPlainText(dc, m_strMerged);
        break;
    case kImage:
        if (rest)
            DrawImageFrame(dc, site, savedAngle);
        break;
    case kCustomerBar: DrawCustomerBarFrame(dc, site); break;
    case kImageWithoutPicture: break;
    default:
        if ((m_nKind >= kBarcodeFirst && m_nKind <= kBarcodeLast) || m_nKind == kQr)
            DrawCodeFrame(dc, site);
        break;
    }

    DrawOutline(dc, site);
    if (m_dAngle != savedAngle) {
        m_dAngle = savedAngle;
        UpdateDisplayPoints();
    }
    m_wSavedFlags = m_wFlags;
}

void CTxFrameParts::DrawImageFrame(CDC* dc, CTxEditSite* site, double angle)
{
    const int printing = dc->IsPrinting() ? 1 : 0;
    CDIB* dib = printing && m_pPrintDib ? m_pPrintDib.get() : m_pScreenDib.get();
    const bool haveDib = dib && !dib->IsEmpty();
    // A path whose file is gone still shows the picture the document stored with it.
    if (!FileExists(m_strMerged) && !haveDib) {
        if (!printing)
            DrawPlaceholder(dc, kImageWord);
        return;
    }
    const DRect box = m_textBox;
    if (haveDib) {
        PictureStyle style;
        style.dieCutShape = m_bDieCut ? 1 : 0;
        style.sizeX = style.sizeY = m_bDieCut ? 100 : 75;
        const double pw = dib->GetWidth(), ph = dib->GetHeight();
        if (pw <= 0 || ph <= 0)
            return;
        const double f = std::min(box.Width() / pw, box.Height() / ph);
        const double w = pw * f, h = ph * f;
        const double l = box.left + (box.Width() - w) / 2.0, t = box.top + (box.Height() - h) / 2.0;
        const RECT r{LONG(l), LONG(t), LONG(l + w), LONG(t + h)};
        const int turn = int(angle);
        const auto draw = [this, dib, r, style, turn](CDC& to) {
            dib->DrawTransformed(&to, r, &style, m_wFlags, turn, TRUE, FALSE, FALSE, -1);
        };
        if (m_blockEffect.HasEffect()) {
            CTxBlockEffectParams params;
            params.iterations = 50;
            params.strength = m_blockEffect.blur;
            params.sides = 15;
            params.drawShape = [&draw](CDC& band, int) { draw(band); };
            CTxBlockEffectFrame::Draw(*this, dc, site, params);
        } else {
            draw(*dc);
        }
        return;
    }
    if (m_bPictureFile) {
        if (!m_pWmf || m_pWmf->IsEmpty())
            SetContent(kImage, m_strMerged, 1, 0);
        if (m_pWmf && !m_pWmf->IsEmpty() && m_pWmf->GetWidth() > 0 && m_pWmf->GetHeight() > 0) {
            const double pw = m_pWmf->GetWidth(), ph = m_pWmf->GetHeight();
            const double f = std::min(box.Width() / pw, box.Height() / ph);
            const double w = std::max(1.0, pw * f), h = std::max(1.0, ph * f);
            const double l = box.left + (box.Width() - w) / 2.0;
            const double t = box.top + (box.Height() - h) / 2.0;
            DRect placed{l, t, l + w, t + h};
            if (m_dAngle != 0.0) {
                DRect reduced;
                ScaleRectForRotation(reduced, PartDegreesToRadians(m_dAngle), placed);
                reduced.Normalize();
                placed = reduced;
            }
            const RECT r{LONG(placed.left), LONG(placed.top), LONG(placed.right),
                         LONG(placed.bottom)};
            m_pWmf->Play(*dc, r);
            return;
        }
    }
    if (!printing)
        DrawPlaceholder(dc, kImageWord);
}

void CTxFrameParts::DrawCodeFrame(CDC* dc, CTxEditSite* site)
{
    if (!dc->DrawsCodes())
        return;
    const int printing = dc->IsPrinting() ? 1 : 0;
    const int symbology = m_nKind == kQr ? CTxBarcodeParts::kQr : m_nKind - 2;
    CBarcodeCheckSub check;
    std::string accepted;
    const bool passed = !m_strMerged.empty() &&
        check.AcceptBarcodeText(symbology, m_strMerged, m_barcode.m_code128.count, &accepted);
    if (!passed) {
        if (symbology == CTxBarcodeParts::kQr && !printing)
            DrawPlaceholder(dc, kQrWord);
        DrawPlainText(dc, m_strMerged);
        return;
    }
    m_barcode.m_strData = accepted;
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    DRect bounds;
    GetPointsBounds(bounds, corners, 4);
    int w = int(bounds.Width()), h = int(bounds.Height());
    m_barcode.FitToRect(dc, w, h);
    if (symbology == CTxBarcodeParts::kQr) {
        // Printing without the control, or data beyond the largest code the print may make,
        // fails the job (DrawQr throws): the reason names the code.
        if (CQRmakerPro::GetAppControl() || printing) {
            QrSettings settings = m_barcode.m_qr;
            try {
                // How much a phone-book code holds is told for its data, its tags and ending
                // kept.
                CQrCodeDrawer::DrawQr(dc, site, this, settings, accepted,
                                      IsPhoneBookQr() ? ShortenPhoneBookText
                                                      : CQrCodeDrawer::LeadingPart);
            } catch (CQrCodeDrawer::DataTooLong& e) {
                e.SetCode(CodeName());
                throw;
            }
        } else {
            DrawPlaceholder(dc, kQrWord);
        }
        return;
    }
    if (m_barcode.m_bTooSmall) {
        DrawPlainText(dc, m_strMerged);
        return;
    }
    // The bars, in the frame's box and angle.
    m_barcode.SetRect(GetPointsBox());
    m_barcode.SetFlags(m_wFlags);
    m_barcode.SetAngle(m_dAngle);
    m_barcode.Draw(dc, site);
}

void CTxFrameParts::DrawCustomerBarFrame(CDC* dc, CTxEditSite* site)
{
    if (!dc->DrawsCodes())
        return;
    CBarcodeCheckSub check;
    std::string trimmed;
    const bool passed = check.AcceptCustomerBarText(m_strMerged, &trimmed) != 0;
    m_customerBar.m_strData = trimmed;
    if (!passed) {
        DrawPlainText(dc, m_strMerged);
        return;
    }
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    DRect bounds;
    GetPointsBounds(bounds, corners, 4);
    int w = int(bounds.Width()), h = int(bounds.Height());
    m_customerBar.FitToRect(dc, w, h);
    if (m_customerBar.m_bTooSmall) {
        DrawPlainText(dc, m_strMerged);
        return;
    }
    m_customerBar.SetRect(GetPointsBox());
    m_customerBar.SetFlags(m_wFlags);
    m_customerBar.SetAngle(m_dAngle);
    m_customerBar.Draw(dc, site);
}
