// The document's life cycle and its stored form: new document, clearing, reading and writing
// card documents and design files, opening with the fonts mapped to this machine, saving.
#include "CQuorvi3Doc.h"

#include "CPreviewFileDialog.h"
#include "CQuorvi3App.h"
#include "FileDialogFolder.h"
#include "ICanvasView.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "graphics/CFileException.h"
#include "graphics/CMemoryException.h"
#include "graphics/FileErrorCause.h"
#include "model/CFontList.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "model/PartAttributes.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kBannerSize = 64;
constexpr std::size_t kReservedSize = 128;

// The print selection rides in the reserved bytes, which older readers skip: a tag, the label
// count (16 bits, little-endian) and one bit per label (set: printed). A sheet of more labels
// than the bits hold keeps no selection in its file.
constexpr char kSelectionTag[4] = {'P', 'S', 'E', 'L'};
constexpr std::size_t kSelectionBits = (kReservedSize - 6) * 8;

void PackSelection(const std::vector<UINT>& selection, char* reserved)
{
    if (selection.empty() || selection.size() > kSelectionBits)
        return;
    std::memcpy(reserved, kSelectionTag, sizeof kSelectionTag);
    reserved[4] = char(selection.size() & 0xff);
    reserved[5] = char(selection.size() >> 8);
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (selection[i])
            reserved[6 + i / 8] = char(reserved[6 + i / 8] | (1 << (i % 8)));
}

// The selection of the reserved bytes when they hold one for labels labels.
bool UnpackSelection(const char* reserved, std::size_t size, int labels,
                     std::vector<UINT>& selection)
{
    if (size < 6 || std::memcmp(reserved, kSelectionTag, sizeof kSelectionTag) != 0)
        return false;
    const std::size_t count = std::size_t(static_cast<unsigned char>(reserved[4])) |
        std::size_t(static_cast<unsigned char>(reserved[5])) << 8;
    if (labels <= 0 || count != std::size_t(labels) || 6 + (count + 7) / 8 > size)
        return false;
    selection.assign(count, 0u);
    for (std::size_t i = 0; i < count; ++i)
        selection[i] = (static_cast<unsigned char>(reserved[6 + i / 8]) >> (i % 8)) & 1u;
    return true;
}
constexpr int kThumbnailNone = 0;
constexpr int kThumbnailRaw = 1;
constexpr int kThumbnailCompressed = 2;
// The class library's messages of the open and save commands.
constexpr UINT kMsgFailedToOpen = 61697;
constexpr UINT kMsgFailedToSave = 61698;
constexpr UINT kMsgAskToSave = 61699;

const std::string& OwnBanner()
{
    static const std::string banner = cp932::FromUtf8("カルセトニア for Windows");
    return banner;
}

const std::string& SiblingBanner()
{
    static const std::string banner = cp932::FromUtf8("ミルダーナ for Windows");
    return banner;
}

bool IsAcceptedVersion(int version)
{
    return version == 0x300 || version == 0x400 || version == 0x500 || version >= 0x1000;
}

CQuorvi3Doc::SaveDialogHook& SaveHook()
{
    static CQuorvi3Doc::SaveDialogHook hook;
    return hook;
}

// Reads an int32 count of the old card-data block; a negative one is a damaged file.
int ReadBlockCount(CArchive& ar)
{
    int n = 0;
    ar >> n;
    if (n < 0)
        ar.ThrowError(CArchiveException::genericError);
    const qint64 left = ar.BytesRemaining();
    if (left >= 0 && qint64(n) > left)
        ar.ThrowError(CArchiveException::endOfFile);
    return n;
}

// Reads and discards the card-data block of files before version 0x1000.
void SkipOldCardData(CArchive& ar)
{
    int value = 0;
    const int count1 = ReadBlockCount(ar);
    for (int i = 0; i < count1; ++i)
        ar >> value;
    std::vector<std::string> strings;
    ar.ReadStringList(strings);
    const int count2 = ReadBlockCount(ar);
    for (int i = 0; i < count2; ++i) {
        ar >> value;
        strings.clear();
        ar.ReadStringList(strings);
    }
}

QString ExceptionText(const std::exception& e)
{
    if (const auto* ce = dynamic_cast<const CException*>(&e))
        return ce->GetErrorMessage();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return CMemoryException().GetErrorMessage();
    return CFileException(CFileException::genericError).GetErrorMessage();
}

// The digest of the whole of the open file, when it is still the file of stamp after it was read
// (nobody wrote it meanwhile); none otherwise.
std::optional<contentdigest::Digest> DigestOfStill(QFile& file, const FileStamp& stamp)
{
    contentdigest::Digest digest{};
    if (!contentdigest::OfWhole(file, &digest) || FileStamp::Of(file.handle()) != stamp)
        return std::nullopt;
    return digest;
}

// Why a save failed, in the words of the file errors (the system's own text is English); a
// target that is not a regular file is named as one that cannot be written.
QString SaveErrorText(const CAtomicFile& file)
{
    if (file.ErrorNumber() == kErrNotRegularFile)
        return file.ErrorString();
    return CFileException(FileErrorCause(file.ErrorNumber())).GetErrorMessage();
}

// Why a file did not open, from the head it begins with (read before the archive). A file
// without the banner of a document (a text file, a picture, a file shorter than the banner) is
// not a damaged document but no document at all.
QString OpenFailureText(const QByteArray& head, const std::exception& e)
{
    const auto* archive = dynamic_cast<const CArchiveException*>(&e);
    if (archive &&
        (archive->m_cause == CArchiveException::badIndex ||
         archive->m_cause == CArchiveException::endOfFile)) {
        const std::size_t n = std::min<std::size_t>(std::size_t(head.size()), kBannerSize);
        const std::string banner(head.constData(), strnlen(head.constData(), n));
        if (head.size() < qint64(kBannerSize) ||
            (banner != OwnBanner() && banner != SiblingBanner()))
            return QStringLiteral("このファイルはカルセトニアの名刺ファイルではありません。");
        if (head.size() == qint64(kBannerSize + 4)) {
            const auto version = qFromLittleEndian<std::int32_t>(head.constData() + kBannerSize);
            if (!IsAcceptedVersion(version))
                return QStringLiteral(
                    "このファイルは、このプログラムでは読めない版の名刺ファイルです。");
        }
    }
    return ExceptionText(e);
}

void ReportFailure(UINT id, const QString& path, const QString& reason)
{
    QString text = ResString(id);
    if (!path.isEmpty())
        text += QStringLiteral("\n") + path;
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, id);
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

CQuorvi3Doc::CQuorvi3Doc()
{
    m_pCurPages = &m_frontPages;
    RebuildPages(FALSE);
}

CQuorvi3Doc::~CQuorvi3Doc()
{
    DeletePages(m_frontPages);
    DeletePages(m_backPages);
}

void CQuorvi3Doc::UpdateAllViews(ICanvasView* sender, int hint, CTxParts* part)
{
    if (m_pCanvasView && m_pCanvasView != sender)
        m_pCanvasView->OnDocumentUpdate(hint, part);
}

void CQuorvi3Doc::SetPathName(const QString& path)
{
    m_strPathName = path;
    if (!path.isEmpty())
        m_strTitle = QFileInfo(path).fileName();
}

BOOL CQuorvi3Doc::IsModified()
{
    return m_bModified;
}

void CQuorvi3Doc::SetModifiedFlag(BOOL modified)
{
    m_bModified = modified ? TRUE : FALSE;
}

// ---- Stored form -------------------------------------------------------------------------------

void CQuorvi3Doc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteDocument(ar);
        return;
    }

    // Whatever happens, the file version is the current one again when reading ends, so that
    // later reads through this document (pastes) use the current layouts.
    struct VersionReset {
        int& version;
        ~VersionReset() { version = kCurrentVersion; }
    } versionReset{m_nFileVersion};

    // The file is read into new lists; the document takes them only when the whole file was
    // read, so a damaged file never leaves half-read or uneven page lists behind.
    // A file that fails leaves the document as it was.
    CTxPageList front, back;
    try {
        ReadDocument(ar, front, back);
    } catch (...) {
        DeletePages(front);
        DeletePages(back);
        m_nFileVersion = kCurrentVersion;
        throw;
    }
    DeleteAllPages();
    m_frontPages.swap(front);
    m_backPages.swap(back);
    // A card read from a file is edited from its front, whatever side the one before showed.
    m_pCurPages = &m_frontPages;
    ++m_nCardSerial;
}

void CQuorvi3Doc::ReadDocument(CArchive& ar, CTxPageList& front, CTxPageList& back)
{
    // 1-2: banner and version.
    char banner[kBannerSize + 1] = {};
    ar.ReadExact(banner, UINT(kBannerSize));
    int version = 0;
    ar >> version;
    m_nFileVersion = version;

    // 3: the banner (as a zero-terminated string) and the version must be known.
    const std::string text(banner, strnlen(banner, kBannerSize));
    if ((text != OwnBanner() && text != SiblingBanner()) || !IsAcceptedVersion(version))
        ar.ThrowError(CArchiveException::badIndex);

    // 4: thumbnail.
    std::unique_ptr<CDIB> thumbnail;
    if (version >= 0x400) {
        int kind = 0;
        ar >> kind;
        if (kind == kThumbnailRaw || kind == kThumbnailCompressed) {
            thumbnail = std::make_unique<CDIB>();
            if (kind == kThumbnailRaw)
                thumbnail->Serialize(ar);
            else
                thumbnail->SerializeCompressed(ar);
        }
    }

    // 5: font table.
    if (m_pFileFonts) {
        m_pFileFonts->Serialize(ar);
    } else {
        CFontList fonts;
        fonts.Serialize(ar);
    }

    // 6: paper and its three values (taken only with the rest of the file). A sheet of more
    // labels than any label stock has is a damaged file (the paper's own reading says so).
    CPaperInfo paper;
    paper.Serialize(ar);
    int asDefined = 1, pagePerBlock = 1, labelReverse = 0;
    ar >> asDefined >> pagePerBlock;
    if (version >= 0x1000)
        ar >> labelReverse;

    // 7: pages. A stored document always has at least one page.
    int n = 0;
    ar >> n;
    if (n < 1)
        ar.ThrowError(CArchiveException::genericError);
    const qint64 left = ar.BytesRemaining();
    if (left >= 0 && qint64(n) > left)
        ar.ThrowError(CArchiveException::endOfFile);
    // One record for all pages: a part the file refers to again, from another page or a group,
    // stays with its first owner, and parts read empty are freed only after the whole file.
    CTxPage::LoadRecord record;
    auto readPages = [&](CTxPageList& pages) {
        pages.reserve(std::size_t(std::min(n, 4096)));
        for (int i = 0; i < n; ++i) {
            auto page = std::make_unique<CTxPage>(this);
            page->Load(ar, record);
            pages.push_back(page.release());
        }
    };
    readPages(front);
    if (version >= 0x1000) {
        readPages(back);
    } else {
        back.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            back.push_back(new CTxPage(this));
    }

    // 8: stored flag and the old card-data block.
    int storedFlag = 0;
    if (version >= 0x500)
        ar >> storedFlag;
    if (version < 0x1000)
        SkipOldCardData(ar);

    // 9: items 14 to 22, the print settings.
    CPrintSettings print = m_print;
    int selectionActive = 0;
    print.Read(ar, version, &selectionActive);
    // 10: the reserved bytes: the print selection when they hold one (they may be missing).
    char reserved[kReservedSize] = {};
    const std::size_t got = ar.Read(reserved, UINT(kReservedSize));

    // The whole file was read: take it.
    m_pThumbnail = std::move(thumbnail);
    m_paper = std::move(paper);
    m_bAsDefined = asDefined;
    m_bPagePerBlock = pagePerBlock;
    m_nLabelReverse = labelReverse;
    if (m_paper.m_nLayoutKind != kPaperLayoutFixed && m_paper.m_nLayoutKind != kPaperLayoutFree)
        m_paper.m_nLayoutKind = kPaperLayoutNone;
    m_nStoredFlag = storedFlag;
    m_print = print;

    // 11: the labels chosen for printing stay chosen.
    m_bSelectionActive = 0;
    ResetPrintSelection();
    std::vector<UINT> selection;
    if (selectionActive && UnpackSelection(reserved, got, m_paper.GetLabelCount(), selection)) {
        m_printSelection = std::move(selection);
        m_bSelectionActive = 1;
    }
}

void CQuorvi3Doc::WriteDocument(CArchive& ar)
{
    char banner[kBannerSize] = {};
    std::memcpy(banner, OwnBanner().data(), std::min(OwnBanner().size(), kBannerSize));
    ar.Write(banner, UINT(kBannerSize));
    ar << int(kCurrentVersion);

    std::unique_ptr<CDIB> thumbnail;
    if (m_pCanvasView)
        thumbnail = m_pCanvasView->CreateThumbnail();
    if (thumbnail && !thumbnail->IsEmpty()) {
        ar << int(kThumbnailCompressed);
        thumbnail->SerializeCompressed(ar);
    } else {
        ar << int(kThumbnailNone);
    }
    thumbnail.reset();

    // The font table: the screen fonts the parts' font indexes refer to.
    const CFontList* fonts = m_pScreenFonts;
    if (!fonts && QuorviApp())
        fonts = &QuorviApp()->m_screenFonts;
    if (fonts) {
        const_cast<CFontList*>(fonts)->Serialize(ar); // storing leaves the list as it is
    } else {
        CFontList none;
        none.Serialize(ar);
    }

    m_paper.Serialize(ar);
    ar << m_bAsDefined << m_bPagePerBlock << m_nLabelReverse;
    ar << int(m_frontPages.size());
    for (CTxPage* page : m_frontPages)
        page->Serialize(ar);
    for (CTxPage* page : m_backPages)
        page->Serialize(ar);
    ar << m_nStoredFlag;
    char reserved[kReservedSize] = {};
    int selectionActive = 0;
    if (m_bSelectionActive && m_printSelection.size() <= kSelectionBits) {
        PackSelection(m_printSelection, reserved);
        selectionActive = 1;
    }
    m_print.Write(ar, selectionActive);
    ar.Write(reserved, UINT(kReservedSize));
}

void CQuorvi3Doc::SetPrintSettings(const CPrintSettings& settings)
{
    if (settings == m_print)
        return;
    m_print = settings;
    emit m_notifier.PrintSettingsChanged();
}

// ---- Life cycle --------------------------------------------------------------------------------

BOOL CQuorvi3Doc::OnNewDocument()
{
    CQuorvi3App* app = QuorviApp();
    if (!app)
        return NewDocument(nullptr, 0, 0, 0);
    return NewDocument(app->m_pNewPaper, app->m_bNewPersonPerLabel, app->m_bNewNoCardData,
                       app->m_bNewPhotoCard);
}

BOOL CQuorvi3Doc::NewDocument(const NewPaperBlock* block, int personPerLabel, int noCardData,
                              int photoCard)
{
    // The class library's step.
    DeleteContents();
    SetModifiedFlag(FALSE);
    m_strPathName.clear();
    m_strStampedPath.clear();
    m_knownFile = KnownFile();
    m_strTitle = QStringLiteral("無題");
    // A new card is made from its front, whatever side the one before showed.
    m_pCurPages = &m_frontPages;
    ++m_nCardSerial;

    if (block) {
        m_paper.Copy(block->paper);
        m_paper.ConvertToTenthMm();
        m_bAsDefined = block->portrait;
        m_bPagePerBlock = block->pagePerBlock;
        RebuildPages(TRUE);
        if (CQuorvi3App* app = QuorviApp())
            app->SetupPrinterUtility();
    }
    m_print.SetPersonPerLabel(personPerLabel)
        .SetLabelsPerPerson(personPerLabel ? 1 : WORD(std::max(1, m_paper.GetLabelCount())))
        .SetUseCardData(noCardData ? 0 : 1)
        .SetPhotoCard(photoCard);
    SetModifiedFlag(FALSE);
    if (m_pCanvasView)
        m_pCanvasView->InvalidateCanvas(true);
    return TRUE;
}

void CQuorvi3Doc::DeleteContents()
{
    for (CTxPage* page : *m_pCurPages)
        page->RemoveAll();
    if (m_pCanvasView)
        m_pCanvasView->ClearUndo();
}

BOOL CQuorvi3Doc::OnOpenDocument(const QString& path)
{
    CFontList fileFonts;
    m_pFileFonts = &fileFonts;
    struct FontsReset {
        CFontList*& fonts;
        ~FontsReset() { fonts = nullptr; }
    } fontsReset{m_pFileFonts};

    // The class library's step: open, clear, read.
    // Only a regular file is opened: a named pipe or a device would hold the window.
    QFile file(path);
    if (const int error = OpenRegularFile(file)) {
        ReportFailure(kMsgFailedToOpen, path,
                      CFileException(FileErrorCause(error)).GetErrorMessage());
        return FALSE;
    }
    // The head words a failure below; the file is not opened again for it.
    const QByteArray head = file.peek(qint64(kBannerSize + 4));
    const FileStamp opened = FileStamp::Of(file.handle());
    // The file is read beside the open document, which it replaces only when the whole file
    // was read: a file that fails leaves the document, its name and its undo steps as they were.
    const BOOL wasModified = m_bModified;
    try {
        CArchive ar(&file, CArchive::load, CArchive::kDefaultBufferSize, path);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        SetModifiedFlag(wasModified);
        ReportFailure(kMsgFailedToOpen, path, OpenFailureText(head, e));
        return FALSE;
    }
    if (m_pCanvasView)
        m_pCanvasView->ClearUndo();
    SetModifiedFlag(FALSE);
    SetPathName(path);
    m_strStampedPath = QFileInfo(path).absoluteFilePath();
    m_knownFile = KnownFile{opened, DigestOfStill(file, opened)};

    RemapFonts(m_frontPages);
    RemapFonts(m_backPages);
    if (m_pCanvasView) {
        m_pCanvasView->InvalidateCanvas(true);
        if (m_print.GetUseCardData()) {
            CQuorvi3App* app = QuorviApp();
            if (app && (m_print.GetPersonPerLabel() || app->m_persons.GetCurrent() < 0))
                m_pCanvasView->PostChoosePersons();
        }
    }
    if (path.right(3).toUpper() != QLatin1String("DSF")) {
        if (CQuorvi3App* app = QuorviApp())
            app->SetupPrinterUtility();
    }
    return TRUE;
}

BOOL CQuorvi3Doc::OnSaveDocument(const QString& path)
{
    m_lastWritten = KnownFile();
    CAtomicFile file(path);
    if (!file.Open()) {
        ReportFailure(kMsgFailedToSave, path, SaveErrorText(file));
        return FALSE;
    }
    try {
        CArchive ar(file.Device(), CArchive::store, CArchive::kDefaultBufferSize, path);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (const std::exception& e) {
        file.Cancel();
        ReportFailure(kMsgFailedToSave, path, ExceptionText(e));
        return FALSE;
    }
    if (!file.Commit()) {
        ReportFailure(kMsgFailedToSave, path, SaveErrorText(file));
        return FALSE;
    }
    m_lastWritten.stamp = file.WrittenStamp();
    // Read back for the digest (from the cache, just written), as long as it is the file written.
    QFile written(path);
    if (OpenRegularFile(written) == 0)
        m_lastWritten.digest = DigestOfStill(written, m_lastWritten.stamp);
    SetModifiedFlag(FALSE);
    return TRUE;
}

QString CQuorvi3Doc::GetProposedSaveName(BOOL replace) const
{
    QString name = m_strPathName;
    if (name.isEmpty() && replace) {
        name = m_strTitle;
        static const QString stops = QStringLiteral(" #%;/\\");
        for (int i = 0; i < name.size(); ++i) {
            if (stops.contains(name.at(i))) {
                name.truncate(i);
                break;
            }
        }
        name += QLatin1String(kDefaultExtension);
    }
    return name;
}

void CQuorvi3Doc::SetSaveDialogHook(SaveDialogHook hook)
{
    SaveHook() = std::move(hook);
}

BOOL CQuorvi3Doc::DoSave(const QString& path, BOOL replace)
{
    QString target = path;
    if (target.isEmpty()) {
        const QString proposed = GetProposedSaveName(replace);
        const QString folder = FileDialogStartFolder(m_strPathName);

        std::optional<QString> chosen;
        if (SaveHook()) {
            chosen = SaveHook()(proposed, folder);
        } else {
            // The save dialog shows the thumbnails of the documents already there.
            CPreviewFileDialog dialog(false, CPreviewFileDialog::kDocuments, QStringLiteral("3zk"),
                                      QString(), QStringLiteral("カルセトニア３形式 (*.3zk)"),
                                      false, QuorviApp() ? QuorviApp()->GetMainWindow() : nullptr);
            dialog.setDirectory(folder);
            if (!proposed.isEmpty())
                dialog.selectFile(QFileInfo(proposed).fileName());
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                chosen = dialog.selectedFiles().first();
        }
        if (!chosen || chosen->isEmpty())
            return FALSE;
        target = *chosen;
        RememberFileDialogFolder(target);
    } else if (replace && !MayOverwrite(target)) {
        // Another program's version stays; this one may go to a file of its own.
        return DoSave(QString(), replace);
    }
    if (!OnSaveDocument(target))
        return FALSE;
    if (replace) {
        m_strStampedPath = QFileInfo(target).absoluteFilePath();
        m_knownFile = m_lastWritten;
        SetPathName(target);
        if (CQuorvi3App* app = QuorviApp())
            app->AddToRecentFileList(target);
    }
    return TRUE;
}

bool CQuorvi3Doc::MayOverwrite(const QString& path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (m_strStampedPath.isEmpty() || absolute != m_strStampedPath || !m_knownFile.stamp.valid)
        return true;
    // A file that is gone holds nothing to lose (the save commands offer the dialog for it),
    // and what is no regular file is refused by the save itself.
    const FileStamp now = FileStamp::OfPath(absolute);
    if (!now.valid || now == m_knownFile.stamp || RegularFileError(absolute) != 0)
        return true;
    // Only touched, or written again with the same bytes: nothing of another program's is lost.
    QFile current(absolute);
    contentdigest::Digest digest{};
    if (m_knownFile.digest && now.size == m_knownFile.stamp.size && OpenRegularFile(current) == 0 &&
        contentdigest::OfWhole(current, &digest) && digest == *m_knownFile.digest)
        return true;
    const QString text =
        QStringLiteral("ファイル %1 は、開いた後か前回保存した後に、ほかのプログラムで"
                       "変更されています。上書きしますか？\n"
                       "「いいえ」を選ぶと、別の名前を付けて保存できます。")
            .arg(QDir::toNativeSeparators(absolute));
    return ShowMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

BOOL CQuorvi3Doc::DoFileSave()
{
    const QFileInfo info(m_strPathName);
    if (m_strPathName.isEmpty() || !info.exists() || !info.isWritable())
        return DoSave(QString(), TRUE);
    return DoSave(m_strPathName, TRUE);
}

BOOL CQuorvi3Doc::SaveModified()
{
    if (!IsModified())
        return TRUE;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    QString text = ResString(kMsgAskToSave);
    text.replace(QStringLiteral("%1"), name);
    switch (ShowMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION, kMsgAskToSave)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

// ---- Fonts -------------------------------------------------------------------------------------

void CQuorvi3Doc::RemapFonts(CTxPageList& pages, const CFontList& fileFonts,
                             const CFontList& screenFonts)
{
    // 1: the faces the parts use.
    FaceNameList faces;
    for (CTxPage* page : pages)
        for (CTxParts* part : page->GetPartsList())
            CollectPartFaces(*part, faces, reinterpret_cast<std::intptr_t>(&fileFonts));
    if (faces.empty())
        return;

    // 2: a screen font for each.
    const std::string fallback = CProfile::GetProfileString(
        QStringLiteral("Config"), QStringLiteral("DefaultFontJpn"), LoadResString(42047));
    FaceReplacementList table;
    for (const std::string& face : faces) {
        FaceReplacement r;
        r.oldFace = face;
        r.oldIndex = fileFonts.FindFaceIndex(face);
        r.newIndex = r.oldIndex >= 0 ? screenFonts.TranslateIndex(r.oldIndex, fileFonts)
                                     : screenFonts.FindFaceIndex(face);
        r.newFace = face;
        if (r.newIndex < 0) {
            r.newIndex = screenFonts.FindFaceIndex(fallback);
            r.newFace = fallback;
        }
        if (r.newIndex < 0) {
            if (const ENUMLOGFONT* first = screenFonts.GetAt(0)) {
                r.newIndex = 0;
                r.newFace = CFontList::FaceName(*first);
            } else {
                r.newFace = face; // no screen fonts at all: the face stays
            }
        }
        table.push_back(std::move(r));
    }

    // 3: every part takes the table (only frames answer the second face).
    for (CTxPage* page : pages)
        for (CTxParts* part : page->GetPartsList()) {
            part->SetAttribute(kAttrFaces, &table, 0);
            part->SetAttribute(kAttrSecondFace, &table, 0);
        }
}

void CQuorvi3Doc::RemapFonts(CTxPageList& pages)
{
    const CFontList* screen = m_pScreenFonts;
    if (!screen && QuorviApp())
        screen = &QuorviApp()->m_screenFonts;
    if (!screen || !m_pFileFonts)
        return;
    RemapFonts(pages, *m_pFileFonts, *screen);
}

// ---- Old formats -------------------------------------------------------------------------------

void CQuorvi3Doc::ReduceToTitle()
{
    // Paths of this system use "/"; a stored Windows path may still hold "\".
    const int slash = std::max(m_strPathName.lastIndexOf(QLatin1Char('\\')),
                               m_strPathName.lastIndexOf(QLatin1Char('/')));
    if (m_strPathName.isEmpty() || slash < 0)
        return;
    QString title = m_strPathName.mid(slash + 1);
    const int dot = title.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        title.truncate(dot);
    m_strPathName = title;
}
