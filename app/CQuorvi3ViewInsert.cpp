// Inserting and replacing parts through the canvas view: the side panels' inserts, the picture
// commands (insert, replace, scan), dropped picture and design files, the background, deleting
// and updating a part after its property sheet changed it.
#include "CQuorvi3View.h"

#include "catalog/CTwainClient.h"

#include "CPreviewFileDialog.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "carddata/CTxFrameParts.h"
#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "model/CTxWmfParts.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/GlobalMem.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/UnencodableNotice.h"
#include "platform/WaitCursor.h"
#include "res/CommandIds.h"
#include "res/PictureMessages.h"
#include "res/StringTable.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxStampParts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Whether the acquirer was put by a caller (tests, other sources) rather than the default one,
// which needs a scanner found at start-up or by the TWAIN setup command.
bool& CustomAcquirer()
{
    static bool custom = false;
    return custom;
}

CQuorvi3View::ScanAcquirer& Acquirer()
{
    // By default the scanner chosen through SANE (the TWAIN setup command).
    static CQuorvi3View::ScanAcquirer acquirer = [](QWidget*, CGlobalMem& dib) {
        CTwainClient twain;
        if (!twain.IsSourceOpen())
            twain.ResetSourceIdentity();
        return twain.Acquire(dib);
    };
    return acquirer;
}

// The last four characters of a path in upper case.
QString Extension4(const QString& path)
{
    return path.right(4).toUpper();
}

bool IsMetafilePath(const QString& path)
{
    const QString ext = Extension4(path);
    return ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF");
}

bool IsPicturePath(const QString& path)
{
    static const char* const kinds[] = {".BMP", ".DIB", ".JPG", "JPEG", ".PNG", ".TIF",
                                        "TIFF", ".GIF", ".PCD", ".WMF", ".EMF"};
    const QString ext = Extension4(path);
    for (const char* k : kinds)
        if (ext == QLatin1String(k))
            return true;
    return false;
}

bool OnPage(const CTxPage* page, const CTxParts* part)
{
    const auto& parts = page->GetPartsList();
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

bool IsDesignPath(const QString& path)
{
    return Extension4(path) == QLatin1String(".DSF");
}

// Moves the part so that the centre of its points' box lies on the origin (the label's centre),
// each step truncated to whole units. Panels make parts with their box's top-left corner at the
// origin; for those this is minus half the width and height.
void CentreOnOrigin(CTxParts* part)
{
    const DRect box = part->GetPointsBox();
    part->Offset(std::trunc(-(box.left + box.right) / 2.0),
                 std::trunc(-(box.top + box.bottom) / 2.0));
}

// A picture that an image part did not take because it is larger than the program takes is
// refused with its own message (true); any other failure is left to the caller.
bool RefusedAsTooLarge(const CTxImageParts& image)
{
    if (!image.GetItem() || image.GetItem()->GetLoadResult() != LOAD_TOOLARGE)
        return false;
    ShowPictureTooLarge();
    return true;
}

// Whichever way a picture file was chosen, one that cannot be read is said.
void TellNotLoaded(const CTxImageParts& image)
{
    if (!RefusedAsTooLarge(image))
        AfxMessageBox(42193u, MB_OK); // ファイルをオープンできません。
}

} // namespace

// ---- Paths of inserted pictures ---------------------------------------------------------------

QString CQuorvi3View::ResolveInsertPath(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char(':')) || path.startsWith(QLatin1Char('\\')) ||
        QDir::isAbsolutePath(path))
        return path;
    // The folder is kept as it is named in the settings.
    const QString folder = CProfile::GetProfileText(
        QStringLiteral("Inport"), QStringLiteral("DefaultImageFolder"), ResString(42162));
    if (QDir::isAbsolutePath(folder)) {
        const QString found = CProgramFolder::ResolveIn(folder, path);
        return found.isEmpty() ? QDir(folder).filePath(QString(path).replace('\\', '/')) : found;
    }
    const QString name = folder + QLatin1Char('\\') + path;
    const QString found = CProgramFolder::FindFile(name);
    if (!found.isEmpty())
        return found;
    return QDir(CProgramFolder::ProgramDir()).filePath(QString(name).replace('\\', '/'));
}

// ---- The common steps -------------------------------------------------------------------------

DPoint CQuorvi3View::GetInsertLimit() const
{
    if (!m_pDoc)
        return DPoint{};
    return m_bSheetMode ? m_pDoc->GetLabelSize() : m_pDoc->GetPageLabelSize(m_pCurrentPage);
}

void CQuorvi3View::BeginInsert()
{
    AbandonToolDrag();
    m_pSite->SaveUndo();
    // Every selected part loses its handles.
    std::vector<CTxParts*> selected(m_pCurrentPage->GetSelection().begin(),
                                    m_pCurrentPage->GetSelection().end());
    m_pCurrentPage->Deselect(nullptr);
    for (CTxParts* part : selected)
        part->Invalidate(m_pSite.get(), 1);
}

void CQuorvi3View::EndInsert(CTxParts* part, int select, int announce)
{
    m_pCurrentPage->AddParts(part);
    if (select)
        m_pCurrentPage->Select(part, 0);
    // A part's own area is in label units; on the sheet its label lies elsewhere, and the whole
    // sheet is drawn again (not only the frames of a label just chosen).
    if (m_bSheetMode) {
        m_bQuickRepaint = 0;
        RepaintAll();
    } else {
        part->Invalidate(m_pSite.get(), 1);
    }
    if (announce)
        AnnounceSelection(part);
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
}

void CQuorvi3View::AnnounceSelection(CTxParts* part)
{
    // Hint 3 reaches every view of the document, this one included.
    if (m_pDoc && m_pDoc->GetCanvasView() == this)
        m_pDoc->UpdateAllViews(nullptr, 3, part);
    else
        OnUpdate(3, nullptr);
}

int CQuorvi3View::InsertCentred(CTxParts* part)
{
    if (!m_pCurrentPage || !part || OnPage(m_pCurrentPage, part))
        return 0;
    BeginInsert();
    CentreOnOrigin(part);
    EndInsert(part, 1, 1);
    return 1;
}

// ---- The side panels' inserts -------------------------------------------------------------

int CQuorvi3View::InsertParts(CTxParts* part)
{
    return InsertCentred(part);
}

int CQuorvi3View::InsertFrameParts(CTxParts* frame)
{
    if (!m_pCurrentPage || !frame || OnPage(m_pCurrentPage, frame))
        return 0;
    if (auto* f = dynamic_cast<CTxFrameParts*>(frame)) {
        std::unique_ptr<CDC> dc = GetClientDC(true);
        const DPoint size = f->GetContentSize(dc.get());
        if (size.x > 0 && size.y > 0) {
            const double left = std::trunc(-size.x / 2.0), top = std::trunc(-size.y / 2.0);
            f->SetRect(DRect{left, top, left + size.x, top + size.y});
        }
    } else {
        CentreOnOrigin(frame);
    }
    BeginInsert();
    // Selected, with its handles, as the panel that made it edits it from now on.
    EndInsert(frame, 1, 1);
    return 1;
}

int CQuorvi3View::InsertStampParts(CTxParts* stamp)
{
    // The stamp is laid out in the box size it was made with.
    if (!m_pCurrentPage || !stamp || OnPage(m_pCurrentPage, stamp))
        return 0;
    // Seals are measured on the screen's DC at every zoom, as the stamp panel measures them.
    if (auto* s = dynamic_cast<CTxStampParts*>(stamp)) {
        const DPoint box = s->GetTextBoxSize();
        s->Relayout(GetScreenDC(), &box, 0);
    }
    BeginInsert();
    CentreOnOrigin(stamp);
    EndInsert(stamp, 0, 1);
    return 1;
}

int CQuorvi3View::InsertArtTextParts(CTxParts* artText)
{
    if (!m_pCurrentPage || !artText || OnPage(m_pCurrentPage, artText))
        return 0;
    if (auto* art = dynamic_cast<CTxArtTextParts*>(artText)) {
        std::unique_ptr<CDC> dc = GetClientDC(true);
        art->SetLayoutScale(m_pSite->GetUnitsPerInch());
        if (art->GetPointCount() < 2)
            art->SetRect({0, 0, 10, 10});
        // Measured as the art-text panel measures (one unit a pixel, whatever the zoom), so
        // that the text takes the same size at every zoom and a later change in the panel finds
        // the measurement it would make itself; laid out from its shape, sized to its text.
        art->Measure(*GetScreenDC());
        art->Relayout(*dc, 0);
        art->FitRectToText(0);
    }
    BeginInsert();
    const DPoint limit = GetInsertLimit();
    artText->SetNaturalSize(&limit, m_pSite.get());
    CentreOnOrigin(artText);
    EndInsert(artText, 0, 1);
    return 1;
}

// ---- Pictures ---------------------------------------------------------------------------------

CTxParts* CQuorvi3View::LoadAndInsertImage(CTxImageParts* image)
{
    if (!m_pCurrentPage || !image || image->GetItem() || image->GetPath().empty() ||
        OnPage(m_pCurrentPage, image))
        return nullptr;
    const QString path = ResolveInsertPath(image->GetSourceFile());
    CTxParts* inserted = nullptr;
    std::unique_ptr<CTxWmfParts> metafile;
    {
        CWaitCursor wait;
        if (IsMetafilePath(path)) {
            metafile = std::make_unique<CTxWmfParts>();
            if (metafile->LoadFile(path))
                inserted = metafile.get();
        } else if (image->LoadFile(path, &GetPhotoCDOptions)) {
            inserted = image;
        }
    }
    if (!inserted) {
        TellNotLoaded(*image);
        return nullptr;
    }
    BeginInsert();
    const DPoint limit = GetInsertLimit();
    inserted->SetNaturalSize(&limit, m_pSite.get());
    CentreOnOrigin(inserted);
    EndInsert(inserted, 1, 1);
    metafile.release(); // when inserted, the page owns it
    return inserted;
}

int CQuorvi3View::InsertImageParts(CTxParts* imagePart)
{
    // A metafile goes in as a metafile part: the answer is 0 then, and the caller deletes the
    // image part.
    auto* image = dynamic_cast<CTxImageParts*>(imagePart);
    if (!image)
        return 0;
    return LoadAndInsertImage(image) == image ? 1 : 0;
}

void CQuorvi3View::TurnFrameImage(CTxImageParts* image)
{
    const CDIB* dib = image->GetDIB();
    if (!dib)
        return;
    const DPoint label = GetInsertLimit();
    const bool wideBitmap = dib->GetWidth() >= dib->GetHeight();
    const bool wideLabel = label.x >= label.y;
    image->SetAngle(wideBitmap && !wideLabel ? 270.0 : !wideBitmap && wideLabel ? 90.0 : 0.0);
}

void CQuorvi3View::FitFrameImage(CTxImageParts* image)
{
    const CDIB* dib = image->GetDIB();
    if (!dib)
        return;
    DPoint size = GetInsertLimit();
    if ((dib->GetWidth() > dib->GetHeight()) != (size.x > size.y))
        std::swap(size.x, size.y);
    const DRect r = image->GetRect();
    image->SetRect(DRect{r.left, r.top, r.left + size.x, r.top + size.y});
}

int CQuorvi3View::InsertFrameImage(CTxParts* imagePart)
{
    auto* image = dynamic_cast<CTxImageParts*>(imagePart);
    if (!m_pCurrentPage || !image || image->GetItem() || image->GetPath().empty() ||
        OnPage(m_pCurrentPage, image))
        return 0;
    const QString path = ResolveInsertPath(image->GetSourceFile());
    if (IsMetafilePath(path))
        return 0;
    {
        CWaitCursor wait;
        if (!image->LoadFile(path, &GetPhotoCDOptions)) {
            TellNotLoaded(*image);
            return 0;
        }
    }
    BeginInsert();
    TurnFrameImage(image);
    FitFrameImage(image);
    CentreOnOrigin(image);
    EndInsert(image, 0, 0);
    return 1;
}

int CQuorvi3View::InsertDib(CGlobalMem& dib, const QByteArray& fileBytes)
{
    auto image = std::make_unique<CTxImageParts>();
    if (dib.IsNull() || !image->AttachDIB(dib, fileBytes)) {
        RefusedAsTooLarge(*image);
        return 0; // the block goes with dib
    }
    BeginInsert();
    const DPoint limit = GetInsertLimit();
    image->SetNaturalSize(&limit, m_pSite.get());
    CentreOnOrigin(image.get());
    EndInsert(image.release(), 1, 1);
    return 1;
}

int CQuorvi3View::InsertScannedImage()
{
    if (!m_pCurrentPage)
        return 0;
    CGlobalMem dib;
    if (!Acquirer() || !Acquirer()(this, dib) || dib.IsNull())
        return 0;
    return InsertDib(dib);
}

int CQuorvi3View::InsertPastedPicture(CGlobalMem& dib, const QByteArray& fileBytes)
{
    if (!m_pCurrentPage || dib.IsNull())
        return 0;
    return InsertDib(dib, fileBytes);
}

int CQuorvi3View::InsertPastedText(const QString& text)
{
    if (!m_pCurrentPage || text.trimmed().isEmpty())
        return 0;
    // A text frame as the text panel makes one, sized to its text.
    auto frame = std::make_unique<CTxFrameParts>(DRect{0, 0, 10, 10});
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The frame keeps its text in CP932: characters it cannot keep are told about (the text
    // panel then shows the frame's text, where they can be changed).
    TellUnencodable(QStringLiteral("テキスト"), QString(), lines);
    frame->m_strOwnText = cp932::FromQString(lines);
    const DPoint size = frame->GetContentSize(GetScreenDC());
    frame->SetRect(
        DRect{0, 0, std::ceil(std::max(size.x, 10.0)), std::ceil(std::max(size.y, 10.0))});
    frame->UpdateDisplayPoints();
    if (!InsertCentred(frame.get()))
        return 0;
    frame.release(); // the page owns it
    return 1;
}

void CQuorvi3View::SetScanAcquirer(ScanAcquirer acquirer)
{
    CustomAcquirer() = acquirer != nullptr;
    Acquirer() = std::move(acquirer);
}

int CQuorvi3View::InsertPictureFile(const QString& path)
{
    if (!m_pCurrentPage || path.isEmpty())
        return 0;
    if (RefuseNotRegularFile(path, ResString(42193)))
        return 0;
    auto image = std::make_unique<CTxImageParts>();
    image->SetSourceFile(path);
    CTxParts* inserted = LoadAndInsertImage(image.get());
    if (!inserted)
        return 0;
    if (inserted == image.get())
        image.release(); // the page owns it
    return 1;
}

int CQuorvi3View::ReplaceImage(CTxParts* part, const QString& path)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    if (m_bSheetMode || !m_pCurrentPage || !image || !OnPage(m_pCurrentPage, image) ||
        image->IsLocked() || path.isEmpty())
        return 0;
    {
        // The new picture is tried on a scratch part first: a file that does not load leaves
        // the part as it was, and is reported.
        CWaitCursor wait;
        CTxImageParts trial;
        const auto refuse = [](const CTxImageParts& tried) {
            TellNotLoaded(tried);
            return 0;
        };
        if (IsMetafilePath(path) || !trial.LoadFile(path, &GetPhotoCDOptions))
            return refuse(trial);
        m_pSite->SaveUndo();
        image->Invalidate(m_pSite.get(), 1);
        const DRect old = image->GetRect();
        if (!image->LoadFile(path, &GetPhotoCDOptions))
            return refuse(*image); // the file changed in between; undo brings the old picture
        // The new picture takes the old one's place: fitted into its box with its own
        // proportions, on the same centre, at the same angle.
        const CDIB* dib = image->GetDIB();
        double w = old.right - old.left, h = old.bottom - old.top;
        if (dib && dib->GetWidth() > 0 && dib->GetHeight() > 0 && w > 0 && h > 0) {
            const double k = std::min(w / dib->GetWidth(), h / dib->GetHeight());
            w = dib->GetWidth() * k;
            h = dib->GetHeight() * k;
        }
        const double cx = (old.left + old.right) / 2.0, cy = (old.top + old.bottom) / 2.0;
        image->SetRect(DRect{cx - w / 2.0, cy - h / 2.0, cx + w / 2.0, cy + h / 2.0});
    }
    image->Invalidate(m_pSite.get(), 1);
    AnnounceSelection(image);
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    return 1;
}

bool CQuorvi3View::IsPictureFile(const QString& path)
{
    return IsPicturePath(path);
}

int CQuorvi3View::OpenDroppedFile(const QString& path)
{
    if (IsDesignPath(path))
        return m_pDoc && !m_bSheetMode ? m_pDoc->LoadDesignIntoLabel(path) : 0;
    if (IsPicturePath(path))
        return m_bSheetMode ? 0 : InsertPictureFile(path);
    return -1;
}

// ---- Background, deleting, updating -----------------------------------------------------------

int CQuorvi3View::SetBackGround(CTxParts* background)
{
    if (!m_pCurrentPage)
        return 0;
    if (!background) {
        // The caller has already disposed of the old background: the page only lets go of it,
        // and says that it has none (a page claiming one without holding it could not be saved).
        m_pCurrentPage->DetachBackGround();
        return 0;
    }
    auto* incoming = dynamic_cast<CTxBackGround*>(background);
    auto* present = dynamic_cast<CTxBackGround*>(m_pCurrentPage->GetBackGround());
    const int kind = incoming ? incoming->GetPaintStyle().fillKind : 1;
    if (kind == 0 && (!present || present->GetPaintStyle().fillKind == 0))
        return 0;
    AbandonToolDrag();
    m_pSite->SaveUndo();
    if (kind != 0) {
        m_pCurrentPage->SetBackGround(background);
        const DPoint size = m_pDoc ? m_pDoc->GetPageLabelSize(m_pCurrentPage) : DPoint{};
        m_pCurrentPage->SetBackGroundRect(
            DRect{-size.x / 2.0, -size.y / 2.0, size.x / 2.0, size.y / 2.0});
    } else {
        m_pCurrentPage->SetBackGround(nullptr);
        if (background != present)
            delete background; // "no background" was only the message
    }
    RepaintAll();
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    return 1;
}

int CQuorvi3View::DeleteParts(CTxParts* part)
{
    if (!m_pCurrentPage || !part || !OnPage(m_pCurrentPage, part))
        return 0;
    if (part->IsLocked())
        return part->IsLocked();
    AbandonToolDrag();
    m_pSite->SaveUndo();
    part->Invalidate(m_pSite.get(), 1);
    const int done = m_pCurrentPage->RemoveParts(part, 1);
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    RepaintAll();
    return done;
}

int CQuorvi3View::SetFrameImageColor(CTxParts* part, COLORREF color)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    if (!m_pCurrentPage || !image)
        return 0;
    m_pSite->SaveUndo();
    image->SetFrameColor(color);
    image->Invalidate(m_pSite.get(), 1);
    return 1;
}

CTxParts* CQuorvi3View::GetFrameImageParts()
{
    if (!m_pCurrentPage)
        return nullptr;
    for (CTxParts* part : m_pCurrentPage->GetPartsList())
        if (auto* image = dynamic_cast<CTxImageParts*>(part); image && image->IsDecorativeFrame())
            return image;
    return nullptr;
}

int CQuorvi3View::UpdateParts(CTxParts* part, int mode)
{
    if (!part)
        return 0;
    part->Invalidate(m_pSite.get(), 1);
    std::unique_ptr<CDC> dc = GetClientDC(true);
    if (auto* frame = dynamic_cast<CTxFrameParts*>(part)) {
        if (mode == 1) {
            const DPoint content = frame->GetContentSize(dc.get());
            DRect r = frame->GetRect();
            const double cw = std::max(content.x, r.right - r.left);
            const double ch = std::max(content.y, r.bottom - r.top);
            if (frame->m_style.horizontal == 1) {
                r.right = r.left + cw;
                r.bottom = r.top + ch;
            } else {
                r.left = r.right - cw; // the right edge stays
                r.bottom = r.top + ch;
            }
            frame->SetRect(r);
        } else if (mode == 2) {
            frame->LayoutText(dc.get(), m_pSite.get());
        } else if (frame->IsPhoneBookQr()) {
            // The frame grows about its centre until the code fits, with 2 units to spare.
            const DPoint code = frame->m_barcode.GetQrSize(dc.get());
            DRect r = frame->GetRect();
            const double w = r.right - r.left, h = r.bottom - r.top;
            if (w < code.x) {
                r.left -= (code.x - w) / 2 + 2;
                r.right += (code.x - w) / 2 + 2;
            }
            if (h < code.y) {
                r.top -= (code.y - h) / 2 + 2;
                r.bottom += (code.y - h) / 2 + 2;
            }
            frame->SetRect(r);
        }
    } else if (auto* art = dynamic_cast<CTxArtTextParts*>(part)) {
        art->Relayout(*dc, mode == 0 ? 1 : 0);
        art->FitRectToText(0);
    } else if (auto* stamp = dynamic_cast<CTxStampParts*>(part)) {
        stamp->Relayout(GetScreenDC(), nullptr, 0); // measured as the stamp panel does
    }
    part->Invalidate(m_pSite.get(), 1);
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    return 1;
}

// ---- The picture and design commands ----------------------------------------------------------

bool CQuorvi3View::OnInsertCommand(UINT id)
{
    switch (id) {
    case ID_INSERT_PICTURE: {
        const QString path = CPreviewFileDialog::GetPictureFile(this);
        if (!path.isEmpty())
            InsertPictureFile(path);
        return true;
    }
    case ID_REPLACE_PICTURE: {
        CTxParts* part = GetSelectedParts();
        if (!dynamic_cast<CTxImageParts*>(part))
            return true;
        const QString path = CPreviewFileDialog::GetPictureFile(this);
        if (!path.isEmpty() && !RefuseNotRegularFile(path, ResString(42193)))
            ReplaceImage(part, path); // a file that does not load is reported there
        return true;
    }
    case ID_LOAD_DESIGN: {
        const QString path = CPreviewFileDialog::GetDesignFile(this);
        if (!path.isEmpty() && m_pDoc)
            m_pDoc->LoadDesignIntoLabel(path);
        return true;
    }
    case ID_PANEL_TWAIN: InsertScannedImage(); return true;
    default: return false;
    }
}

bool CQuorvi3View::UpdateInsertCommand(UINT id, bool* enabled) const
{
    const bool label = !m_bSheetMode && m_pCurrentPage;
    switch (id) {
    case ID_INSERT_PICTURE:
    case ID_LOAD_DESIGN: *enabled = label; return true;
    case ID_PANEL_TWAIN: {
        const CQuorvi3App* app = QuorviApp();
        const bool scanner = CustomAcquirer() || (app && app->m_bTwainAvailable);
        *enabled = label && Acquirer() != nullptr && scanner;
        return true;
    }
    case ID_REPLACE_PICTURE: {
        CTxParts* part = label && m_pCurrentPage->GetSelectedCount() == 1
            ? m_pCurrentPage->GetSelection().front()
            : nullptr;
        *enabled = part && dynamic_cast<CTxImageParts*>(part) && !part->IsLocked();
        return true;
    }
    default: return false;
    }
}
