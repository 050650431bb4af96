/*
 * Carries the application from start-up to exit: it reads the command line, opens or creates the
 * one document and its main frame, chooses and measures the printer, and carries out the
 * application's menu commands. InitInstance loads the records and paper lists first, then prints
 * without a window, opens the named file or runs the start chooser. Documents that are opened and
 * documents that are new both pass through EnsureMainFrame, and InitialUpdateView then restarts
 * the canvas on their pages. The printer methods share m_nUtilityMode, which says whether one of
 * the two maker's adapters or the plain QPrinter drives the queue. The card pattern chosen in a
 * chooser travels in the m_bNew members through the paper and record choices to DoNewDocument.
 */
#include "CQuorvi3App.h"

#include "CAboutDlg.h"
#include "CMainFrame.h"
#include "CPreviewFileDialog.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "CSplashWnd.h"
#include "CStartChooserDialog.h"
#include "FileDialogFolder.h"
#include "QuorviMain.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CPostalDictionary.h"
#include "carddata/CQrMakerHostDialog.h"
#include "catalog/COverwriteDialog.h"
#include "catalog/CTwainClient.h"
#include "platform/CAtomicFile.h"
#include "platform/CCmdUI.h"
#include "platform/CDC.h"
#include "platform/CFileLock.h"
#include "platform/CPrintScratch.h"
#include "platform/CWindowSaveSite.h"
#include "platform/Cp932.h"
#include "platform/HtmlHelp.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/WaitCursor.h"
#include "platform/WinGdi.h"
#include "print/CBJPrinterSetting.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPaperByMakerDialog.h"
#include "print/CPaperSelectDialog.h"
#include "print/CPrintJobOptions.h"
#include "print/CPrintSetupDlg.h"
#include "print/CUserSheetListDialog.h"
#include "res/CommandIds.h"
#include "res/ShellPictures.h"
#include "res/StringTable.h"
#include "sheets/Palette.h"
#include "text/CArtShared.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

// Set by the constructor and cleared by the destructor, so QuorviApp() gives null outside the
// application object's life and its callers test for that.
CQuorvi3App* g_app = nullptr;

const QString kConfig = QStringLiteral("Config");
const QString kSettings = QStringLiteral("Settings");
constexpr const char* kCardFile = "QUORVI.PFD";
constexpr const char* kTempUser = "TempUser";

// A string of the table with its "%s" places filled in order.
QString FormatRes(UINT id, const QStringList& args)
{
    QString text = ResString(id);
    for (const QString& a : args) {
        int at = text.indexOf(QLatin1String("%s"));
        // Arguments beyond the last place are dropped, and a place without an argument stays in
        // the text as it is.
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}

void ShowFormatted(UINT id, const QStringList& args)
{
    ShowMessageBox(FormatRes(id, args), MB_OK, id);
}

// The design files of a folder in the order the file system lists them; the extension is
// matched without regard to case.
QStringList DesignFilesIn(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    if (!dir.exists())
        return {};
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Unsorted);
    QStringList names;
    // More than four characters means that something must stand before the extension: "a.dsf" is
    // listed, a file called just ".DSF" is not.
    for (const QString& name : dir.entryList())
        if (name.size() > 4 &&
            name.right(4).compare(QLatin1String(".DSF"), Qt::CaseInsensitive) == 0)
            names << name;
    return names;
}

// A missing path and a plain file of that name both give false, so a caller needs no separate test
// for a folder.
bool FolderIsWritable(const QString& path)
{
    QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

QString OrientationFolder(UINT id)
{
    return ResString(id); // 42177 横長, 42178 縦長
}

// Whether the saved window placement is a minimised one (then it is not applied again).
bool SavedPlacementIsMinimised()
{
    WINDOWPLACEMENT wp;
    std::string text =
        CProfile::GetProfileString(kSettings, QStringLiteral("WindowsPosition"), std::string());
    // A missing or unreadable entry counts as not minimised, and wp is looked at only after it has
    // been parsed.
    return ParseWindowPlacement(text, wp) && wp.showCmd == SW_SHOWMINIMIZED;
}

} // namespace

CQuorvi3App* QuorviApp()
{
    return g_app;
}

CQuorvi3App::CQuorvi3App(QObject* parent)
    : QObject(parent), m_epson(std::make_unique<CEPPrinterSetting>()),
      m_bj(std::make_unique<CBJPrinterSetting>()),
      m_postalDict(std::make_unique<CPostalDictionary>())
{
    g_app = this;
    m_strHelpPath = DefaultHelpFilePath();
    // The lookup holds a bare pointer to this object, so it may be called only while the
    // application lives. It searches m_mediaList, which InitInstance fills later.
    auto lookup = [this](int code) { return FindMediaInfo(code); };
    m_epson->SetMediaLookup(lookup);
    m_bj->SetMediaLookup(lookup);
}

CQuorvi3App::~CQuorvi3App()
{
    // The frame (and its canvas view) refers to the document: it goes first.
    delete m_pMainFrame.data();
    // m_pDoc merely points at the document m_doc owns. It is cleared first, so that the methods
    // testing it see no document while the real one is being destroyed.
    m_pDoc = nullptr;
    m_doc.reset();
    // The art texts measure with the screen fonts held here: they must not keep them.
    if (CArtShared::GetFontList() == &m_screenFonts)
        CArtShared::SetFontList(nullptr);
    // The test keeps a pointer that another application object has set meanwhile.
    if (g_app == this)
        g_app = nullptr;
}

CMainFrame* CQuorvi3App::GetMainFrame() const
{
    return m_pMainFrame.data();
}

// Null until EnsureMainFrame has made the frame: a dialog opened from the start chooser before
// that has no parent window.
QWidget* CQuorvi3App::GetMainWindow() const
{
    return m_pMainFrame.data();
}

// The recorder receives the name of each start-up step as InitInstance reaches it, which makes the
// order of the steps observable from outside. Without a recorder Step does nothing.
void CQuorvi3App::SetStepRecorder(std::function<void(const QString&)> recorder)
{
    m_recorder = std::move(recorder);
}

void CQuorvi3App::Step(const char* name)
{
    if (m_recorder)
        m_recorder(QString::fromLatin1(name));
}

// The dialogs of this class are run through here, so that m_modalHook can answer them in place of
// the user. The hook's return value stands for the dialog's result and is compared with
// QDialog::Accepted by the callers.
int CQuorvi3App::ExecModal(QDialog& dialog)
{
    if (m_modalHook)
        return m_modalHook(dialog);
    return dialog.exec();
}

// ---- Start-up ----------------------------------------------------------------------------------

CCommandLine CQuorvi3App::ParseCommandLine(const QStringList& args)
{
    // The list must not hold the program's own name, which would be taken as the path to open. For
    // "/pt a.qvc Office" the loop sets printFile to a.qvc and printer to Office, and openPath
    // stays empty.
    CCommandLine line;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool print = a == QLatin1String("/p") || a == QLatin1String("--print");
        const bool printTo = a == QLatin1String("/pt") || a == QLatin1String("--print-to");
        // Noted even when the switch lacks its arguments. "/pt a.qvc" without a printer leaves
        // printFile empty and puts a.qvc in openPath, yet printSwitch is true, so InitInstance
        // reports the missing document and opens no window.
        line.printSwitch = line.printSwitch || print || printTo;
        if (print && i + 1 < args.size()) {
            line.printFile = args[++i];
        } else if (printTo && i + 2 < args.size()) {
            line.printFile = args[++i];
            line.printer = args[++i];
        } else if (!print && !printTo && !a.startsWith(QLatin1Char('-')) &&
                   line.openPath.isEmpty()) {
            // The first free argument wins and later ones are ignored. Only a leading '-' marks an
            // option to skip, because an absolute path begins with '/'.
            line.openPath = a;
        }
    }
    return line;
}

// Returns 1 when the main window is up and the program should run on, and 0 when it should end:
// after a print switch, a cancelled start chooser or a file that did not open. m_nExitCode differs
// from 0 only by way of the print switches.
int CQuorvi3App::InitInstance(const QStringList& args)
{
    Step("ReadPrinterMetrics");
    ReadPrinterMetrics(1);

    // There is no OLE, no control container and no 3D look to initialise on this system.
    Step("InitOle");
    Step("EnableControls");

    Step("LoadProfile");
    InitApplicationNames();
    m_recentFiles.ReadList();
    // Scratch files of print jobs killed before they ended: their run folders, and a PDF
    // file's private file in the folder PDF files were last printed into.
    CPrintScratch::RemoveStaleRunFolders();
    const QString pdfFolder = CProfile::GetProfileText(kConfig, QStringLiteral("PdfFolder"));
    if (!pdfFolder.isEmpty())
        CPrintScratch::RemoveStalePartials(pdfFolder);

    // Every system this program builds on is supported.
    Step("CheckSystem");

    Step("ProgramFolder");
    m_strProgramFolder = CProgramFolder::ProgramDir();

    Step("HelpPath");
    m_strHelpPath = DefaultHelpFilePath();

    Step("PostalDictionary");
    // A dictionary that cannot be opened is reported and the start goes on without it.
    if (!m_postalDict->Open(m_strProgramFolder))
        AfxMessageBox("郵便番号辞書の初期化ができませんでした", MB_OK);

    Step("Splash");
    // A print switch prints without a window, and without the splash window.
    const CCommandLine line = ParseCommandLine(args);
    if (!line.printSwitch)
        ShowSplash();

    Step("DocumentTemplate");
    // EnsureMainFrame builds the frame on this document later; until then m_pDoc stays unset, and
    // the printer methods act as they do without a document.
    if (!m_doc)
        m_doc = std::make_unique<CQuorvi3Doc>();

    Step("Palette");
    ResetPalette();
    LoadPalette();

    // The document type is registered by the installed desktop entry and MIME type.
    Step("ShellRegistration");

    Step("CardRecords");
    {
        // No window exists at this point, so the site is made without one; the later loads and
        // saves pass the main window.
        CWindowSaveSite site;
        m_persons.Load(site);
    }

    Step("Captions");
    m_strCaptions[0] = LoadResString(42163);
    m_strCaptions[1] = LoadResString(42201);
    m_strCaptions[2] = LoadResString(42248);

    // These lists come before the command line is acted on: SetupPrinterUtility and
    // PrinterPaperCode look the document's paper up in them, and with empty lists a roll or photo
    // paper would be treated as an ordinary user size.
    Step("Lists");
    m_mediaList.Load();
    m_rollPapers.Load();
    m_photoPapers.Load();

    // Every way of drawing, printing from the command line included, has the QR code control.
    Step("QrControl");
    CreateQrControl();

    Step("CommandLine");
    const QString openPath = line.openPath;
    // Stays 0 for a start with a window and for a cancelled one; the two print branches below
    // overwrite it.
    m_nExitCode = 0;
    m_strPrintFile = line.printFile;
    m_strPrintToPrinter = line.printer;
    if (line.printSwitch && m_strPrintFile.isEmpty()) {
        // A print switch without its document: there is nothing to print and no window.
        std::fprintf(stderr, "%s\n", "印刷する文書が指定されていません。");
        m_nExitCode = kExitPrintDocument;
        return 0;
    }
    if (!m_strPrintFile.isEmpty()) {
        // Print switches: the document is printed without a window, and the program ends.
        m_nExitCode = PrintFromCommandLine(m_strPrintFile, m_strPrintToPrinter);
        return 0;
    }
    if (openPath.isEmpty()) {
        // The chooser comes back until a document is open or the user cancels it, so 0 here means
        // cancelled.
        if (!RunStartChooser())
            return 0;
    } else if (!OpenDocumentFile(openPath)) {
        return 0;
    }

    Step("MainWindow");
    if (!m_pMainFrame)
        return 0;

    Step("Twain");
    m_bTwainAvailable = CTwainClient::IsTwainAvailable();
    {
        CTwainClient twain;
        twain.SetAppIdentity(QStringLiteral("Quorvi"), m_pMainFrame);
    }

    Step("ShowMainWindow");
    m_pMainFrame->setAcceptDrops(true);
    m_pMainFrame->show();

    Step("PaperCaches");
    // 9999 stands for an absent entry: whatever other number the profile holds, 0 included, starts
    // the rebuild. It works on a list of its own, so m_rollPapers, loaded above, is not touched.
    if (CProfile::GetProfileInt(kConfig, QStringLiteral("MakeRollPap"), 9999) != 9999) {
        CRollPaperList rebuild;
        rebuild.BuildFromText();
    }
    if (CProfile::GetProfileInt(kConfig, QStringLiteral("MakePhotoPap"), 9999) != 9999) {
        CPhotoPaperList rebuild;
        rebuild.BuildFromText();
    }

    Step("Activate");
    m_pMainFrame->activateWindow();
    // Needs the frame: without an adapter SetMediaType sets up the page of the plain printer only
    // when there is a main window.
    SetMediaType();

    // This serves a document named on the command line, for which LoadDocumentFile set the pending
    // flag. After the start chooser ApplyPlacementAgain has applied the placement already and
    // cleared the flag, unless the saved one is minimised, which is refused here as well.
    if (m_bPlacementPending && !SavedPlacementIsMinimised())
        m_pMainFrame->SetWindowPlacement(m_placement);
    m_bPlacementPending = 0;
    // From here on TakeHandedFile accepts files, and LoadDocumentFile no longer asks for the saved
    // placement.
    m_bStarted = 1;
    return 1;
}

int CQuorvi3App::ExitInstance()
{
    SavePalette();
    CTwainClient twain;
    twain.CloseAll();
    m_postalDict->Close();
    return 0;
}

void CQuorvi3App::ShowSplash()
{
    CSplashWnd::ShowSplash(m_nSplashMs);
}

// Does nothing when the control is there, so InitInstance and EnsureMainFrame can both call it in
// either order.
void CQuorvi3App::CreateQrControl()
{
    if (!m_pQrHost)
        m_pQrHost = std::make_unique<CQrMakerHostDialog>();
}

// Makes whatever is still lacking and may be called again at will. The document comes before the
// frame, whose constructor takes it, and m_pDoc is set last, when both exist. A caller whose
// document then fails must delete a frame that this call made.
void CQuorvi3App::EnsureMainFrame()
{
    CreateQrControl();
    if (!m_doc)
        m_doc = std::make_unique<CQuorvi3Doc>();
    if (!m_pMainFrame) {
        m_pMainFrame = new CMainFrame(m_doc.get());
        m_pMainFrame->setWindowIcon(ProgramIcon());
    }
    m_pDoc = m_doc.get();
}

void CQuorvi3App::InitialUpdateView()
{
    // The document replaced its pages: the canvas view starts again on them.
    if (m_pMainFrame)
        if (CQuorvi3View* view = m_pMainFrame->GetCanvasView())
            view->OnInitialUpdate();
}

// Used once the start chooser has led to a document. Clearing the flag keeps InitInstance from
// placing the window a second time; the guide menu comes this way too, so the window takes
// m_placement again then.
void CQuorvi3App::ApplyPlacementAgain()
{
    if (m_pMainFrame && !SavedPlacementIsMinimised()) {
        m_pMainFrame->SetWindowPlacement(m_placement);
        m_bPlacementPending = 0;
    }
}

// ---- Opening documents -------------------------------------------------------------------------

bool CQuorvi3App::IsOldFormatName(const QString& path)
{
    // Only the last three characters count, in either case: "card.vs5" gives "VS5" and matches.
    static const char* const kOld[] = {"VS4", "VS5", "ZKR", "ZKC", "DSF", "2ZK"};
    const QString tail = path.right(3).toUpper();
    for (const char* old : kOld)
        if (tail == QLatin1String(old))
            return true;
    return false;
}

// Returns 0 both when the user cancels the question about unsaved changes and when the file does
// not open. OnOpenRecentFile has to tell the two apart, so it asks the question itself and calls
// LoadDocumentFile.
int CQuorvi3App::OpenDocumentFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    if (m_pMainFrame && m_doc && !m_doc->SaveModified())
        return 0;
    return LoadDocumentFile(path);
}

// Asks nothing about unsaved changes: the caller must have settled that with SaveModified, or the
// open document's edits are replaced.
int CQuorvi3App::LoadDocumentFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    // Must be read before EnsureMainFrame, after which a frame exists in either case and a first
    // document can no longer be told from a later one.
    const bool created = !m_pMainFrame;
    EnsureMainFrame();
    if (!m_doc->OnOpenDocument(path)) {
        if (created) {
            // The first document did not open: no main window stays behind.
            delete m_pMainFrame.data();
            // m_doc itself is kept for the next try, while m_pDoc goes back to null. m_pMainFrame
            // is not reset by hand: tests such as the one in EnsureMainFrame rely on it reading
            // null once the frame is deleted.
            m_pDoc = nullptr;
        }
        return 0; // the open document stays as it was
    }
    m_doc->SetPathName(QFileInfo(path).absoluteFilePath());
    AddToRecentFileList(path);
    if (IsOldFormatName(path)) {
        // The next save asks for a name.
        m_doc->ReduceToTitle();
        m_doc->SetTitle(m_doc->GetPathName());
    }
    InitialUpdateView();
    // During start-up the window is not shown yet, so the placement is left for InitInstance or
    // ApplyPlacementAgain. A document opened later leaves the window where the user put it.
    if (!m_bStarted)
        m_bPlacementPending = 1;
    return 1;
}

// The list is written at each change; ExitInstance does not write it.
void CQuorvi3App::AddToRecentFileList(const QString& path)
{
    m_recentFiles.Add(path);
    m_recentFiles.WriteList();
}

void CQuorvi3App::OnOpenRecentFile(int index)
{
    const QString path = m_recentFiles.GetPath(index);
    if (path.isEmpty())
        return;
    // Cancelling the question about the open document keeps the entry.
    if (m_pMainFrame && m_doc && !m_doc->SaveModified())
        return;
    // A load that fails returns before it reaches AddToRecentFileList, so the list has not been
    // reordered and index still names the same entry for Remove.
    if (LoadDocumentFile(path))
        return;
    // The open error has been shown: the entry goes.
    m_recentFiles.Remove(index);
    m_recentFiles.WriteList();
}

// Returns false while the program is still starting, has no frame or gets an empty path; the file
// is then not queued. Otherwise the window comes to the front and the opening is left to a timer,
// so the caller gets its answer before any question about the open document appears.
bool CQuorvi3App::TakeHandedFile(const QString& path)
{
    if (!m_bStarted || !m_pMainFrame || path.isEmpty())
        return false;
    m_handedFiles << path;
    CMainFrame* frame = m_pMainFrame.data();
    // Takes away the minimised state alone, so a maximised window comes back maximised.
    frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    frame->show();
    frame->raise();
    frame->activateWindow();
    QTimer::singleShot(0, this, &CQuorvi3App::OpenHandedFiles);
    return true;
}

void CQuorvi3App::OpenHandedFiles()
{
    // Each handed file starts a timer and this method starts further ones, so a call can find the
    // queue already emptied.
    if (m_handedFiles.isEmpty() || !m_pMainFrame)
        return;
    // Not under a dialog, a print job or files being opened: the file waits for them.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || m_bPrinting ||
        m_openingDrops) {
        // Looks again every 200 ms until the dialog, the print job or the drops are finished; the
        // queue keeps its order meanwhile.
        QTimer::singleShot(200, this, &CQuorvi3App::OpenHandedFiles);
        return;
    }
    // The file leaves the queue before it is opened, so one that fails or is cancelled is not
    // tried again.
    OpenDocumentFile(m_handedFiles.takeFirst());
    if (!m_handedFiles.isEmpty())
        QTimer::singleShot(0, this, &CQuorvi3App::OpenHandedFiles);
}

void CQuorvi3App::OpenDroppedFiles(const QStringList& paths)
{
    // Opening a file can show a dialog, and its event loop can deliver another drop before this
    // call has ended. That inner call only appends: with A and B dropped and C following during
    // A's question, the outer loop opens A, B and C in this order.
    m_pendingDrops << paths;
    if (m_openingDrops)
        return; // the running loop takes them
    // The flag also holds back OpenHandedFiles, so the two queues do not open documents inside one
    // another.
    m_openingDrops = true;
    while (!m_pendingDrops.isEmpty())
        OpenDocumentFile(m_pendingDrops.takeFirst());
    m_openingDrops = false;
}

// ---- Printer -----------------------------------------------------------------------------------

QPrinter* CQuorvi3App::GetPrinter()
{
    // Made at the first call and kept for the application's life, so a printer or page chosen
    // later is seen by whoever asks again. The result is not null.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty()) {
            // No print queue on this machine: the PDF printer, which asks for its file when it
            // prints.
            m_printer->setOutputFormat(QPrinter::PdfFormat);
        } else {
            m_printer->setPrinterName(name);
        }
    }
    return m_printer.get();
}

void CQuorvi3App::SetPrinterCaps(int dpiX, int dpiY, int physOffsetX, int physOffsetY, int horzRes,
                                 int vertRes)
{
    // Without a usable resolution the earlier values stay, and so does m_bPrinterInfo, which tells
    // CPrintPanelSite::GetPrintableArea whether there are values at all.
    if (dpiX <= 0 || dpiY <= 0)
        return;
    m_bPrinterInfo = 1;
    m_nPrinterDpiX = dpiX;
    m_nPrinterDpiY = dpiY;
    // Converts device pixels to tenths of a millimetre, an inch being 254 of them: a printable
    // width of 4800 pixels at 600 dpi gives 254 * 4800 / 600 = 2032, that is 203.2 mm. Each
    // direction uses its own resolution.
    m_nPhysOffsetX = MulDiv(254, physOffsetX, dpiX);
    m_nPhysOffsetY = MulDiv(254, physOffsetY, dpiY);
    m_nPrintableWidth = MulDiv(254, horzRes, dpiX);
    m_nPrintableHeight = MulDiv(254, vertRes, dpiY);
}

// Measures the queue through whatever drives it now and stores the result with SetPrinterCaps. It
// has to run again after a change of printer, adapter, paper size or orientation, as
// DoPrinterSetup and SetMediaType do. With no context to measure, the old values stay and the
// views are not updated.
void CQuorvi3App::ReadPrinterMetrics(int selectDefault)
{
    if (selectDefault && !m_printer)
        GetPrinter();

    CDC* adapterDc = nullptr;
    if (m_nUtilityMode == kUtilityEpson)
        adapterDc = m_epson->CreatePrinterDC();
    else if (m_nUtilityMode == kUtilityBj)
        adapterDc = m_bj->CreatePrinterDC();

    CDC own;
    CDC* dc = adapterDc;
    // The plain printer is measured only when no adapter is in use. If an adapter is in use but
    // gives no context, the method ends instead of storing values taken another way.
    if (!dc && m_nUtilityMode == kUtilityNone) {
        if (own.AttachPrinter(GetPrinter()))
            dc = &own;
    }
    if (!dc)
        return;
    SetPrinterCaps(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY),
                   dc->GetDeviceCaps(PHYSICALOFFSETX), dc->GetDeviceCaps(PHYSICALOFFSETY),
                   dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    // An adapter's context goes back to the adapter that made it, which m_nUtilityMode still
    // names; own cleans up by itself at the end of the scope.
    if (adapterDc) {
        if (m_nUtilityMode == kUtilityEpson)
            m_epson->DeletePrinterDC(adapterDc);
        else
            m_bj->DeletePrinterDC(adapterDc);
    }
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, 1);
}

// Only the profile value 1 gives 2400; a missing entry or any other number gives 400.
int CQuorvi3App::GetPrintResolution()
{
    return CProfile::GetProfileInt(kConfig, QStringLiteral("PrintResolution"), 0) == 1 ? 2400 : 400;
}

void CQuorvi3App::FillScreenFonts()
{
    // The fonts are listed at the first call; a list that came out empty is tried again at the
    // next one. CArtShared gets the address of the member, not a copy, which is why the destructor
    // has to withdraw it.
    if (m_screenFonts.GetCount() == 0)
        m_screenFonts.Enumerate();
    CArtShared::SetFontList(&m_screenFonts);
}

int CQuorvi3App::DoPrinterSetup()
{
    QPrinter* printer = GetPrinter();
    CPrintSetupDlg dlg(printer, GetMainWindow());
    // Attaches the adapter that fits the queue the dialog starts with, so that the mode, media and
    // adapters passed to Initialise belong to that queue.
    SetupPrinterUtility(dlg.PrinterName());
    dlg.Initialise(m_nUtilityMode, m_nUtilityParam, m_strMedia[0], m_strMedia[1], m_epson.get(),
                   m_bj.get());
    if (ExecModal(dlg) != QDialog::Accepted)
        return 0;
    // The dialog's adapter and mode become the application's.
    if (m_nUtilityMode == kUtilityEpson)
        m_epson->Reset();
    else if (m_nUtilityMode == kUtilityBj)
        m_bj->Reset();
    // The reset above had to go by the old mode. From here on the dialog's mode decides which
    // adapter takes over the dialog's settings.
    m_nUtilityMode = dlg.UtilityMode();
    if (m_nUtilityMode == kUtilityEpson)
        m_epson->CopyFrom(&dlg.Epson());
    else if (m_nUtilityMode == kUtilityBj)
        m_bj->CopyFrom(&dlg.Bj());
    if (printer && dlg.PrinterName() == CPrintSetupDlg::PdfPrinterName()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString());
        printer->setPageOrientation(dlg.Orientation() == 2 ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
    } else if (printer && !dlg.PrinterName().isEmpty()) {
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(dlg.PrinterName());
        // The size chosen in the standard box (an adapter's queue takes its own boxes).
        if (const QPageSize size = dlg.StandardPageSize(); size.isValid())
            printer->setPageSize(size);
        printer->setPageOrientation(dlg.Orientation() == 2 ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
        // A queue neither adapter takes keeps the options chosen in its properties editor.
        SetPrinterJobOptions(*printer, dlg.PlainJobOptions());
    }
    // The queue, its adapter or its page may have changed, so the printable area is measured anew;
    // the call also updates the views.
    ReadPrinterMetrics(0);
    return 1;
}

int CQuorvi3App::IsRollPaper(const CPaperInfo& paper) const
{
    return m_rollPapers.Contains(paper);
}

int CQuorvi3App::IsPhotoPaper(const CPaperInfo& paper) const
{
    return m_photoPapers.Contains(paper);
}

const CIntList* CQuorvi3App::FindMediaInfo(int mediaId) const
{
    return m_mediaList.Find(mediaId);
}

// Picks the adapter for the application's queue and gives it the media of the document's paper. An
// adapter already on that queue is kept; otherwise the Epson one is asked first, then the BJ one,
// and when neither attaches the plain printer is used. The result is 1 on every path, so it does
// not tell whether an adapter was found.
int CQuorvi3App::SetupPrinterUtility()
{
    if (!m_pDoc)
        return 1;
    const CPaperInfo& paper = m_pDoc->GetPaper();
    // The first two entries are the ones passed on to ApplyMediaSettings and to the setup dialog.
    // The overload that takes a printer name does not fill them and uses what was left here.
    m_strMedia[0] = paper.GetEpsonMediaType(1);
    m_strMedia[1] = paper.GetCanonMediaType(1);
    m_strMedia[2] = paper.GetEpsonMediaType(0);
    m_strMedia[3] = paper.GetCanonMediaType(0);
    m_nUtilityParam = 0;

    // The PDF printer takes no maker's adapter.
    if (m_printer && m_printer->outputFormat() == QPrinter::PdfFormat) {
        m_nUtilityMode = kUtilityNone;
        return 1;
    }
    // The queue chosen in the setup dialog (the application's printer), else the system's default.
    QString printer;
    if (m_printer && m_printer->outputFormat() == QPrinter::NativeFormat)
        printer = m_printer->printerName();
    if (printer.isEmpty())
        printer = QPrinterInfo::defaultPrinterName();
    if (printer.isEmpty())
        return 1;
    if (m_nUtilityMode == kUtilityEpson && m_epson->IsAttached() &&
        m_epson->PrinterName() == printer) {
        // Still the adapter's queue: the user's settings stay, the media follow the paper.
        m_epson->ApplyMediaSettings(m_nUtilityParam, m_strMedia[0], IsRollPaper(paper));
    } else if (m_nUtilityMode == kUtilityBj && m_bj->IsAttached() &&
               m_bj->PrinterName() == printer) {
        m_bj->ApplyMediaSettings(m_nUtilityParam, m_strMedia[1], IsPhotoPaper(paper));
    } else if (m_epson->AttachPrinter(printer, 0)) {
        m_nUtilityMode = kUtilityEpson;
        m_epson->ApplyMediaSettings(m_nUtilityParam, m_strMedia[0], IsRollPaper(paper));
    } else if (m_bj->AttachPrinter(printer, 0)) {
        m_nUtilityMode = kUtilityBj;
        m_bj->ApplyMediaSettings(m_nUtilityParam, m_strMedia[1], IsPhotoPaper(paper));
    } else {
        m_nUtilityMode = kUtilityNone;
    }
    if (m_pMainFrame)
        SetMediaType();
    // Comes last, so that settings handed over by the print panel go on top of the media and paper
    // size just applied and are not overwritten by them.
    AdoptDevMode();
    return 1;
}

// Takes over the driver state for the next job. A null state clears the mode and the queue name
// too, whatever was passed for them; CPrintPanelSite::SendPrintCommand uses this to end the
// hand-over after printing.
void CQuorvi3App::SetDevMode(int utilityMode, const QString& printer,
                             std::unique_ptr<CPrinterDriverState> state)
{
    m_devMode = std::move(state);
    m_nDevModeUtility = m_devMode ? utilityMode : kUtilityNone;
    m_strDevModePrinter = m_devMode ? printer : QString();
}

void CQuorvi3App::AdoptDevMode()
{
    // The state is used only when both its adapter and its queue are the current ones, so settings
    // made for one printer do not reach another. It is not used up: it applies again at each call
    // until SetDevMode replaces or clears it.
    if (!m_devMode || m_nDevModeUtility != m_nUtilityMode)
        return;
    if (m_nUtilityMode == kUtilityEpson && m_epson->PrinterName() == m_strDevModePrinter)
        m_epson->CopyFrom(m_epson.get(), m_devMode.get());
    else if (m_nUtilityMode == kUtilityBj && m_bj->PrinterName() == m_strDevModePrinter)
        m_bj->CopyFrom(m_bj.get(), m_devMode.get());
}

// Switches to a queue chosen by name. Returns 0 when the adapter in use is on that queue already
// and keeps its settings, and 1 after a new choice, even if that choice is no adapter. Unlike the
// overload without arguments, it neither sets the paper size nor applies a handed-over state.
int CQuorvi3App::SetupPrinterUtility(const QString& chosenPrinter)
{
    if ((m_nUtilityMode == kUtilityEpson && chosenPrinter == m_epson->PrinterName()) ||
        (m_nUtilityMode == kUtilityBj && chosenPrinter == m_bj->PrinterName()))
        return 0;
    // The adapter in use lets go of its old queue before either one is asked to attach to the new
    // queue.
    if (m_nUtilityMode == kUtilityEpson)
        m_epson->Reset();
    else if (m_nUtilityMode == kUtilityBj)
        m_bj->Reset();
    // Without a document there is no paper to look up, and the media are applied as for neither
    // roll nor photo paper.
    const bool roll = m_pDoc && IsRollPaper(m_pDoc->GetPaper());
    const bool photo = m_pDoc && IsPhotoPaper(m_pDoc->GetPaper());
    if (m_epson->AttachPrinter(chosenPrinter, 0)) {
        m_nUtilityMode = kUtilityEpson;
        m_epson->ApplyMediaSettings(m_nUtilityParam, m_strMedia[0], roll);
    } else if (m_bj->AttachPrinter(chosenPrinter, 0)) {
        m_nUtilityMode = kUtilityBj;
        m_bj->ApplyMediaSettings(m_nUtilityParam, m_strMedia[1], photo);
    } else {
        m_nUtilityMode = kUtilityNone;
    }
    return 1;
}

// Turns the paper's size code into the code SetMediaType works with: size code 2 gives 9, which
// becomes A4 on the plain printer. Codes from 256 up are sizes given by their measurements, and 0
// means no known size.
int CQuorvi3App::PrinterPaperCode(const CPaperInfo& paper, int orientation) const
{
    switch (paper.m_nSizeCode) {
    case 0:
        // Only a user size is refined by the kind of paper. 257 stands for a roll with the Epson
        // adapter and for upright photo paper with the BJ one, so the code has a meaning only
        // together with m_nUtilityMode.
        if (m_nUtilityMode == kUtilityEpson && IsRollPaper(paper))
            return 257;
        if (m_nUtilityMode == kUtilityBj && IsPhotoPaper(paper))
            return orientation == 1 ? 257 : 258;
        return 256;
    case 1: return 8;
    case 2: return 9;
    case 3: return 11;
    case 4: return 12;
    case 5: return 13;
    case 6: return 259;
    case 7: return 260;
    case 8: return 261;
    case 9: return 1;
    case 10: return 5;
    default: return 0;
    }
}

// Gives the document's paper and orientation to whatever drives the queue, then measures it again.
// A null printer means the application's own. Returns 0 only when there is no document or no
// printer.
int CQuorvi3App::SetMediaType(QPrinter* printer)
{
    if (!printer)
        printer = GetPrinter();
    if (!printer || !m_pDoc)
        return 0;
    const CPaperInfo& paper = m_pDoc->GetPaper();
    const int orientation = m_pDoc->GetOrientation();
    const int code = PrinterPaperCode(paper, orientation);
    const DPoint sheet = m_pDoc->GetPrinterSheetSize();
    const int width = int(sheet.x), height = int(sheet.y);

    if (m_nUtilityMode == kUtilityEpson) {
        m_epson->SetPaperSize(code, orientation, width, height);
    } else if (m_nUtilityMode == kUtilityBj) {
        m_bj->SetPaperSize(code, orientation, width, height);
    } else if (m_pMainFrame) {
        printer->setPageOrientation(orientation == 1 ? QPageLayout::Portrait
                                                     : QPageLayout::Landscape);
        if (code >= 256) {
            // A user size: the sheet's width and height as the record gives them.
            CPaperInfo tenths;
            // Works on a copy, because the conversion changes the record and the document's paper
            // must keep its own units.
            tenths.Copy(paper);
            tenths.ConvertToTenthMm();
            const int w = int(tenths.m_dWidth), h = int(tenths.m_dHeight);
            // A card sheet of 910 by 550 tenths becomes 91.0 by 55.0 mm. ExactMatch keeps Qt from
            // replacing it with a standard size that is merely close, and a zero or negative
            // measure leaves the printer's page size as it was.
            if (w > 0 && h > 0)
                printer->setPageSize(QPageSize(QSizeF(w / 10.0, h / 10.0), QPageSize::Millimeter,
                                               QString(), QPageSize::ExactMatch));
        } else {
            QPageSize::PageSizeId id = QPageSize::Custom;
            switch (code) {
            case 1: id = QPageSize::Letter; break;
            case 5: id = QPageSize::Legal; break;
            case 8: id = QPageSize::A3; break;
            case 9: id = QPageSize::A4; break;
            case 11: id = QPageSize::A5; break;
            case 12: id = QPageSize::JisB4; break;
            case 13: id = QPageSize::JisB5; break;
            default: break;
            }
            // Custom serves as the mark for no match: with code 0 the printer keeps the page size
            // it had and only the orientation has been set.
            if (id != QPageSize::Custom)
                printer->setPageSize(QPageSize(id));
        }
    }
    ReadPrinterMetrics(0);
    return 1;
}

// ---- Start-up chooser and new cards -------------------------------------------------------------

void CQuorvi3App::TakePattern(int personPerLabel, int pagePerBlock, int noCardData, int photoCard)
{
    m_bNewPersonPerLabel = personPerLabel;
    m_bNewPagePerBlock = pagePerBlock;
    m_bNewNoCardData = noCardData;
    m_bNewPhotoCard = photoCard;
}

// Returns 0 only when the person chooser gives 0. Declining to enter records, or a record file
// that cannot be opened, does not stop the new card.
int CQuorvi3App::PrepareCardRecords()
{
    if (m_bNewNoCardData)
        return 1;
    // A record file that could not be read is read again, should its cause be gone by now.
    CWindowSaveSite site(GetMainWindow());
    m_persons.ReadAgain(site);
    if (m_persons.GetCount() == 0) {
        // A record file that is there but cannot be opened is named, as at the start and where
        // nobody can be printed, rather than offered to be made anew (nothing could be saved
        // over it); the card goes on without. A damaged file is offered as no file is: the save
        // keeps it aside.
        if (!m_persons.WarnIfUnopened(site))
            OfferCardRecords();
    }
    // The choice is asked for when the card takes a person for each label, or when no record is
    // the current one. The count is read again here because OfferCardRecords may just have filled
    // the list.
    if (m_persons.GetCount() > 0 && (m_bNewPersonPerLabel || m_persons.GetCurrent() < 0))
        return ChooseCardRecords() ? 1 : 0;
    return 1;
}

int CQuorvi3App::DoNewDocument(NewPaperBlock& block)
{
    // The question about the open document comes before anything is changed; cancelling it leaves
    // document and window as they are.
    if (m_pMainFrame && m_doc && !m_doc->SaveModified())
        return 0;
    const bool created = !m_pMainFrame;
    EnsureMainFrame();
    // The block reaches the document through this member for the length of OnNewDocument alone. It
    // belongs to the caller's stack, so the pointer is cleared before either result is handled.
    m_pNewPaper = &block;
    const BOOL ok = m_doc->OnNewDocument();
    m_pNewPaper = nullptr;
    if (!ok) {
        // As in LoadDocumentFile, a frame made for this attempt goes again, and a frame that was
        // there before stays with its document.
        if (created) {
            delete m_pMainFrame.data();
            m_pDoc = nullptr;
        }
        return 0;
    }
    InitialUpdateView();
    return 1;
}

// Runs the whole way from the chooser to an open or new document. A step that fails or is
// cancelled goes back to the chooser with a fresh block; only cancelling the chooser itself ends
// the loop with 0.
int CQuorvi3App::RunStartChooser()
{
    for (;;) {
        NewPaperBlock block;
        CStartChooserDialog chooser(1, GetMainWindow());
        if (ExecModal(chooser) != QDialog::Accepted)
            return 0;

        if (chooser.m_nMode == kModeOpen) {
            const QString path = PromptOpenFile();
            // A file that does not open brings the chooser back.
            if (path.isEmpty() || !OpenDocumentFile(path))
                continue;
            ApplyPlacementAgain();
            return 1;
        }

        TakePattern(chooser.m_bPersonPerLabel, chooser.m_bPagePerBlock, chooser.m_bNoCardData,
                    chooser.m_nMode == kModePhotoCard ? 1 : 0);
        const int paperOk = CProfile::GetProfileInt(kConfig, QStringLiteral("NotSelectForm"), 0)
            ? ChooseDefaultPaper(block)
            : SelectPaper(block, 1);
        if (!paperOk)
            continue;
        if (!PrepareCardRecords())
            continue;
        // Set after the paper is chosen: SelectPaper may have changed m_bNewPagePerBlock by then,
        // and ChooseDefaultPaper leaves this field of the block alone.
        block.pagePerBlock = m_bNewPagePerBlock;
        if (!DoNewDocument(block))
            continue;
        ApplyPlacementAgain();
        return 1;
    }
}

QString CQuorvi3App::PromptOpenFile()
{
    const QString folder = FileDialogStartFolder(m_pDoc ? m_pDoc->GetPathName() : QString());
    return CPreviewFileDialog::GetDocumentFile(GetMainWindow(), folder);
}

int CQuorvi3App::SelectPaper(NewPaperBlock& block, int startUp)
{
    CPaperSelectDialog dlg(GetMainWindow());
    // With a card open, the dialog is also told its paper and pattern; the pattern of the card
    // being made is passed separately below.
    if (m_pDoc) {
        CPaperSelectDialog::OpenCard card;
        card.portrait = m_pDoc->m_bAsDefined;
        card.pagePerBlock = m_pDoc->m_bPagePerBlock;
        card.personsMode = m_pDoc->GetPrintSettings().GetPersonPerLabel();
        dlg.SetOpenCard(m_pDoc->GetPaper(), card);
    }
    dlg.SetNewCardPattern(m_bNewPagePerBlock, m_bNewPersonPerLabel, m_bNewNoCardData,
                          m_bNewPhotoCard, startUp);
    if (CMainFrame* frame = GetMainFrame())
        dlg.SetStatusHandler(frame->DialogStatusHandler());
    if (!dlg.LoadStandardFiles())
        return 0; // message 42037 shown
    if (ExecModal(dlg) != QDialog::Accepted)
        return 0;
    const CPaperSelectDialog::NewCardChoice choice = dlg.GetNewCardChoice();
    block.paper.Copy(choice.paper);
    block.portrait = choice.portrait;
    block.pagePerBlock = choice.pagePerBlock;
    block.labelReverse = choice.labelReverse;
    // The pattern can be changed in the dialog, so the members follow the answer for the steps
    // after it. The two flags are opposites: a choice per label gives 0 for a page per block.
    m_bNewPagePerBlock = choice.perLabel ? 0 : 1;
    m_bNewPersonPerLabel = choice.personPerLabel;
    return 1;
}

// Takes the paper named in the profile without showing a dialog. The keys are the stem with _01 to
// _03 for maker, product and orientation, or _04 to _06 for a photo card, and the string table
// supplies the maker and product when there is no entry.
int CQuorvi3App::ChooseDefaultPaper(NewPaperBlock& block)
{
    const QString stem = ResString(42145);
    const QString paperSection = QStringLiteral("Paper");
    std::string maker, product;
    int portrait = 1;
    if (m_bNewPhotoCard) {
        maker = CProfile::GetProfileString(paperSection, stem + QStringLiteral("_04"),
                                           LoadResString(42249));
        product = CProfile::GetProfileString(paperSection, stem + QStringLiteral("_05"),
                                             LoadResString(42250));
        portrait = CProfile::GetProfileInt(paperSection, stem + QStringLiteral("_06"), 1);
    } else {
        maker = CProfile::GetProfileString(paperSection, stem + QStringLiteral("_01"),
                                           LoadResString(42143));
        product = CProfile::GetProfileString(paperSection, stem + QStringLiteral("_02"),
                                             LoadResString(42144));
        portrait = CProfile::GetProfileInt(paperSection, stem + QStringLiteral("_03"), 1);
    }

    CPaperByMakerDialog list;
    if (!list.LoadPaperFile(ResString(42056), LoadResString(42145)) || list.Papers().empty()) {
        AfxMessageBox(42037, MB_OK);
        return 0;
    }
    // A paper that is not in the list gives 0 without a message, whereas a missing or empty list
    // has been reported above. The record found is copied into the block because the list ends
    // with this method.
    CPaperInfo* found = list.FindPaper(maker, product);
    if (!found)
        return 0;
    block.paper.Copy(*found);
    block.paper.ConvertToTenthMm();
    block.portrait = portrait;
    return 1;
}

int CQuorvi3App::OfferCardRecords()
{
    if (AfxMessageBox(42203, MB_YESNO) != IDYES)
        return 0;
    CPersonDataDialog dlg(GetMainWindow());
    // The dialog edits a copy, so cancelling it leaves the application's records untouched; they
    // are replaced only after it has been accepted.
    dlg.m_list.Copy(m_persons);
    dlg.m_multiPerson = m_bNewPersonPerLabel;
    if (ExecModal(dlg) != QDialog::Accepted)
        return 0;
    m_persons.RemoveAll();
    m_persons.Copy(dlg.m_list);
    CWindowSaveSite site(GetMainWindow());
    // A failed save is reported, but the new records stay in memory and the card can go on with
    // them.
    if (!m_persons.Save(site))
        ShowMessageBox(m_persons.SaveFailureText(), MB_OK, 42251);
    return 1;
}

// A negative multiPerson means that the new card's pattern decides. The dialog works on the
// application's own records through the pointer, not on a copy, and its answer is read from
// m_result instead of from the modal result.
int CQuorvi3App::ChooseCardRecords(int multiPerson)
{
    CCardPersonDialog dlg(GetMainWindow());
    dlg.m_pStore = &m_persons;
    dlg.m_multiPerson = multiPerson < 0 ? m_bNewPersonPerLabel : multiPerson;
    ExecModal(dlg);
    return dlg.m_result;
}

void CQuorvi3App::OnGuideMenu()
{
    RunStartChooser();
}

void CQuorvi3App::OnFileNew()
{
    CStartChooserDialog chooser(0, GetMainWindow());
    if (ExecModal(chooser) != QDialog::Accepted)
        return;
    TakePattern(chooser.m_bPersonPerLabel, chooser.m_bPagePerBlock, chooser.m_bNoCardData,
                chooser.m_nMode == kModePhotoCard ? 1 : 0);

    // The document shows the chosen pattern while the paper and records are chosen.
    int savedPagePerBlock = 0;
    CPrintSettings savedPrint;
    CQuorvi3Doc* doc = m_pDoc;
    if (doc) {
        savedPagePerBlock = doc->m_bPagePerBlock;
        savedPrint = doc->GetPrintSettings();
        doc->m_bPagePerBlock = m_bNewPagePerBlock;
        doc->SetPrintSettings(CPrintSettings(savedPrint)
                                  .SetPersonPerLabel(m_bNewPersonPerLabel)
                                  .SetUseCardData(m_bNewNoCardData ? 0 : 1)
                                  .SetPhotoCard(m_bNewPhotoCard));
    }
    // Gives the open document its own pattern back. It may run twice, since it sets the same saved
    // values, and does nothing without a document.
    auto putBack = [&] {
        if (doc) {
            doc->m_bPagePerBlock = savedPagePerBlock;
            doc->SetPrintSettings(savedPrint);
        }
    };

    NewPaperBlock block;
    int ok = CProfile::GetProfileInt(kConfig, QStringLiteral("NotSelectForm"), 0)
        ? ChooseDefaultPaper(block)
        : SelectPaper(block, 0);
    if (ok)
        ok = PrepareCardRecords();
    if (ok) {
        // Has to come before DoNewDocument, which may save the open document: it must be saved
        // with its own settings and not with the pattern of the card being made.
        putBack();
        // The block carries the pattern's page-per-block value whichever way the paper came.
        block.pagePerBlock = m_bNewPagePerBlock;
        ok = DoNewDocument(block);
        if (ok)
            return;
    }
    putBack();
    // The new card was given up, so the pattern members are set back to describe the card that is
    // still open.
    if (m_pDoc) {
        m_bNewPagePerBlock = m_pDoc->m_bPagePerBlock;
        m_bNewPersonPerLabel = m_pDoc->GetPrintSettings().GetPersonPerLabel();
        m_bNewNoCardData = m_pDoc->GetPrintSettings().GetUseCardData() ? 0 : 1;
    }
}

void CQuorvi3App::OnFileOpen()
{
    const QString path = PromptOpenFile();
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CQuorvi3App::OnFilePrintSetup()
{
    DoPrinterSetup();
}

// ---- Application commands -----------------------------------------------------------------------

void CQuorvi3App::OnAppAbout()
{
    CAboutDlg dlg(GetMainWindow());
    if (m_pMainFrame && m_pDoc) {
        const CPaperInfo& paper = m_pDoc->GetPaper();
        // Both names are filled in by one call, so a percent sign with a digit in the company name
        // is not mistaken for the place of the product name.
        const QString name = QStringLiteral("%1 %2").arg(cp932::ToQString(paper.m_strCompanyName),
                                                         cp932::ToQString(paper.m_strProductName));
        dlg.SetPaperLine(QStringLiteral("用紙名 : %1").arg(name));
    } else {
        dlg.SetPaperLine(QString());
    }
    ExecModal(dlg);
}

void CQuorvi3App::SelectTwainSource()
{
    // A scanner connected after start-up (or one on the network) is found here.
    if (!m_bTwainAvailable)
        m_bTwainAvailable = CTwainClient::FindAnySource();
    // A source manager that does not open ends at the same message as a system without a scanner.
    // Once a source has been found, the flag stays set and later calls skip the search.
    if (m_bTwainAvailable) {
        CTwainClient twain;
        twain.SetAppIdentity(QStringLiteral("Quorvi"), GetMainWindow());
        if (twain.OpenSourceManager() == 1) {
            twain.SelectSource();
            twain.CloseSourceManager();
            return;
        }
    }
    AfxMessageBox(42165, MB_OK);
}

void CQuorvi3App::OnUserSheet()
{
    // The dialog gets ExecModal as its way to run further dialogs, so that m_modalHook governs
    // those as well.
    CUserSheetListDialog::EditUserSheets(GetMainWindow(),
                                         [this](QDialog& dlg) { return ExecModal(dlg); });
}

bool CQuorvi3App::OpenUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

void CQuorvi3App::OnMakerWebPage()
{
    if (!OpenUrl(ResString(42206)))
        AfxMessageBox(42207, MB_OK);
}

void CQuorvi3App::OnDealerWebPage()
{
    if (!OpenUrl(ResString(42205)))
        AfxMessageBox(42207, MB_OK);
}

QString CQuorvi3App::DataFolder()
{
    return CProgramFolder::UserDir();
}

// path is written only when 1 is returned; a cancelled dialog or a choice that is not a folder
// leaves it as it was.
int CQuorvi3App::BrowseFolder(QString& path)
{
    QFileDialog dlg(GetMainWindow(), QStringLiteral("退避フォルダの選択"));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (ExecModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return 0;
    const QString chosen = dlg.selectedFiles().first();
    if (!QFileInfo(chosen).isDir())
        return 0;
    path = chosen;
    return 1;
}

// messages: saved, save failed, already there (question), missing, overwrite (question),
// overwrite failed, import failed.
int CQuorvi3App::CopyUserFile(int import, const QString& fileName, const UINT messages[7])
{
    // One routine serves both directions: with import 0 the program's file is copied to the chosen
    // folder, otherwise the folder's file is copied in. It returns 1 only after a finished copy; a
    // cancelled folder choice or a question answered with no gives 0 without a message.
    QString folder;
    if (!BrowseFolder(folder))
        return 0;
    const QString own = CProgramFolder::FindFile(fileName);
    if (!import) {
        const QString target = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(target) && AfxMessageBox(messages[2], MB_YESNO) != IDYES)
            return 0;
        // A program file that does not exist is reported as a failed save, just like a copy that
        // fails.
        if (!own.isEmpty() && CAtomicFile::CopyReplacing(own, target)) {
            ShowFormatted(messages[0], {QDir::toNativeSeparators(folder), fileName});
            return 1;
        }
        ShowFormatted(messages[1], {QDir::toNativeSeparators(folder)});
        return 0;
    }
    const QString source = CProgramFolder::ResolveIn(folder, fileName);
    if (source.isEmpty()) {
        ShowFormatted(messages[3], {QDir::toNativeSeparators(folder), fileName});
        return 0;
    }
    if (RefuseNotRegularFile(source, ResString(messages[6])))
        return 0;
    const QString target = CProgramFolder::UserFilePath(fileName);
    // The question about replacing is asked only when the program has such a file already. The
    // same distinction picks the failure text below: overwrite failed or import failed.
    if (!own.isEmpty() && AfxMessageBox(messages[4], MB_YESNO) != IDYES)
        return 0;
    // In its turn with the saves of other copies of the program, which compare the file with
    // what they read before they write it.
    const UINT failed = messages[own.isEmpty() ? 6 : 5];
    CWindowSaveSite site(GetMainWindow());
    CFileLock lock(target);
    const QString refusal =
        lock.LockForSave(site,
                         fileName == QLatin1String(kCardFile) ? QStringLiteral("名刺データ")
                                                              : QStringLiteral("ユーザーシート"));
    // The message joins three lines: what failed, the file concerned and the reason the lock was
    // refused.
    if (!refusal.isEmpty()) {
        ShowMessageBox(ResString(failed) + QLatin1Char('\n') + QDir::toNativeSeparators(target) +
                           QLatin1Char('\n') + refusal,
                       MB_OK, failed);
        return 0;
    }
    if (!CAtomicFile::CopyReplacing(source, target)) {
        // Released before the box opens; otherwise other copies of the program would be held up
        // until the user closes it.
        lock.Unlock();
        AfxMessageBox(failed, MB_OK);
        return 0;
    }
    return 1;
}

void CQuorvi3App::OnSaveCardRecords()
{
    static const UINT messages[7] = {42215, 42216, 42227, 42217, 42218, 42219, 42220};
    CopyUserFile(0, QString::fromLatin1(kCardFile), messages);
}

void CQuorvi3App::OnLoadCardRecords()
{
    static const UINT messages[7] = {42215, 42216, 42227, 42217, 42218, 42219, 42220};
    if (!CopyUserFile(1, QString::fromLatin1(kCardFile), messages))
        return;
    // The file behind the records has been replaced, so the list in memory is emptied and read
    // from it again; the old list would no longer match the file at the next save.
    m_persons.RemoveAll();
    CWindowSaveSite site(GetMainWindow());
    m_persons.Load(site);
    if (m_pDoc)
        m_pDoc->UpdateAllViews(nullptr, 0);
}

void CQuorvi3App::OnSaveUserSheets()
{
    static const UINT messages[7] = {42221, 42222, 42228, 42223, 42225, 42224, 42226};
    CopyUserFile(0, ResString(42057), messages);
}

void CQuorvi3App::OnLoadUserSheets()
{
    static const UINT messages[7] = {42221, 42222, 42228, 42223, 42225, 42224, 42226};
    CopyUserFile(1, ResString(42057), messages);
}

bool CQuorvi3App::HasDesignFiles(const QString& folder)
{
    return !DesignFilesIn(folder).isEmpty();
}

// Makes the folder for user designs under base with its two orientation folders, where they are
// missing. An orientation folder that cannot be made or written leaves its output empty, and 1
// means that at least one is usable, so callers test each output before copying.
int CQuorvi3App::PrepareDesignFolders(const QString& base, QString& landscape, QString& portrait)
{
    landscape.clear();
    portrait.clear();
    const QString temp = QDir(base).filePath(QString::fromLatin1(kTempUser));
    if (!QFileInfo(temp).isDir() && !QDir().mkpath(temp))
        return 0;
    if (!FolderIsWritable(temp))
        return 0;
    QString* out[2] = {&landscape, &portrait};
    const UINT names[2] = {42177, 42178};
    for (int i = 0; i < 2; ++i) {
        const QString path = QDir(temp).filePath(OrientationFolder(names[i]));
        if (QFileInfo(path).exists()) {
            if (FolderIsWritable(path))
                *out[i] = path;
        } else if (QDir(temp).mkdir(OrientationFolder(names[i]))) {
            *out[i] = path;
        }
    }
    return (!landscape.isEmpty() || !portrait.isEmpty()) ? 1 : 0;
}

// Copies the designs of one folder. choice is 0 to ask for each existing file, 1 to replace them
// and 2 to skip them; it belongs to the caller so that an answer given for all files in the
// landscape folder holds for the portrait one too. A missing source folder has no files and counts
// as success.
int CQuorvi3App::CopyUserDesigns(int kind, const QString& source, const QString& target,
                                 int& choice)
{
    const QString label = ResString(kind == 0 ? 42232 : 42233);
    bool failed = false;
    for (const QString& name : DesignFilesIn(source)) {
        const QString to = QDir(target).filePath(name);
        if (QFileInfo::exists(to)) {
            bool skip = choice == 2;
            if (choice == 0) {
                COverwriteDialog dlg(GetMainWindow());
                dlg.m_strLabel = label;
                dlg.m_strFileName = name;
                const int result = ExecModal(dlg);
                // Closing the dialog skips this one file and the next is asked about again.
                // Accepted with answer 0 and the mark for all files sets choice to 1, with any
                // other answer to 2.
                skip = result != QDialog::Accepted || dlg.m_nAnswer != 0;
                if (result == QDialog::Accepted && dlg.m_bForAll)
                    choice = skip ? 2 : 1;
            }
            if (skip)
                continue;
        }
        // A file that fails is named in a message and the loop goes on with the rest; the result
        // is 0 if at least one failed.
        if (!CAtomicFile::CopyReplacing(QDir(source).filePath(name), to)) {
            AfxMessageBox(QStringLiteral("デザイン%1の%2に失敗しました。").arg(name, label), MB_OK);
            failed = true;
        }
    }
    return failed ? 0 : 1;
}

void CQuorvi3App::OnSaveUserDesigns()
{
    QString folder;
    if (!BrowseFolder(folder))
        return;
    QString landscape, portrait;
    if (!PrepareDesignFolders(folder, landscape, portrait)) {
        AfxMessageBox(42230, MB_OK);
        return;
    }
    CWaitCursor wait;
    // The designs lie in the same folder layout on both sides, so saving and loading differ only
    // in which side PrepareDesignFolders is called for.
    const QDir own(QDir(DataFolder()).filePath(QString::fromLatin1(kTempUser)));
    int choice = 0;
    if (!landscape.isEmpty())
        CopyUserDesigns(0, own.filePath(OrientationFolder(42177)), landscape, choice);
    if (!portrait.isEmpty())
        CopyUserDesigns(0, own.filePath(OrientationFolder(42178)), portrait, choice);
}

void CQuorvi3App::OnLoadUserDesigns()
{
    QString folder;
    if (!BrowseFolder(folder))
        return;
    const QDir chosen(QDir(folder).filePath(QString::fromLatin1(kTempUser)));
    const QString fromLandscape = chosen.filePath(OrientationFolder(42177));
    const QString fromPortrait = chosen.filePath(OrientationFolder(42178));
    // Tested before PrepareDesignFolders, so that choosing a folder without designs creates
    // nothing in the program's data folder.
    if (!HasDesignFiles(fromLandscape) && !HasDesignFiles(fromPortrait)) {
        AfxMessageBox(42229, MB_OK);
        return;
    }
    QString landscape, portrait;
    if (!PrepareDesignFolders(DataFolder(), landscape, portrait)) {
        AfxMessageBox(42231, MB_OK);
        return;
    }
    bool copied = false;
    {
        CWaitCursor wait;
        int choice = 0;
        if (!landscape.isEmpty() && CopyUserDesigns(1, fromLandscape, landscape, choice))
            copied = true;
        if (!portrait.isEmpty() && CopyUserDesigns(1, fromPortrait, portrait, choice))
            copied = true;
    }
    // The design panel lists the designs it found when it was made: it is made again.
    if (copied && m_pMainFrame && m_pMainFrame->GetShownPanel() == int(CMainFrame::EPanel::Design))
        m_pMainFrame->ShowPanel(CMainFrame::EPanel::Design);
}

// Looks the file up the same way as CopyUserFile does, so the command is offered when there is a
// file to copy.
bool CQuorvi3App::CanSaveCardRecords() const
{
    return !CProgramFolder::FindFile(QString::fromLatin1(kCardFile)).isEmpty();
}

bool CQuorvi3App::CanSaveUserSheets() const
{
    return !CProgramFolder::FindFile(ResString(42057)).isEmpty();
}

bool CQuorvi3App::CanSaveUserDesigns() const
{
    // Designs for one orientation are enough; OnSaveUserDesigns copes with an empty or missing
    // folder for the other.
    const QDir own(QDir(DataFolder()).filePath(QString::fromLatin1(kTempUser)));
    return HasDesignFiles(own.filePath(OrientationFolder(42177))) ||
        HasDesignFiles(own.filePath(OrientationFolder(42178)));
}

// ---- Command routing -----------------------------------------------------------------------------

bool CQuorvi3App::HandlesCommand(UINT id)
{
    // Must stay in step with the switch in OnCmdMsg: an id listed here without a case there would
    // fall through to the recent files and be turned into an index.
    switch (id) {
    case ID_APP_ABOUT:
    case ID_GUIDE_MENU:
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_PRINT_SETUP:
    case ID_TWAIN_SETUP:
    case ID_USER_SHEET:
    case ID_WEB_MAKER:
    case ID_WEB_DISTRIBUTOR:
    case ID_SAVE_CARD_RECORDS:
    case ID_IMPORT_CARD_RECORDS:
    case ID_SAVE_USER_SHEETS:
    case ID_IMPORT_USER_SHEETS:
    case ID_SAVE_USER_DESIGNS:
    case ID_IMPORT_USER_DESIGNS: return true;
    default: return id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount;
    }
}

// Returns FALSE for an id that is not the application's, and TRUE once a command has been run,
// whether or not the user cancelled it.
BOOL CQuorvi3App::OnCmdMsg(UINT id)
{
    switch (id) {
    case ID_APP_ABOUT: OnAppAbout(); break;
    case ID_GUIDE_MENU: OnGuideMenu(); break;
    case ID_FILE_NEW: OnFileNew(); break;
    case ID_FILE_OPEN: OnFileOpen(); break;
    case ID_FILE_PRINT_SETUP: OnFilePrintSetup(); break;
    case ID_TWAIN_SETUP: SelectTwainSource(); break;
    case ID_USER_SHEET: OnUserSheet(); break;
    case ID_WEB_MAKER: OnMakerWebPage(); break;
    case ID_WEB_DISTRIBUTOR: OnDealerWebPage(); break;
    case ID_SAVE_CARD_RECORDS: OnSaveCardRecords(); break;
    case ID_IMPORT_CARD_RECORDS: OnLoadCardRecords(); break;
    case ID_SAVE_USER_SHEETS: OnSaveUserSheets(); break;
    case ID_IMPORT_USER_SHEETS: OnLoadUserSheets(); break;
    case ID_SAVE_USER_DESIGNS: OnSaveUserDesigns(); break;
    case ID_IMPORT_USER_DESIGNS: OnLoadUserDesigns(); break;
    default:
        if (!HandlesCommand(id))
            return FALSE;
        // The cases above cover the other ids HandlesCommand accepts, so what arrives here is a
        // recent-file id; the first of them gives index 0.
        OnOpenRecentFile(int(id - ID_FILE_MRU_FILE1));
        break;
    }
    return TRUE;
}

// Commands that HandlesCommand refuses are left alone with FALSE. The save commands are enabled
// only while there is something of the user's to save.
BOOL CQuorvi3App::OnUpdateCmdUI(CCmdUI* ui)
{
    if (!ui || !HandlesCommand(ui->m_nID))
        return FALSE;
    switch (ui->m_nID) {
    case ID_SAVE_CARD_RECORDS: ui->Enable(CanSaveCardRecords()); break;
    case ID_SAVE_USER_SHEETS: ui->Enable(CanSaveUserSheets()); break;
    case ID_SAVE_USER_DESIGNS: ui->Enable(CanSaveUserDesigns()); break;
    case ID_USER_SHEET: ui->Enable(CUserSheetListDialog::IsAvailable()); break;
    default:
        // A menu place beyond the end of the list is disabled: with two recent files, places 0 and
        // 1 are enabled and place 2 is not.
        if (ui->m_nID >= ID_FILE_MRU_FILE1 && ui->m_nID < ID_FILE_MRU_FILE1 + kRecentFileCount)
            ui->Enable(int(ui->m_nID - ID_FILE_MRU_FILE1) < m_recentFiles.GetCount());
        else
            ui->Enable(TRUE);
        break;
    }
    return TRUE;
}

void CQuorvi3App::WinHelp(DWORD data, UINT cmd)
{
    // The frame handles help itself when there is one. Without it the help file is opened
    // directly, where the command comes before the data, the reverse of the order used here.
    if (m_pMainFrame) {
        m_pMainFrame->WinHelp(data, cmd);
        return;
    }
    HtmlHelp(m_strHelpPath, cmd, data);
}
