// Design files: registering the label being edited as a design, and loading a design into it.
#include "CQuorvi3Doc.h"

#include "CDesignRegistDialog.h"

#include "CQuorvi3App.h"
#include "CQuorvi3View.h"
#include "ICanvasView.h"

#include "carddata/CTxFrameParts.h"
#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/CMemoryException.h"
#include "model/CTxPage.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFileInfo>

#include <new>
#include <utility>

namespace {

const char kTempUser[] = "TempUser";

// The function-local static starts out empty and is handed back by reference, so
// SetDesignRegistrationDialog can assign into it and RegisterDesign can test it. Being built on
// first use, it does not depend on the order in which other statics are set up.
CQuorvi3Doc::DesignRegistrationDialog& RegistrationDialog()
{
    static CQuorvi3Doc::DesignRegistrationDialog dialog;
    return dialog;
}

// A design name stays inside its folder: no folder separators, not "." or "..", no control
// characters.
bool IsPlainName(const QString& name)
{
    // Trimming serves the test for a blank name alone. A name with spaces at its ends passes and
    // goes into the path with them.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            return false;
    return true;
}

// The registration dialog over the main window.
int RunRegistration(CQuorvi3Doc& doc, int landscape, const QStringList& existing)
{
    QStringList names;
    // completeBaseName cuts off the last extension alone, so "a.b.DSF" is offered to the dialog as
    // "a.b" and dots inside a design's name survive.
    for (const QString& path : existing)
        names << QFileInfo(path).completeBaseName();
    QWidget* parent = QuorviApp() ? QuorviApp()->GetMainWindow() : nullptr;
    CDesignRegistDialog dialog(&doc, landscape, names, parent);
    const int result = QuorviApp() ? QuorviApp()->ExecModal(dialog) : dialog.exec();
    return result == QDialog::Accepted ? 1 : 0;
}

// The label a design was last applied to and how many parts it had then: pressing another
// design right after one needs no question, the label holds no edits of the user's own.
const CTxPage* g_designPage = nullptr;
std::size_t g_designParts = 0;

} // namespace

// Builds the path without checking the name. ListDesignFiles relies on that and passes "*" to
// learn the folder; a name typed by the user has to go through IsPlainName first, as
// WriteDesignFile does. The landscape flag picks between two sibling folders, so one name can
// exist in both.
QString CQuorvi3Doc::GetDesignFilePath(const QString& name, int landscape)
{
    return QDir(CProgramFolder::UserDir())
        .filePath(QString::fromLatin1(kTempUser) + QLatin1Char('/') +
                  ResString(landscape ? 42177 : 42178) + QLatin1Char('/') + name +
                  QLatin1Char('.') + ResString(42179));
}

// Returns 1 once the complete file is in place and 0 otherwise. A null document or a name that is
// not plain returns 0 without touching why, so a caller has to be ready for an unset reason. The
// folder follows doc->m_bAsDefined, which RegisterDesign sets to the label's orientation.
int CQuorvi3Doc::WriteDesignFile(const QString& name, CQuorvi3Doc* doc, QString* why)
{
    if (!doc || !IsPlainName(name))
        return 0;
    EnsureDesignFolders();
    // The design goes to a temporary file that replaces the old one only when it is complete:
    // a failed write (a full disk) leaves the old design as it was.
    CAtomicFile file(GetDesignFilePath(name, doc->m_bAsDefined));
    // Shared end of the failure paths: an empty text is replaced by what the folder's state tells,
    // why is filled if the caller gave one, and the 0 is passed on as WriteDesignFile's own
    // result.
    const auto failed = [&](QString text) {
        if (text.isEmpty())
            text = CAtomicFile::ErrorText(CAtomicFile::FolderError(file.FileName()));
        if (why)
            *why = text;
        return 0;
    };
    if (!file.Open())
        return failed(file.ErrorString());
    try {
        CArchive ar(file.Device(), CArchive::store, 4096, file.FileName());
        ar.m_pDocument = doc;
        doc->Serialize(ar);
        // Closed inside the try and before Commit, so that an exception from the last write also
        // cancels the file and does not replace the old design.
        ar.Close();
    } catch (const CException& e) {
        file.Cancel();
        return failed(e.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        file.Cancel();
        return failed(CMemoryException().GetErrorMessage());
    } catch (...) {
        file.Cancel();
        return failed(QString());
    }
    return file.Commit() ? 1 : failed(file.ErrorString());
}

// mkpath makes missing parents too and succeeds when the folder exists, so repeated calls are
// harmless. Its result is not looked at here; in WriteDesignFile trouble with the folder comes up
// when the file is opened.
void CQuorvi3Doc::EnsureDesignFolders()
{
    const QDir temp(QDir(CProgramFolder::UserDir()).filePath(QString::fromLatin1(kTempUser)));
    for (UINT id : {42177u, 42178u})
        QDir().mkpath(temp.filePath(ResString(id)));
}

// Appends to the list without clearing it, sorted by name. The "*" is not used as a filter: it
// stands in for a name so that absolutePath gives the folder.
void CQuorvi3Doc::ListDesignFiles(QStringList& list, int landscape)
{
    const QFileInfo pattern(GetDesignFilePath(QStringLiteral("*"), landscape));
    QDir dir(pattern.absolutePath());
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name);
    // The length test leaves out a file called just ".DSF", which has no design name. Upper and
    // lower case extensions both count.
    for (const QString& name : dir.entryList())
        if (name.size() > 4 &&
            name.right(4).compare(QLatin1String(".DSF"), Qt::CaseInsensitive) == 0)
            list << dir.filePath(name);
}

// Passing an empty function brings back the built-in dialog, because RegisterDesign falls through
// to RunRegistration when none is set.
void CQuorvi3Doc::SetDesignRegistrationDialog(DesignRegistrationDialog dialog)
{
    RegistrationDialog() = std::move(dialog);
}

// Turns this document for a while into a one-label document holding the current page and its other
// side, so that a dialog given the document can save it as a design. Returns 0 without a current
// page, otherwise the dialog's result. The other side and the label size are read first, while the
// real paper and page lists are still in place.
int CQuorvi3Doc::RegisterDesign()
{
    CTxPage* page = m_pCanvasView ? m_pCanvasView->GetCurrentPage() : nullptr;
    if (!page)
        return 0;
    const BOOL front = m_pCurPages == &m_frontPages ? TRUE : FALSE;
    CTxPage* other = GetOtherSidePage(front, page);
    const DPoint size = GetPageLabelSize(page);

    // A paper of one free label of the label's size.
    CPaperInfo paper;
    paper.m_wVersion = 0x500;
    paper.m_strGroupName = cp932::FromUtf8("ﾕｰｻﾞｰｼｰﾄ");
    paper.m_strCompanyName = cp932::FromUtf8("ユーザーシート");
    paper.m_strProductName = cp932::FromUtf8("ﾃﾞｻﾞｲﾝ用紙");
    paper.m_strSheetUse = cp932::FromUtf8("名刺");
    paper.m_nUnit = 2;
    paper.SetLayoutKind(kPaperLayoutFree);
    paper.m_nSizeCode = 0;
    paper.m_nLandscape = 0;
    paper.m_nFifthValue = 999;
    paper.m_dWidth = size.x;
    paper.m_dHeight = size.y;
    CPaperFreeLabel label;
    label.m_nShape = 0;
    label.m_dWidth = size.x;
    label.m_dHeight = size.y;
    label.m_nReserved = 999;
    label.m_dCDCaliber = 0;
    paper.m_Front.m_Labels.push_back(label);
    paper.MakeMirroredBack(1);
    // A square label counts as landscape: 900 by 550 and 550 by 550 give 1, 550 by 900 gives 0.
    const int landscape = size.x >= size.y ? 1 : 0;

    // The document and the view are put back however the registration ends.
    auto* view = dynamic_cast<CQuorvi3View*>(m_pCanvasView);
    // curPages points at one of the document's two list members, not into their contents, so it
    // stays valid while the lists are swapped. The destructor puts the lists back before the view
    // gets its old page again.
    struct Saved {
        CQuorvi3Doc& doc;
        CQuorvi3View* view;
        CPaperInfo paper;
        int asDefined, pagePerBlock, labelReverse;
        CTxPageList* curPages;
        CTxPageList front, back;
        CTxPage* viewPage = nullptr;
        int viewFront = 1, viewLabel = 0;
        ~Saved()
        {
            std::swap(doc.m_paper, paper);
            doc.m_bAsDefined = asDefined;
            doc.m_bPagePerBlock = pagePerBlock;
            doc.m_nLabelReverse = labelReverse;
            doc.m_frontPages.swap(front);
            doc.m_backPages.swap(back);
            doc.m_pCurPages = curPages;
            if (view) {
                view->SetCurrentPage(viewPage);
                view->SetFrontSide(viewFront);
                view->SetCurrentLabel(viewLabel);
            }
        }
    } saved{*this,           view,       std::move(paper), m_bAsDefined, m_bPagePerBlock,
            m_nLabelReverse, m_pCurPages};
    // saved was built holding the new paper; this swap puts that paper to work and leaves the old
    // one in saved, ready for the same swap in the destructor.
    std::swap(m_paper, saved.paper);
    m_bAsDefined = landscape;
    m_bPagePerBlock = 1;
    m_nLabelReverse = 0;
    saved.front.swap(m_frontPages);
    saved.back.swap(m_backPages);
    m_pCurPages = &m_frontPages;
    m_frontPages.push_back(page);
    m_backPages.push_back(other ? other : page);
    if (view) {
        saved.viewPage = view->GetCurrentPage();
        saved.viewFront = view->IsFrontSide();
        saved.viewLabel = view->GetCurrentLabel();
        view->SetFrontSide(1);
        view->SetCurrentLabel(0);
        view->SetCurrentPage(page);
    }
    if (!other) {
        // A page without another side (it should not happen) gets an empty back for the file.
        m_backPages.back() = new CTxPage(this);
    }
    // Declared after saved and so destroyed before it: the made back page is deleted first, then
    // saved swaps away the list that named it. With a real other side made is null and nothing is
    // deleted.
    struct BackGuard {
        CTxPage* made;
        ~BackGuard() { delete made; }
    } backGuard{other ? nullptr : m_backPages.back()};

    EnsureDesignFolders();
    QStringList existing;
    ListDesignFiles(existing, landscape);
    if (RegistrationDialog())
        return RegistrationDialog()(*this, landscape, existing);
    return RunRegistration(*this, landscape, existing);
}

// Replaces the parts of the current page with those of the design's first front page. The design
// is opened in a document of its own before the page is touched, so a file that fails to open or
// has no front page returns 0 with the label's parts still there.
int CQuorvi3Doc::LoadDesignIntoLabel(const QString& path)
{
    CTxPage* page = m_pCanvasView ? m_pCanvasView->GetCurrentPage() : nullptr;
    if (!page)
        return 0;
    auto* view = dynamic_cast<CQuorvi3View*>(m_pCanvasView);
    if (view)
        view->EndCreation();

    CQuorvi3Doc design;
    design.SetScreenFonts(m_pScreenFonts);
    if (!design.OnOpenDocument(path) || design.m_frontPages.empty())
        return 0;

    // Has to come before RemoveAll, while the old parts still exist to be saved.
    m_pCanvasView->SaveUndo();
    page->RemoveAll();
    CopyPage(page, design.m_frontPages.front());
    SetModifiedFlag(TRUE);

    if (!m_print.GetUseCardData()) {
        // Without card data a frame bound to a card field keeps the text it showed.
        const BOOL front = m_pCurPages == &m_frontPages ? TRUE : FALSE;
        for (CTxPage* p : {page, GetOtherSidePage(front, page)}) {
            if (!p)
                continue;
            for (CTxParts* part : p->GetPartsList()) {
                auto* frame = dynamic_cast<CTxFrameParts*>(part);
                if (frame && frame->m_nKind == CTxFrameParts::kText && frame->m_nGroup != 0) {
                    frame->m_nGroup = 0;
                    frame->m_strOwnText = frame->m_strMerged;
                }
            }
        }
    }
    FitBackgrounds();
    if (view) {
        view->UpdateScrollSizes(0, nullptr);
        // The label's old parts are gone: the side panel no longer edits any of them.
        view->RefreshSelection();
    }
    UpdateAllViews(nullptr, 0, nullptr);
    m_pCanvasView->InvalidateCanvas(true);
    return 1;
}

// Asks before the label is replaced, then loads. No question is put for a page without parts, an
// unmodified document, or a page still matching the last applied design. Answering no, or a failed
// load, returns 0 and leaves the remembered page and count as they were.
int CQuorvi3Doc::ApplyDesign(const QString& path)
{
    CTxPage* page = m_pCanvasView ? m_pCanvasView->GetCurrentPage() : nullptr;
    if (!page)
        return 0;
    const bool untouched = page == g_designPage && page->GetPartsList().size() == g_designParts;
    if (!page->GetPartsList().empty() && IsModified() && !untouched &&
        AfxMessageBox(QStringLiteral("編集中のラベルの内容はデザインに置き換わります。\n"
                                     "よろしいですか？"),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    if (!LoadDesignIntoLabel(path))
        return 0;
    // Taken after the load, since the count to compare with next time is that of the parts the
    // design brought.
    g_designPage = page;
    g_designParts = page->GetPartsList().size();
    return 1;
}
