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
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/PackedDib.h"
#include "platform/WaitCursor.h"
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

// Parts on the clipboard: read, or offered by their owner but not received.
bool HasParts(const CClipboardCopy& copy)
{
    const QString parts = QString::fromLatin1(CQuorvi3View::kPartsMimeType);
    return copy.data.hasFormat(parts) || copy.unread.contains(parts);
}

// What another program put on the clipboard that can become a part: a picture first (a copied
// picture usually comes with its address or name as text too), then a picture file, then text.
enum class ForeignData { None, Picture, PictureFile, Text };

ForeignData ForeignKind(const CClipboardCopy& copy, QString* file = nullptr)
{
    if (copy.picture)
        return ForeignData::Picture;
    if (copy.data.hasUrls()) {
        // Copied files: the first picture among them; other files give nothing to paste.
        for (const QUrl& url : copy.data.urls())
            if (url.isLocalFile() && CQuorvi3View::IsPictureFile(url.toLocalFile())) {
                if (file)
                    *file = url.toLocalFile();
                return ForeignData::PictureFile;
            }
        return ForeignData::None;
    }
    if (copy.data.hasText() && !copy.data.text().trimmed().isEmpty())
        return ForeignData::Text;
    return ForeignData::None;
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
    if (copy->unread.contains(QString::fromLatin1(kPartsMimeType))) {
        // The copying program offered them but they did not arrive: nothing is wrong with them.
        AfxMessageBox(42042u, MB_OK); // ｸﾘｯﾌﾟﾎﾞｰﾄﾞを開くのに失敗しました!
        return 0;
    }
    const QByteArray payload = copy->data.data(QString::fromLatin1(kPartsMimeType));
    // The payload is read completely before the page is touched: a damaged one changes nothing.
    std::vector<CTxParts*> parts;
    try {
        parts = LoadParts(payload, m_pDoc, m_pCurrentPage);
    } catch (const std::exception&) {
        AfxMessageBox("ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀが壊れているため、貼り付けできません。", MB_OK);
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
    QString file;
    int pasted = 0;
    switch (ForeignKind(copy, &file)) {
    case ForeignData::Picture: {
        CGlobalMem dib;
        QByteArray fileBytes;
        int result = LOAD_OK;
        {
            CWaitCursor wait;
            result = ClipboardPicture(dib, &fileBytes);
        }
        if (result == LOAD_TOOLARGE) {
            ShowPictureTooLarge();
            return 0;
        }
        if (result == LOAD_READERROR) {
            AfxMessageBox(42042u, MB_OK); // offered, but it did not arrive
            return 0;
        }
        pasted = InsertPastedPicture(dib, fileBytes);
        break;
    }
    case ForeignData::PictureFile: return InsertPictureFile(file); // reports a bad file itself
    case ForeignData::Text: pasted = InsertPastedText(copy.data.text()); break;
    case ForeignData::None: break;
    }
    if (!pasted)
        AfxMessageBox(102u, MB_OK); // ｵﾌﾞｼﾞｪｸﾄの作成に失敗しました。
    return pasted;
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
