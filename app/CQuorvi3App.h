// The application object: one per program, reachable through QuorviApp(). It is not the
// QApplication (main.cpp and the tests own that) but the object that holds the program-wide
// state: the document and the main frame, the card records and the printer media and paper
// lists, the printer metrics, the making pattern of the next new card and the printer
// utilities. It runs the start-up (InitInstance), the start-up chooser and the new-card flow,
// and the commands the application handles itself (version box, printer setup, scanner source,
// user sheets, web pages, saving and taking back user data).
#pragma once

#include "CRecentFileList.h"
#include "model/CFontList.h"
#include "model/CMediaInfoList.h"
#include "model/CPaperInfo.h"
#include "model/CPersonDataList.h"
#include "model/CPhotoPaperList.h"
#include "model/CRollPaperList.h"
#include "platform/WinTypes.h"
#include "platform/WindowPlacement.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBJPrinterSetting;
class CCmdUI;
class CEPPrinterSetting;
class CMainFrame;
class CPostalDictionary;
class CQrMakerHostDialog;
struct CPrinterDriverState;
class CQuorvi3Doc;
class CQuorvi3View;
class QDialog;
class QPrinter;
class QWidget;

// The paper of the next new document and three values that go with it. The application points
// to one (m_pNewPaper) only while a new-document command runs; the document uses the same
// layout when it saves and restores its paper.
struct NewPaperBlock {
    CPaperInfo paper;
    int portrait = 1;     // orientation flag: 1 as defined, 0 turned
    int pagePerBlock = 1; // one page per label block
    int labelReverse = 0; // direction of the quarter turn of a turned paper
};

// What the command line asks for: a document to open, or one to print (on a printer, or into
// a PDF file when the printer name ends in ".pdf").
struct CCommandLine {
    QString openPath;
    QString printFile;
    QString printer;
    bool printSwitch = false; // a print switch is given (with its arguments or not)
};

class CQuorvi3App : public QObject {
    Q_OBJECT

public:
    // Printer utility modes.
    enum : int { kUtilityNone = 0, kUtilityEpson = 256, kUtilityBj = 512 };
    // Results of the start-up chooser.
    enum : int { kModeNewCard = 0, kModeNoCardData = 1, kModeOpen = 2, kModePhotoCard = 3 };

    explicit CQuorvi3App(QObject* parent = nullptr);
    ~CQuorvi3App() override;

    // ---- Start-up and shutdown ---------------------------------------------------------------
    // The start-up in its fixed order. args: the command line without the program name (a
    // document path; "/p" or "--print" path; "/pt" or "--print-to" path printer). Returns 0 to
    // end the program (ExitInstance is still to be called).
    int InitInstance(const QStringList& args);
    int ExitInstance();
    // Reads the command line (without the program name): a document path; "/p" or "--print"
    // path; "/pt" or "--print-to" path printer.
    static CCommandLine ParseCommandLine(const QStringList& args);
    // Tests: called with the name of each start-up step as it runs.
    void SetStepRecorder(std::function<void(const QString&)> recorder);

    // ---- The document and the main window ----------------------------------------------------
    CQuorvi3Doc* GetDocument() const { return m_pDoc; }
    // The document object (made at start-up, before the main frame gives it a window).
    CQuorvi3Doc* GetDocumentObject() const { return m_doc.get(); }
    CMainFrame* GetMainFrame() const;
    QWidget* GetMainWindow() const;
    // Makes the document and the main frame when they do not exist yet.
    void EnsureMainFrame();
    // Makes the hidden host of the application's QR code control, once.
    void CreateQrControl();

    // Opens a document file after asking about the changes of the open one; 1 on success.
    // Files of older formats lose their path, so that the next save asks for a name.
    int OpenDocumentFile(const QString& path);
    // The same without asking: the changes of the open document are already seen to.
    int LoadDocumentFile(const QString& path);
    // A file handed over by a later start of the program: opened as File > Open opens it once
    // no dialog is in the way, the window brought to the front. False (nothing done) while the
    // start-up has not finished: the later start then opens a window of its own.
    bool TakeHandedFile(const QString& path);

    // ---- Recent files -------------------------------------------------------------------------
    // The File menu lists this many; their commands are ID_FILE_MRU_FILE1 and the ids after it.
    static constexpr int kRecentFileCount = 10;
    const CRecentFileList& GetRecentFiles() const { return m_recentFiles; }
    // A document opened or saved under a name: it heads the list, which the profile keeps.
    void AddToRecentFileList(const QString& path);
    // The File menu's entry index: opened after asking about the open document's changes; an
    // entry that does not open leaves the list.
    void OnOpenRecentFile(int index);
    // Files dropped on the main window: opened one after another.
    void OpenDroppedFiles(const QStringList& paths);
    // Whether a file name (its last three characters, upper-cased) is one of the older formats
    // that are opened without keeping their path.
    static bool IsOldFormatName(const QString& path);

    // ---- Printer ------------------------------------------------------------------------------
    // The printer settings of the application (the system's default printer, or printing into
    // a PDF file when the machine has no queue).
    QPrinter* GetPrinter();
    // Whether the chosen printer is printing into a PDF file.
    bool PrintsIntoPdfFile();
    // The print command on the PDF printer: asks for the file (the document's title as its name,
    // the folder used last, asking before an existing file is replaced), prints into it and
    // reports where it went. 1 when the file was written; 0 when the user cancelled or it failed.
    int PrintIntoPdfFile(CQuorvi3View& view);
    void ReadPrinterMetrics(int selectDefault);
    // The arithmetic of ReadPrinterMetrics from the device capabilities.
    void SetPrinterCaps(int dpiX, int dpiY, int physOffsetX, int physOffsetY, int horzRes,
                        int vertRes);
    static int GetPrintResolution();
    // Fills the screen font list once, from the installed families; the documents opened after
    // it map the faces they name that this machine lacks to it. The main window fills it when it
    // is made, printing from the command line (no window) before it opens its document.
    void FillScreenFonts();
    int DoPrinterSetup();
    int IsRollPaper(const CPaperInfo& paper) const;
    int IsPhotoPaper(const CPaperInfo& paper) const;
    const CIntList* FindMediaInfo(int mediaId) const;
    // Binds the maker's adapter to the application's printer (the system's default when none is
    // chosen) and puts the document's paper media into it; an adapter already on that queue keeps
    // the settings chosen in the setup dialog.
    int SetupPrinterUtility();
    // The printer settings the print panel hands over for the next job: the active adapter's
    // (utility mode and settings); the job's adapter takes them when it is set up again for
    // the job. A null state drops them (after the job).
    void SetDevMode(int utilityMode, const QString& printer,
                    std::unique_ptr<CPrinterDriverState> state);
    const CPrinterDriverState* GetDevMode() const { return m_devMode.get(); }
    // Gives the active adapter the handed-over settings when they are for its utility.
    void AdoptDevMode();
    int SetupPrinterUtility(const QString& chosenPrinter);
    int SetMediaType(QPrinter* printer = nullptr);
    // The printer paper code for a paper's size code (the table of SetMediaType); orientation
    // 1 portrait, 2 landscape.
    int PrinterPaperCode(const CPaperInfo& paper, int orientation) const;
    CEPPrinterSetting* GetEpson() const { return m_epson.get(); }
    CBJPrinterSetting* GetBj() const { return m_bj.get(); }

    // ---- New card and opening -----------------------------------------------------------------
    // The start-up chooser loop (also the guide-menu command): 1 when a document was opened or
    // made, 0 when the chooser was cancelled.
    int RunStartChooser();
    // The open file dialog; the chosen path, or empty when cancelled.
    virtual QString PromptOpenFile();
    int SelectPaper(NewPaperBlock& block, int startUp);
    int ChooseDefaultPaper(NewPaperBlock& block);
    int OfferCardRecords();
    // multiPerson: the persons mode the choice is for (-1: the one of the next new card).
    int ChooseCardRecords(int multiPerson = -1);

    // ---- Commands -----------------------------------------------------------------------------
    void OnAppAbout();        // 57664
    void OnGuideMenu();       // 32776
    void OnFileNew();         // 57600
    void OnFileOpen();        // 57601
    void OnFilePrintSetup();  // 57606
    void SelectTwainSource(); // 32864
    void OnUserSheet();       // 32865
    void OnMakerWebPage();    // 32970
    void OnDealerWebPage();   // 32971
    void OnSaveCardRecords(); // 32978
    void OnLoadCardRecords(); // 32979
    void OnSaveUserSheets();  // 32980
    void OnLoadUserSheets();  // 32981
    void OnSaveUserDesigns(); // 32983
    void OnLoadUserDesigns(); // 32984
    // Enable rules of the save commands.
    bool CanSaveCardRecords() const;
    bool CanSaveUserSheets() const;
    bool CanSaveUserDesigns() const;
    // Whether a command id is the application's.
    static bool HandlesCommand(UINT id);
    // Runs an application command; FALSE when the id is not the application's.
    BOOL OnCmdMsg(UINT id);
    // The enable rule of an application command; FALSE when the id is not the application's.
    BOOL OnUpdateCmdUI(CCmdUI* ui);

    // ---- Help ---------------------------------------------------------------------------------
    // The help file (the contents page); by default help/index.html of the program folder.
    QString GetHelpFilePath() const { return m_strHelpPath; }
    // Opens the help (commands of platform/HtmlHelp.h); the missing-file message when absent.
    void WinHelp(DWORD data, UINT cmd = 1);

    // ---- User data helpers --------------------------------------------------------------------
    virtual int BrowseFolder(QString& path);
    static int PrepareDesignFolders(const QString& base, QString& landscape, QString& portrait);
    int CopyUserDesigns(int kind, const QString& source, const QString& target, int& choice);
    static bool HasDesignFiles(const QString& folder);
    // The program's writable data folder: where QUORVI.PFD, USER.VLI and TempUser are written.
    static QString DataFolder();

    // ---- Modal runs ---------------------------------------------------------------------------
    // Every modal dialog of the application runs through here; tests replace it with a hook
    // that fills the dialog and answers without showing it.
    int ExecModal(QDialog& dialog);
    void SetModalHook(std::function<int(QDialog&)> hook) { m_modalHook = std::move(hook); }
    // Opening a web address; tests replace it.
    virtual bool OpenUrl(const QString& url);

    // ---- State read by the rest of the program ------------------------------------------------
    WINDOWPLACEMENT m_placement; // applied by the main frame at its creation
    QString m_strProgramFolder;
    int m_bTwainAvailable = 0;
    CQuorvi3Doc* m_pDoc = nullptr;
    NewPaperBlock* m_pNewPaper = nullptr;
    int m_bPrinterInfo = 0;
    int m_nPrinterDpiX = 0, m_nPrinterDpiY = 0;
    int m_nPhysOffsetX = 0, m_nPhysOffsetY = 0;
    int m_nPrintableWidth = 0, m_nPrintableHeight = 0;
    int m_nPanelMarginLeft = 11, m_nPanelMarginRight = 11;
    int m_nPanelMarginTop = 9, m_nPanelMarginBottom = 9;
    int m_nPanelMetric1 = 72, m_nPanelMetric2 = 20;
    int m_bPrinting = 0;
    CFontList m_screenFonts;
    CPersonDataList m_persons;
    CMediaInfoList m_mediaList;
    CRollPaperList m_rollPapers;
    CPhotoPaperList m_photoPapers;
    int m_bNewPagePerBlock = 1;
    int m_bNewPersonPerLabel = 0;
    int m_bNewNoCardData = 0;
    int m_bNewPhotoCard = 0;
    std::string m_strCaptions[3];
    // The QR control pointer is CQRmakerPro::GetAppControl(): the application's hidden host
    // dialog (made at start-up, before the command line prints) registers its control there.
    int m_bStarted = 0;
    int m_bPlacementPending = 0;
    int m_nUtilityMode = kUtilityNone;
    int m_nUtilityParam = 0;
    std::string m_strMedia[4];

    // What the process answers when InitInstance ends it: 0 for an ordinary end (the chooser
    // cancelled, or a print switch printed every page); for a print switch that failed,
    // kExitPrintDocument (the document cannot be read), kExitPrintTarget (the printer cannot be
    // reached or the PDF file cannot be written), kExitPrintFailed (the job broke off) or
    // kExitPrintNobody (the card merges card records and nobody is marked for printing, or the
    // card-record file could not be read).
    static constexpr int kExitPrintDocument = 2;
    static constexpr int kExitPrintTarget = 3;
    static constexpr int kExitPrintFailed = 4;
    static constexpr int kExitPrintNobody = 5;
    // The print switches: prints the document on the printer (empty: the default printer), or
    // into a PDF file when the printer name ends in ".pdf" (written whole or not at all).
    // Answers the exit code; failures are told on the error stream.
    int PrintFromCommandLine(const QString& path, const QString& printerName);
    int m_nExitCode = 0;
    int GetExitCode() const { return m_nExitCode; }
    // Command-line switches of the last InitInstance.
    QString m_strPrintFile;
    QString m_strPrintToPrinter;
    QString m_strHelpPath;
    // Milliseconds the splash window stays; tests set 0.
    int m_nSplashMs = 1500;

protected:
    void Step(const char* name);
    void ApplyPlacementAgain();
    void InitialUpdateView();
    int DoNewDocument(NewPaperBlock& block);
    void ShowSplash();
    void TakePattern(int personPerLabel, int pagePerBlock, int noCardData, int photoCard);
    // The card records of a pattern that uses them: offered when there are none, chosen when
    // needed. 0 when the choice was cancelled.
    int PrepareCardRecords();
    int CopyUserFile(int import, const QString& fileName, const UINT messages[7]);

private:
    QPointer<CMainFrame> m_pMainFrame;
    std::unique_ptr<CQuorvi3Doc> m_doc;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<CEPPrinterSetting> m_epson;
    std::unique_ptr<CBJPrinterSetting> m_bj;
    std::unique_ptr<CPrinterDriverState> m_devMode;
    int m_nDevModeUtility = 0;
    QString m_strDevModePrinter;
    std::unique_ptr<CPostalDictionary> m_postalDict;
    std::unique_ptr<CQrMakerHostDialog> m_pQrHost;
    std::function<void(const QString&)> m_recorder;
    std::function<int(QDialog&)> m_modalHook;
    QStringList m_pendingDrops;
    bool m_openingDrops = false;
    CRecentFileList m_recentFiles{kRecentFileCount};
    QStringList m_handedFiles;

    void OpenHandedFiles();
};

// The application object, or null when none exists (tests of other classes).
CQuorvi3App* QuorviApp();
