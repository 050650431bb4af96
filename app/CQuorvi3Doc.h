// The document: one card design. It holds the paper definition of the label sheet, one page per
// label (or label block) for the front and as many for the back, the print, numbering and
// header/footer settings, and the file format of card documents (.3ZK, also read: .2ZK, .ZKR,
// .ZKC, .VS4, .VS5) and design files (.DSF).
//
// One document exists per application; temporary documents (design files) have no view. The
// document reaches the canvas view only through ICanvasView (null when there is none).
#pragma once

#include "graphics/ArrowStyle.h"
#include "graphics/Geometry.h"
#include "graphics/LineStyle.h"
#include "graphics/PaintStyle.h"
#include "model/CPaperInfo.h"
#include "model/CTxContainerDocument.h"
#include "model/CTxPageDocument.h"
#include "model/FigureShape.h"
#include "platform/ContentDigest.h"
#include "platform/FileStamp.h"
#include "platform/WinTypes.h"
#include "print/CHeaderFooter.h"
#include "print/CPrintSettings.h"

#include "CDocumentNotifier.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CArchive;
class CBrush;
struct CSheetRenderOptions;
class CRgn;
class CDC;
class CDIB;
class CFontList;
class CTxEditSite;
class CTxPage;
class CTxParts;
class ICanvasView;

// Pages of one side, in label (or block) order. The document owns the pages.
using CTxPageList = std::vector<CTxPage*>;

// The paper of a new document (and of a document set aside while a design is registered):
// defined with the application (CQuorvi3App.h).
struct NewPaperBlock;

class CQuorvi3Doc : public CTxPageDocument, public CTxContainerDocument {
public:
    // The stored version written; while a file is read m_nFileVersion holds the file's.
    static constexpr int kCurrentVersion = 0x3000;
    // The file extension of card documents (the document template's).
    static constexpr const char* kDefaultExtension = ".3zk";

    CQuorvi3Doc();
    ~CQuorvi3Doc() override;
    CQuorvi3Doc(const CQuorvi3Doc&) = delete;
    CQuorvi3Doc& operator=(const CQuorvi3Doc&) = delete;

    // A copy for one print worker: the paper, the print settings and selection, and every page
    // with copies of its parts and pictures (nothing shared with this document), so that the
    // copy draws on another thread while this one is drawn. No canvas view is set.
    std::unique_ptr<CQuorvi3Doc> CopyForPrinting() const;
    // The print choice of each label of a side's sheet walk, in walk order (one entry for a
    // single-label layout): what the walk passes to the label counter.
    std::vector<int> GetPrintedLabelChoices(int front) const;
    // Whether the print selection lets the label with this index print.
    bool IsLabelPrinted(int index) const;

    // ---- The canvas view ------------------------------------------------------------------------
    void SetCanvasView(ICanvasView* view) { m_pCanvasView = view; }
    ICanvasView* GetCanvasView() const { return m_pCanvasView; }
    // hint 0 and 1 redraw all, 2 redraw part, 3 selection changed. The sender is not told.
    void UpdateAllViews(ICanvasView* sender, int hint = 0, CTxParts* part = nullptr);
    // Changes with every new card and every card read: what was meant for one card (the offer of
    // persons after opening it) is not done for the card that follows it.
    int GetCardSerial() const { return m_nCardSerial; }

    // ---- What pages and records ask of their document ---------------------------------------------
    int GetFileVersion() const override { return m_nFileVersion; }
    int IsPartsVisible(CTxEditSite* site, CTxParts* part) override;
    // Embedded objects: hint 2 redraws the part, 0 everything.
    void UpdateAllViewsForParts(int hint, CTxParts* part) override
    {
        UpdateAllViews(nullptr, hint, part);
    }

    // ---- Print settings and announcements --------------------------------------------------------
    const CPrintSettings& GetPrintSettings() const { return m_print; }
    // Takes new print settings; a change is announced (PrintSettingsChanged).
    void SetPrintSettings(const CPrintSettings& settings);
    // The labels chosen for printing (one entry per label, nonzero printed) and whether the
    // choice applies.
    void SetPrintSelection(std::vector<UINT> selection, int active)
    {
        m_printSelection = std::move(selection);
        m_bSelectionActive = active;
    }
    // The labels chosen for printing as marks, one per label of the paper (1 printed).
    std::vector<int> GetPrintLabels() const;
    // The user's choice of the labels to print: a change marks the document modified and
    // repaints the sheet.
    void SetPrintLabels(const std::vector<int>& marks);
    // The print loop starts each job at no sheet printed.
    void ResetPrintedSheets() { m_nPrintedSheets = 0; }
    // What a print job takes of the program's settings and of its printer when it begins:
    // every page of the job is drawn with these, whatever changes meanwhile (another copy of the
    // program writing the settings, the printer set up again). The copies of the document the
    // print workers draw take them along.
    struct PrintJobSettings {
        int direct = 0;           // drawn directly rather than through bands (Config/PrintDirect)
        int bandResolution = 400; // dots per inch of the bands (Config/PrintResolution)
        // The printer's printable area in 1/10 mm, where known (the header and footer keep
        // inside it).
        int printerInfo = 0;
        int physOffsetX = 0, physOffsetY = 0, printableWidth = 0, printableHeight = 0;
    };
    void BeginPrintJob() { m_printJob = ReadPrintJobSettings(); }
    void EndPrintJob() { m_printJob.reset(); }
    // The running job's, else those read now.
    PrintJobSettings GetPrintJobSettings() const
    {
        return m_printJob ? *m_printJob : ReadPrintJobSettings();
    }
    static PrintJobSettings ReadPrintJobSettings();
    // The signals through which the document announces its changes.
    CDocumentNotifier& GetNotifier() { return m_notifier; }

    // ---- Path, title, modified flag -----------------------------------------------------------------
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified);
    void SetModifiedFlag() override { SetModifiedFlag(TRUE); }

    // ---- Stored form ----------------------------------------------------------------------------------
    // Writes the document, or reads one replacing the pages and settings. A refused banner or
    // version raises CArchiveException cause 5; any error leaves the document as it was, and
    // the file version is back at the current one on every way out.
    virtual void Serialize(CArchive& ar);

    // ---- Life cycle ---------------------------------------------------------------------------------
    // Clears the document, then takes the application's new-paper block and pattern flags.
    virtual BOOL OnNewDocument();
    // The same with the block and flags given (null block: the paper stays).
    BOOL NewDocument(const NewPaperBlock* block, int personPerLabel, int noCardData, int photoCard);
    // Empties the current side's pages (the pages stay) and the undo lists.
    virtual void DeleteContents();
    // Reads the file; fonts remapped to the fonts of this machine. Errors are reported to the
    // user; answers 0 then, and the document (pages, path, modified flag, undo) is as it was.
    virtual BOOL OnOpenDocument(const QString& path);
    // Writes the file through a temporary file renamed over the old one; a failure is reported
    // and leaves the old file as it was. Answers 1 when saved.
    virtual BOOL OnSaveDocument(const QString& path);
    // With a path: saves there. Without: asks for a name (the save dialog), then saves. A save
    // over the document's own file that another program changed since this document read or
    // last wrote it asks first: Yes writes over it, No offers the save dialog in its folder.
    virtual BOOL DoSave(const QString& path, BOOL replace = TRUE);
    // The save command: asks for a name when the document has no path yet (or its file is gone or
    // read-only, as after opening an older format), else saves over its file.
    BOOL DoFileSave();
    // The name the save dialog proposes when no path is given.
    QString GetProposedSaveName(BOOL replace) const;
    // Asks to save a modified document: 1 go on (saved or not wanted), 0 cancel.
    virtual BOOL SaveModified();
    // Replaces the file dialog of DoSave (tests): proposed name, initial folder -> chosen path,
    // or nothing for cancel. An empty function restores the real dialog.
    using SaveDialogHook =
        std::function<std::optional<QString>(const QString& proposed, const QString& folder)>;
    static void SetSaveDialogHook(SaveDialogHook hook);

    // Maps the face names the parts of the pages use from the file's font table to the screen
    // fonts (falling back to Config/DefaultFontJpn, then to the first screen font).
    static void RemapFonts(CTxPageList& pages, const CFontList& fileFonts,
                           const CFontList& screenFonts);
    void RemapFonts(CTxPageList& pages);
    // The screen fonts used for remapping: given here (tests), else the application's.
    void SetScreenFonts(const CFontList* fonts) { m_pScreenFonts = fonts; }

    // ---- Pages and labels -----------------------------------------------------------------------------
    // Makes empty pages for the paper (turning the paper when allowed and not as defined).
    void RebuildPages(BOOL allowTurn);
    DPoint GetLabelSize() const;
    DRect GetLabelRect() const;
    DPoint GetPrinterSheetSize() const;
    DPoint GetPageLabelSize(CTxPage* page) const;
    DRect GetCurrentLabelRect(ICanvasView* view) const;
    int GetOrientation() const { return m_bAsDefined ? 1 : 2; }
    const CPaperFixedBlock* FindBlockOfPage(CTxPage* page) const;
    const CPaperFreeLabel* FindFreeLabelOfPage(CTxPage* page) const;
    // side: 0 the side the canvas view shows (front without a view), 1 front, 2 back.
    const CPaperLayout& GetPageList(int side) const;
    // The page whose label holds the sheet point (null point: the first page, index 0); null
    // when no label holds it.
    CTxPage* HitTestLabel(const DPoint* point, int* index = nullptr) const;
    CTxPage* GetPageOfLabel(int label) const;
    CTxPage* SwitchSide(BOOL front, CTxPage* page);
    CTxPage* GetOtherSidePage(BOOL front, CTxPage* page) const;
    void CopyPage(CTxPage* target, CTxPage* source);
    // rule 0 every label, 1 the row in each block, 2 the column in each row, 4 by marks.
    void CopyPageToLabels(CTxPage* source, int rule, int column, int row,
                          const std::vector<int>* marks);
    void FitBackgrounds();
    // Takes another paper: portrait is the orientation flag (1 as defined), pagePerBlock and
    // personPerLabel the design and persons choices. The page lists are laid out for the new
    // labels, the designs carried over label by label (transposed when a grid turns between
    // portrait and landscape), the backgrounds fitted, and every label chosen for printing.
    void ChangePaper(const CPaperInfo& paper, int portrait, int pagePerBlock, int personPerLabel);
    // Set while ChangePaper runs (the canvas view ignores single-part updates meanwhile).
    static int IsChangingPaper();
    void ClearPages(const std::vector<int>* marks);
    // The index of a page in its side's list (front first), -1 when in neither.
    int GetPageIndex(CTxPage* page, int* front = nullptr) const;
    int GetPageCount() const { return int(m_frontPages.size()); }
    CTxPageList& GetCurrentPages() { return *m_pCurPages; }
    CTxPageList& GetFrontPages() { return m_frontPages; }
    CTxPageList& GetBackPages() { return m_backPages; }
    CPaperInfo& GetPaper() { return m_paper; }
    const CPaperInfo& GetPaper() const { return m_paper; }

    // ---- Printing helpers -------------------------------------------------------------------------------
    int NeedsBitmapPrinting(CDC* dc, CTxPage* page) const;
    // 0 nothing to check or some record marked, -1 no records, 1 none marked, -2 none marked
    // because the card-record file could not be read (GetUnreadableFile of the store names it).
    int CheckPersonsToPrint() const;
    int IsEpsonRollPrint() const;
    int IsBjPhotoPrint() const;
    void FlushPartCaches();
    // level 0 every part, 1 all but phone-book QR frames, 2 only those.
    static int PassesDrawLevel(CTxParts* part, int level);
    void ReduceToTitle();

    // ---- Design files (CQuorvi3DocDesign.cpp) ---------------------------------------------------
    // The file of a user design: TempUser/横長 (landscape) or 縦長 in the user folder, the name
    // with the extension DSF.
    static QString GetDesignFilePath(const QString& name, int landscape);
    // Writes the document as the design of that name (the folder by its orientation flag): 1
    // when written. The old design of that name is replaced only by a complete file; a name
    // that would leave the folder is refused. When the file cannot be written, *why (when
    // given) says why, in the words of the other saves ("ディスクの空きが足りません。" ...).
    static int WriteDesignFile(const QString& name, CQuorvi3Doc* doc, QString* why = nullptr);
    static void EnsureDesignFolders();
    // Appends the full path of every design of the orientation.
    static void ListDesignFiles(QStringList& list, int landscape);
    // The register-design command: the label being edited becomes a design of its own one-label
    // paper through the registration dialog; the document and the view are put back afterwards
    // whatever happens. The dialog's answer (1 registered).
    int RegisterDesign();
    // Replaces the current label's background and parts by the first front page of a design
    // file (one undo step); the other side stays. 0 when the file does not open (reported).
    int LoadDesignIntoLabel(const QString& path);
    // A design chosen in the design panel: asks before it replaces a label holding the user's
    // edits, then loads it. 1 when loaded.
    int ApplyDesign(const QString& path);
    // The registration dialog: runs modally with the document (holding the one-label paper),
    // the orientation and the existing designs of it, and writes through WriteDesignFile on OK.
    // Without one, the design registration dialog runs.
    using DesignRegistrationDialog =
        std::function<int(CQuorvi3Doc& doc, int landscape, const QStringList& existing)>;
    static void SetDesignRegistrationDialog(DesignRegistrationDialog dialog);

    // ---- Forwarders to the canvas view ----------------------------------------------------------------
    int InsertFrameParts(CTxParts* frame);
    int SetBackGround(CTxParts* background);
    int InsertParts(CTxParts* part);
    int InsertImageParts(CTxParts* image);
    int InsertStampParts(CTxParts* stamp);
    int InsertArtTextParts(CTxParts* artText);
    int InsertScannedImage();
    int InsertFrameImage(CTxParts* image);
    int DeleteParts(CTxParts* part);
    int SetFrameImageColor(CTxParts* image, COLORREF color);
    void SaveUndo();
    int UpdateParts(CTxParts* part, int mode);
    CTxParts* GetSelectedParts();
    CTxParts* GetFrameImageParts();
    CTxParts* GetBackGround();
    int BeginDrawFigure(int kind);
    int CopyDesignToLabels(const std::vector<int>& marks);
    int CopyDesignToAllLabels();
    int CopyDesignToRow();
    int CopyDesignToColumn();
    int DeleteCurrentCard();
    int DeleteCards(const std::vector<int>* marks);
    void UpdatePatternStatus();
    void InvalidateMergeFrames();
    void InvalidateCanvas();
    void SendPrintCommand();
    void SelectAccelTable(int table);

    int GetCurrentLabelIndex();
    int GetCurrentSide();
    COLORREF GetDeskColor();
    void GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed);
    void SetPrintFrameOptions(int frameKind, int guideLines, int bleed, int copies);
    void SetPrintCopies(int copies);
    void EnablePrintCheck(BOOL enable);

    void SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow, const PaintStyle& paint,
                            const FigureShape& shape, int value1, int value2, int value3);

    // ---- Sheet drawing and label placement (CQuorvi3DocDraw.cpp) --------------------------------------
    // One label of the shown side: its index (drawing order), its cell (top-left from the
    // sheet's top-left corner, size), shape kind, CD calibre and the element it belongs to.
    struct LabelCell {
        int index = 0;
        int block = -1;     // fixed blocks: the block; free labels: -1
        int freeLabel = -1; // free labels: the label's place in the list
        int row = 0, column = 0;
        double x = 0, y = 0, w = 0, h = 0;
        int shape = 0;
        double caliber = 0;
    };
    // Every label of a side (front nonzero: the front list) in drawing order: block by block,
    // row by row, column by column, or the free labels in list order. Empty for other layouts.
    std::vector<LabelCell> GetLabelCells(int front) const;
    // The label cell a page belongs to on a side; false when the page has none.
    bool FindCellOfPage(CTxPage* page, int front, LabelCell& cell) const;

    // Draws the current label, the sheet, or the printed page (dc prepared by the caller);
    // CSheetRenderer is the way in for views, printing and offscreen drawings.
    void DrawSheet(CDC* dc, const CSheetRenderOptions& options);
    // While one lives, the sheets this thread prints draw their bands into the same bitmaps
    // (for a print job's loop or worker), rather than into bitmaps made again for every sheet,
    // and the renderings of translucent parts flushed after every label are kept for the labels
    // after it (CTxOwnedList::KeptRenderings). Made and ended on the thread that prints.
    class KeptPrintBands {
    public:
        KeptPrintBands();
        ~KeptPrintBands();
        KeptPrintBands(const KeptPrintBands&) = delete;
        KeptPrintBands& operator=(const KeptPrintBands&) = delete;

    private:
        struct Bitmaps;
        std::unique_ptr<Bitmaps> m_bitmaps;
    };
    // Paints a label of the sheet and the edges of its neighbours in full (a quick repaint takes
    // the mark off the label chosen before this way).
    void RepaintAroundLabel(CDC* dc, const CSheetRenderOptions& options, int label);
    // A stretch of a page's stacking order: the parts whose places lie in [from, to), a place
    // for every part drawn from the back to the front, the members of a group each in their own
    // place. The first stretch carries the background, the last the outline, the auxiliary lines
    // and the header and footer.
    struct StackSlice {
        int from = 0;
        int to = 0;
        bool first = true;
        bool last = true;
    };
    // The number of places a part takes in its page's stacking order (a group: its members').
    static int StackPlaces(CTxParts* part);
    // Drawing modes: 1 outline only, 2 background, parts and outline, 3 label mode. Levels: 0
    // all parts, 1 all but phone-book QR frames, 2 only those. Without a cell (null position)
    // the origin is not moved and no outline is drawn.
    // With a slice, only the parts of the slice.
    void DrawPage(CDC* dc, CTxPage* page, int mode, CTxEditSite* site, const DPoint* cellPos,
                  const DPoint* cellSize, int marker, int level, int outlineByCaller,
                  const CSheetRenderOptions* options, const StackSlice* slice = nullptr);
    // The label-mode background, drawn before the parts.
    void DrawLabelBackground(CDC* dc, CTxPage* page, CTxEditSite* site,
                             const CSheetRenderOptions* options);
    // The header and footer of a printed sheet.
    void DrawHeaderFooter(CDC* dc, const CSheetRenderOptions* options);
    void DrawHeaderFooterOnSheet(CDC* dc, int page, int total);

    // Moves the window origin so that the design origin lies on the centre of the cell.
    static void MoveOriginToLabel(CDC* dc, POINT originBefore, const DRect& sheet, double x,
                                  double y, double w, double h);
    // Selects the clip region of one label (index -1: a bitmap of the label alone, no
    // neighbours cut out). The bleed margin applies when the options ask for it and dc prints.
    void ClipToLabel(CDC* dc, const CSheetRenderOptions* options, int index, const LabelCell& cell);
    // Clip region of the page's label at the origin, no margin; answers its shape kind.
    int ClipToPageLabel(CDC* dc, CTxPage* page);
    // A device region for a label of w x h centred on the origin; 1 when one was made.
    int CreateLabelRegion(CDC* dc, CRgn& region, int w, int h, int shape, int margin,
                          int hole) const;
    // marker: device pixels (negative erases in white); style: 0 none, 1 solid, 2 dotted,
    // 3 corner marks; brush: fill of the CD hole (null: hollow).
    void DrawLabelOutline(CDC* dc, CTxPage* page, const CSheetRenderOptions* options, int marker,
                          int style, CBrush* brush);
    int DrawLabelFrame(CDC* dc, int index, CTxPage* page, CBrush* brush, int side);
    void DrawDecorations(CDC* dc, const CSheetRenderOptions* options, CTxPage* page, double w,
                         double h, CBrush* brush);
    static void StrokeLabelShape(CDC* dc, int left, int top, int right, int bottom, int shape,
                                 int style, CBrush* brush);

    // Band rendering of labels for printing.
    struct BandPlan {
        int width = 0, height = 0; // device size of the bitmap after halving
        int dpiX = 0, dpiY = 0;    // resolution after halving
        int bands = 1;             // n
        int bandHeight = 0;        // b (the last band takes the rest)
    };
    // Halves the device size and resolution until both resolutions are at most limit, then
    // splits the height into bands of at most 5 MiB (64-bit arithmetic).
    static BandPlan PlanBands(int deviceWidth, int deviceHeight, int dpiX, int dpiY, int limit,
                              int bytesPerPixel);
    // Device rows [top, bottom) of band i of n on a destination of height rows.
    static void BandDestRows(int height, int bands, int i, int& top, int& bottom);
    // Renders one label into bitmaps band by band and stretches them onto the printer DC. With
    // a slice that is not the first, only the slice's parts are rendered, over nothing: what
    // they leave uncovered (or let show through) keeps what the printer holds there.
    void RenderLabelBands(CDC* dc, CTxPage* page, CTxEditSite* site,
                          const CSheetRenderOptions* options, const LabelCell& cell, int margin,
                          int mode, int level, int marker, int outlineInBitmap,
                          const StackSlice* slice = nullptr);
    // Draws the barcodes and QR codes of one label (of a slice of its stacking order) directly
    // on the printer DC, over the bands that left them out, so that their bars fall on the
    // printer's own dots (cell null: the one label of a sheet that is not divided into labels).
    // Levels as DrawPage.
    void DrawLabelCodes(CDC* dc, CTxPage* page, CTxEditSite* site,
                        const CSheetRenderOptions* options, const LabelCell* cell, int level,
                        const StackSlice* slice = nullptr);
    // The places in a page's stacking order where a printed label's bands stop for a code: a
    // part that may draw a code in the codes' pass, overlapped by a part in front of it that may
    // draw in the bands. Level as DrawPage (the parts the codes' pass draws).
    std::vector<int> CodeStackBreaks(CTxPage* page, CTxEditSite* site, int level);
    // A label printed through bands with its codes (codes: the label has a record) in their
    // places in the stacking order: the bands up to each code that a part in front overlaps,
    // that code and those behind it on the printer, then the parts in front of it as a layer over
    // it (RenderLabelBands with a later slice), and so on. codeCell and codeLevel as
    // DrawLabelCodes.
    void PrintLabelThroughBands(CDC* dc, CTxPage* page, CTxEditSite* site,
                                const CSheetRenderOptions* options, const LabelCell& cell,
                                int margin, int mode, int level, int marker, int outlineInBitmap,
                                bool codes, const LabelCell* codeCell, int codeLevel);
    // The hatching over a label that is not printed (sheet mode on screen).
    void DrawSkippedMark(CDC* dc, const LabelCell& cell) const;
    // ---- end of sheet drawing and label placement -------------------------------------------------------

    // ---- Fields ----------------------------------------------------------------------------------------------
    CTxPageList* m_pCurPages = nullptr; // m_frontPages or m_backPages
    CPaperInfo m_paper;
    int m_bAsDefined = 1;
    int m_bPagePerBlock = 1;
    int m_nLabelReverse = 0;
    CTxPageList m_frontPages;
    std::vector<UINT> m_printSelection; // one entry per label, nonzero = printed
    CTxPageList m_backPages;
    int m_nStoredFlag = 1;
    int m_bSelectionActive = 0;
    int m_nFileVersion = kCurrentVersion;
    CFontList* m_pFileFonts = nullptr;  // set only while OnOpenDocument reads
    std::unique_ptr<CDIB> m_pThumbnail; // from the last file read
    // Drawing defaults of the next figure drawn with the mouse (unset until the figure panel
    // sets them).
    bool m_bDrawingDefaultsSet = false;
    LineStyle m_defLineStyle;
    ArrowStyle m_defArrowStyle;
    PaintStyle m_defPaintStyle;
    FigureShape m_defFigureShape;
    int m_nDefValue1 = 0, m_nDefValue2 = 0, m_nDefValue3 = 0;
    CHeaderFooter m_headerFooter; // filled from the print settings before drawing
    int m_nPrintedSheets = 0;
    std::optional<PrintJobSettings> m_printJob; // while a job prints

private:
    void DeleteAllPages();
    static void DeletePages(CTxPageList& pages);
    // The page count the paper's layout gives (the layout kind becomes 0 when unknown).
    int PageCountForPaper();
    void ResetPrintSelection();
    // The reading of Serialize into fresh lists; the caller takes them on success.
    void ReadDocument(CArchive& ar, CTxPageList& front, CTxPageList& back);
    void WriteDocument(CArchive& ar);
    // label -> (page index of its side) for the current layout; -1 when none.
    int PageIndexOfLabel(int label) const;

    CPrintSettings m_print;
    CDocumentNotifier m_notifier;
    ICanvasView* m_pCanvasView = nullptr;
    const CFontList* m_pScreenFonts = nullptr;
    QString m_strPathName;
    QString m_strTitle;
    BOOL m_bModified = FALSE;
    int m_nCardSerial = 0;
    // A file as this document read or wrote it: its stamp, and the digest of its bytes where
    // they could be read whole.
    struct KnownFile {
        FileStamp stamp;
        std::optional<contentdigest::Digest> digest;
    };
    // The file as this document last read or wrote it, and its absolute path: a save over that
    // path asks first when another program changed the file's bytes since.
    QString m_strStampedPath;
    KnownFile m_knownFile;
    // The file the last OnSaveDocument wrote.
    KnownFile m_lastWritten;
    // Whether a save over path may go on: true when the file there is as this document last read
    // or wrote it, or the user wants it overwritten; false when the user answered No.
    bool MayOverwrite(const QString& path) const;
};
