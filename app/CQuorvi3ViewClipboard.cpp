// Cut, copy, paste and delete of the view. Copied parts travel as their stored records (a count
// and the parts as a document stores them) under the program's own clipboard type; pasting reads
// them back through the page's part reader, so a damaged payload is refused the way a damaged
// file is. A copied single picture is offered as an image as well. What other programs copy is
// pasted as a new part of the current label (in sheet mode the label chosen there): a picture
// (image data or a picture file) as an image part, plain text as a text frame.
#include "CQuorvi3View.h"

#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "platform/ClipboardCopy.h"
#include "platform/GlobalMem.h"
#include "platform/MessageBox.h"
#include "platform/PackedDib.h"
#include "res/CommandIds.h"
#include "res/PictureMessages.h"
#include "res/StringTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <exception>

const char* const CQuorvi3View::kPartsMimeType = "application/x-quorviparts";

namespace {

constexpr double kCascadeStep = 30.0;

// The image of a packed bitmap (null when it cannot be read), made from its pixels.
QImage ImageOfDib(const CDIB& dib)
{
    if (dib.IsEmpty() || !dib.GetBits())
        return QImage();
    return dib::PackedToImage(dib.GetBits(), dib.GetHandle().Size());
}

bool AnySelectedLocked(CTxPage* page)
{
    for (CTxParts* part : page->GetSelection())
        if (part->IsLocked())
            return true;
    return false;
}

// The clipboard's content as the program took it after the clipboard's last change: a paste
// works on that copy alone, whatever the program that owns the clipboard does meanwhile.
std::shared_ptr<const CClipboardCopy> Clipboard()
{
    KeepClipboardFormat(QString::fromLatin1(CQuorvi3View::kPartsMimeType));
    return ClipboardCopy();
}

// Parts on the clipboard.
bool HasParts(const CClipboardCopy& copy)
{
    return copy.Offers(QString::fromLatin1(CQuorvi3View::kPartsMimeType));
}

// What another program put on the clipboard that can become a part: a picture first (a copied
// picture usually comes with its address or name as text too), then copied files (a picture file
// among them), then text that is not blank. Where the copy holds the data, it says whether there
// is such a file or text; another program's X clipboard is judged by the types it offers alone.
enum class ForeignData { None, Picture, Files, Text };

ForeignData ForeignKind(const CClipboardCopy& copy)
{
    if (copy.picture)
        return ForeignData::Picture;
    if (copy.Offers(QStringLiteral("text/uri-list"))) {
        if (copy.foreign)
            return ForeignData::Files;
        for (const QUrl& url : copy.data.urls())
            if (url.isLocalFile() && CQuorvi3View::IsPictureFile(url.toLocalFile()))
                return ForeignData::Files;
        return ForeignData::None;
    }
    if (copy.Offers(QStringLiteral("text/plain")) &&
        (copy.foreign || !copy.data.text().trimmed().isEmpty()))
        return ForeignData::Text;
    return ForeignData::None;
}

void TellDamaged()
{
    AfxMessageBox("ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀが壊れているため、貼り付けできません。", MB_OK);
}

// Whether what the clipboard offered arrived; tells why not otherwise (nothing when the user
// cancelled).
bool Arrived(ClipboardRead read)
{
    switch (read) {
    case ClipboardRead::Received: return true;
    case ClipboardRead::Unread:
        AfxMessageBox(42042u, MB_OK);
        break; // ｸﾘｯﾌﾟﾎﾞｰﾄﾞを開くのに失敗しました!
    case ClipboardRead::Damaged: TellDamaged(); break;
    case ClipboardRead::TooLarge: ShowPictureTooLarge(); break;
    case ClipboardRead::Cancelled: break;
    }
    return false;
}

} // namespace

// ---- Stored form of copied parts ----------------------------------------------------------------

QByteArray CQuorvi3View::StoreParts(const std::vector<CTxParts*>& parts, CQuorvi3Doc* doc)
{
    QByteArray data;
    CArchive ar(&data, CArchive::store, CArchive::kDefaultBufferSize);
    ar.m_pDocument = doc;
    ar.WriteCount(DWORD(parts.size()));
    for (CTxParts* part : parts)
        ar.WriteObject(part);
    ar.Close();
    return data;
}

std::vector<CTxParts*> CQuorvi3View::LoadParts(const QByteArray& data, CQuorvi3Doc* doc,
                                               CTxPage* page)
{
    // The document is read through with the current layouts (its file version is the current
    // one whenever no file is being read).
    CArchive ar(data.constData(), std::size_t(data.size()), CArchive::kDefaultBufferSize);
    ar.m_pDocument = doc;
    CTxPage::LoadRecord record;
    std::vector<CTxParts*> parts = page->ReadParts(ar, record);
    for (CTxParts* part : parts)
        part->SetPage(nullptr);
    return parts;
}

// ---- Commands -----------------------------------------------------------------------------------

void CQuorvi3View::CopyParts()
{
    if (!m_pCurrentPage || m_pCurrentPage->GetSelectedCount() == 0)
        return;
    const std::vector<CTxParts*> parts(m_pCurrentPage->GetSelection().begin(),
                                       m_pCurrentPage->GetSelection().end());
    QByteArray data;
    try {
        data = StoreParts(parts, m_pDoc);
    } catch (const std::exception&) {
        AfxMessageBox(42043u, MB_OK);
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kPartsMimeType), data);
    if (parts.size() == 1)
        if (auto* image = dynamic_cast<CTxImageParts*>(parts.front()))
            if (CDIB* dib = image->GetDIB()) {
                const QImage picture = ImageOfDib(*dib);
                if (!picture.isNull())
                    mime->setImageData(picture);
            }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete mime;
        AfxMessageBox(42042u, MB_OK);
    } else {
        clipboard->setMimeData(mime);
    }
    m_bPasteAtPoint = 0;
    m_pastePoint = DPoint{kCascadeStep, -kCascadeStep};
}

void CQuorvi3View::CutParts()
{
    if (!m_pCurrentPage || m_pCurrentPage->GetSelectedCount() == 0)
        return;
    CopyParts();
    DeleteSelection();
}

void CQuorvi3View::DeleteSelection()
{
    if (!m_pCurrentPage || !m_pDoc)
        return;
    AbandonToolDrag();
    if (m_bSheetMode) {
        if (AfxMessageBox("ﾗﾍﾞﾙを削除します。よろしいですか？", MB_YESNO) != IDYES)
            return;
        m_pCurrentPage->RemoveAll();
        // The cleared label is a change of the document like any other.
        m_pDoc->SetModifiedFlag(TRUE);
        RepaintAll();
        return;
    }
    if (m_pCurrentPage->GetSelectedCount() == 0)
        return;
    m_pSite->SaveUndo();
    // From the least recently selected; locked parts stay selected and in place.
    const std::list<CTxParts*> selection = m_pCurrentPage->GetSelection();
    bool deleted = false;
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
        if ((*it)->IsLocked())
            continue;
        if (m_pCurrentPage->RemoveParts(*it, 1))
            deleted = true;
    }
    if (deleted) {
        m_pDoc->SetModifiedFlag(TRUE);
        RefreshSelection();
    }
    RepaintAll();
    m_pDoc->UpdateAllViews(nullptr, 3);
}

int CQuorvi3View::PasteParts()
{
    if (!m_pCurrentPage || !m_pDoc)
        return 0;
    const std::shared_ptr<const CClipboardCopy> copy = Clipboard();
    if (!HasParts(*copy))
        return PasteForeignData(*copy);
    QByteArray payload;
    ClipboardRead read = ClipboardData(window(), QString::fromLatin1(kPartsMimeType),
                                       QStringLiteral("部品"), payload);
    // More than the parts of the largest picture is nothing another copy sends.
    if (read == ClipboardRead::TooLarge)
        read = ClipboardRead::Unread;
    if (!Arrived(read) || !m_pCurrentPage)
        return 0;
    // The payload is read completely before the page is touched: a damaged one changes nothing.
    std::vector<CTxParts*> parts;
    try {
        parts = LoadParts(payload, m_pDoc, m_pCurrentPage);
    } catch (const std::exception&) {
        TellDamaged();
        return 0;
    }
    AbandonToolDrag();
    m_pSite->SaveUndo();
    m_pCurrentPage->Deselect(nullptr);
    for (CTxParts* part : parts) {
        m_pCurrentPage->AddParts(part);
        m_pCurrentPage->Select(part, 0);
    }
    RefreshSelection();
    if (!m_bSheetMode && m_pCurrentPage->GetSelectedCount() > 0) {
        DPoint offset = m_pastePoint;
        if (!m_bPasteAtPoint) {
            m_pastePoint.x += kCascadeStep;
            m_pastePoint.y -= kCascadeStep;
        } else {
            DRect bounds;
            m_pCurrentPage->GetSelectionBounds(bounds);
            offset = DPoint{m_pastePoint.x - (bounds.left + bounds.right) / 2,
                            m_pastePoint.y - (bounds.top + bounds.bottom) / 2};
        }
        for (CTxParts* part : m_pCurrentPage->GetSelection())
            part->Offset(offset.x, offset.y);
    }
    m_pDoc->SetModifiedFlag(TRUE);
    m_bQuickRepaint = 0; // the sheet is drawn again, not only the frames of a label just chosen
    RepaintAll();
    m_pDoc->UpdateAllViews(nullptr, 3);
    return int(parts.size());
}

int CQuorvi3View::PasteForeignData(const CClipboardCopy& copy)
{
    switch (ForeignKind(copy)) {
    case ForeignData::Picture: {
        CGlobalMem dib;
        QByteArray fileBytes;
        if (!Arrived(ClipboardPicture(window(), dib, &fileBytes)))
            return 0;
        return InsertPastedPicture(dib, fileBytes);
    }
    case ForeignData::Files: {
        // The first picture among the copied files; other files are no picture to paste.
        QList<QUrl> urls;
        if (!Arrived(ClipboardUrls(window(), urls)))
            return 0;
        for (const QUrl& url : urls)
            if (url.isLocalFile() && IsPictureFile(url.toLocalFile()))
                return InsertPictureFile(url.toLocalFile()); // reports a bad file itself
        TellDamaged();
        return 0;
    }
    case ForeignData::Text: {
        QString text;
        if (!Arrived(ClipboardText(window(), text)))
            return 0;
        return InsertPastedText(text); // nothing for blank text
    }
    case ForeignData::None: break;
    }
    return 0;
}

bool CQuorvi3View::OnClipboardCommand(UINT id)
{
    switch (id) {
    case ID_EDIT_COPY: CopyParts(); return true;
    case ID_EDIT_CUT: CutParts(); return true;
    case ID_EDIT_PASTE: PasteParts(); return true;
    case ID_EDIT_DELETE: DeleteSelection(); return true;
    default: return false;
    }
}

bool CQuorvi3View::UpdateClipboardCommand(UINT id, bool* enabled) const
{
    bool on = false;
    CTxPage* page = m_pCurrentPage;
    const bool free = page && !page->GetInPlaceParts() && !AnySelectedLocked(page);
    switch (id) {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT: on = free && !m_bSheetMode && page->GetSelectedCount() > 0; break;
    case ID_EDIT_DELETE:
        on = free &&
            (m_bSheetMode ? page->GetPartsCount() > 0 || page->GetBackGround()
                          : page->GetSelectedCount() > 0);
        break;
    case ID_EDIT_PASTE:
        if (free) {
            const std::shared_ptr<const CClipboardCopy> copy = Clipboard();
            on = HasParts(*copy) || ForeignKind(*copy) != ForeignData::None;
        }
        break;
    default: return false;
    }
    if (enabled)
        *enabled = on;
    return true;
}
