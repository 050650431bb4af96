// The canvas view: a scrolled 800 mm square desk on which either the label being edited (label
// mode) or the whole sheet of labels (sheet mode) lies, at a zoom of 25 % to 400 %.
//
// The view paints into a persistent back buffer (a CDC screen target on a QImage) and shows it
// in its paint event; XOR feedback drawn on a client context goes into that buffer, so drawing
// it twice restores the pixels. Design units are 1/10 mm (254 per inch), y downwards; the
// mapping puts the design origin on the centre of the desk.
//
// The view also keeps the pagination of printed sheets (which card record each label shows,
// how many sheets a job has) and the drawing counters that carry it to the card data of the
// parts being drawn.
#pragma once

#include "CSheetRenderer.h"
#include "ICanvasView.h"

#include "graphics/Geometry.h"
#include "model/CCanvasWindow.h"
#include "model/CPaperInfo.h"
#include "platform/CScreenBuffer.h"
#include "platform/WinGdi.h"
#include "platform/WinTypes.h"

#include <QAbstractScrollArea>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CCanvasToolManager;
struct CClipboardCopy;
class CCmdUI;
class CDC;
class CDIB;
class CPositionPage;
struct CPrintInfo;
class QImage;
class QPrinter;
class QDialog;
class QMenu;
class CObject;
class CPersonDataList;
class CQuorvi3Doc;
class CTxEditSite;
class CTxPage;
class CTxParts;
class CTxImageParts;
class CGlobalMem;
class CViewCanvasSite;
class CWaitDialog;

// Page, label and number counters of one kind of drawing (screen or printer).
struct CDrawCounters {
    int page = 0;   // index of the page being drawn
    int label = 0;  // labels drawn on this page so far
    int number = 0; // running number for numbering parts
};

// What the pagination of a print job depends on. Filled from the document, the card-record store
// and the sheet by CQuorvi3View::GetPaginationInput; the pagination functions are pure over it.
struct CPaginationInput {
    int useCardData = 0;       // the document merges card records
    int chosenRecordsOnly = 0; // only records whose print flag (bit 0) is set
    int recordsPerLabelGroup = 0;
    int labelsPerRecord = 1;       // used with label groups
    std::vector<int> recordFlags;  // the print flag of every record (its count is R)
    std::vector<int> chosenLabels; // one flag per label of the sheet
    int sides = 0;                 // 0 front, 1 back, 2 both
};

// What the pagination counts over, counted once from a CPaginationInput's lists: the records
// that are shown in turn and the chosen labels before each label. With them the page count and
// the record of a label are reckoned, not walked: their cost does not grow with the counts.
struct CPaginationLists {
    int records = 0;               // R
    std::vector<int> flagged;      // the positions of the records whose print flag is set
    std::vector<int> chosenBefore; // chosen labels before each label, and k after the last
};

class CQuorvi3View : public QAbstractScrollArea, public ICanvasView, public CCanvasWindow {
    Q_OBJECT
public:
    explicit CQuorvi3View(CQuorvi3Doc* doc, QWidget* parent = nullptr);
    ~CQuorvi3View() override;

    CQuorvi3Doc* GetDocument() const { return m_pDoc; }

    // ---- The class library's view operations ----------------------------------------------
    // Paints the desk, the paper, the grid, the sheet or the label, margins and guides on a DC
    // prepared by OnPrepareDC. CUserException raised below is caught here: the paint is abandoned.
    void OnDraw(CDC* dc);
    // The screen mapping: MM_ANISOTROPIC, 254 units per inch scaled by the zoom, the desk's
    // top-left corner at the scroll origin.
    void OnPrepareDC(CDC* dc);
    // Current page of label 0, scroll sizes centred on the origin; forceFit also sets zoom mode 3.
    void OnInitialUpdate(int forceFit = 0);
    // Hints 0 and 1 repaint everything, 2 one part, 3 the selection changed; others are ignored.
    void OnUpdate(LPARAM hint, CObject* part);
    // Start and end of a print job (the print loop calls them): print counters and the sheets
    // printed back to 0, the application's printing mark and the block-effect renderings' print
    // job flag set for the job; at the end the render caches of the front pages are flushed.
    void OnBeginPrinting(CDC* dc);
    void OnEndPrinting(CDC* dc);
    // The same for a job of the print loop: the maximum page becomes the page count + 1.
    void OnBeginPrinting(CDC* dc, CPrintInfo* info);

    // ---- The print loop (CQuorvi3ViewPrint.cpp) ------------------------------------------------
    // Takes the printer (the job's, else the application's), checks its paper and makes the
    // printer context (or takes the printer adapter's). 0 stops the job (messages 42186, 42188,
    // 42190 unless printing from the command line; info's error text says why).
    int OnPreparePrinting(CPrintInfo* info);
    // 1 to go on: the paper check is off, or the printer's paper fits the sheet, or the user
    // answers Yes to 42188.
    int CheckPrinterPaper(QPrinter* printer);
    // Whether a paper size code and a printer paper code name the same size.
    static int PaperMatchesPrinter(int sizeCode, int printerPaper);
    // The print branch: the copies at the end of a set of sheets and the true-scale mapping
    // of the sheet on the printer's page.
    void OnPrepareDC(CDC* dc, CPrintInfo* info);
    // The print loop: prepare, begin, every page of every copy, end. 1 when every page was
    // sent to the printer and the document was closed; 0 otherwise (nothing or a part printed,
    // the job aborted).
    int DoPrint(CPrintInfo& info);
    // The print command's job: into a PDF file the user chooses when the printer is the PDF
    // printer, else the print loop under the wait dialog.
    int RunPrintJob(CPrintInfo& info);
    // The print loop under the wait dialog, which shows the sheets done and can cancel the job
    // (the window says so when it was). Meanwhile the window takes no command; closing it asks
    // first (StopPrintingToClose).
    int PrintWithProgress(CPrintInfo& info);
    // The main window is being closed: while the print loop runs under the wait dialog, asks
    // whether to stop the job (はい: it is cancelled, and the window is closed once it has ended;
    // いいえ: it goes on) and answers true, the window staying for now; false when no job runs.
    bool StopPrintingToClose();
    // The print command (the print panel's print button): the application's printer, no dialog.
    int OnFilePrint();
    // The print dialog on the application's printer (printer, range, copies), then the loop.
    int PrintWithDialog();
    // The sheet that printed page d shows (page counter of the set; sides 2: the front and back
    // order of the job).
    static int ComputeSheetNumber(int d, int sides, int frontsThenBacks, int pages, int copies,
                                  int copiesLeft);
    bool OnPrintCommand(UINT id);
    bool UpdatePrintCommand(UINT id, bool* enabled, bool* checked) const;

    // ---- Print workers (CQuorvi3ViewPrintJob.cpp) -----------------------------------------------
    // The state a printed page starts from: the print counters and the copies left.
    struct PrintedPage {
        CDrawCounters counters;
        int copiesLeft = 1;
    };
    // The true-scale mapping of the sheet on a printer page (the second half of the print
    // branch of OnPrepareDC).
    void SetPrintMapping(CDC* dc);
    // A print worker's view on a copy of the document takes this view's print state: side,
    // current label and page (the copy's page of the same index), layers, print switches,
    // copies and card records.
    void TakePrintStateOf(const CQuorvi3View& view);
    // The print loop run without drawing, once the job has begun (OnBeginPrinting): the state
    // each page of the job starts from, the counters advanced as drawing the page would.
    std::vector<PrintedPage> PlanPrintedPages(CPrintInfo& info);
    // Draws one printed page on a worker's printer DC from the state the print loop planned
    // for it; false when the page failed (the drawing ended with an error; why, when given,
    // takes a reason the user is to be told).
    bool PrintPlannedPage(CDC* dc, const PrintedPage& page, QString* why = nullptr);
    // Threads that print a job into a PDF file: 0 (the default) one per core the program may
    // run on, 1 the loop alone on this thread. For tests and benchmarks.
    static void SetPrintThreads(int threads);
    static int GetPrintThreads();

    // ---- Changing the paper (CQuorvi3ViewPaper.cpp) -------------------------------------------
    // The paper command: the paper dialog on the document's paper, the confirmation 42084, the
    // document re-laid out on the chosen paper, the view back on label 0 of the front.
    void PaperSetup();
    // After the document took a new paper: label 0 on the front, label mode for a paper of one
    // label, scroll sizes, the printer adapter, the panels, no undo, everything repainted.
    void AfterPaperChange();

    // ---- Zoom and scrolling -------------------------------------------------------------------
    static constexpr int kZoomSteps[8] = {25, 50, 75, 100, 150, 200, 300, 400};
    static constexpr double kMinZoom = 25.0;
    static constexpr double kMaxZoom = 400.0;
    static constexpr int kDeskSize = 8000; // design units (800 mm)

    // The zoom in effect (percent) for the zoom mode and the window size.
    double GetZoomPercent() const override;
    double GetZoom() const { return m_dZoom; }
    int GetZoomMode() const { return m_nZoomMode; }
    // Scroll sizes for the zoom; with centre the point (null: the origin) goes to the middle.
    void UpdateScrollSizes(int centre, const DPoint* point);
    // 1 when the zoom changed, 0 at the limit (with the message).
    int ZoomIn(const DPoint* point);
    int ZoomOut(const DPoint* point);
    void SetZoomPreset(UINT command);
    void ZoomToFit();
    // Commands of the main frame handled by the view: answers whether id was one of them.
    bool OnCommand(UINT id);
    // Enabled state (and check mark) of a view command; false for ids the view does not know.
    bool UpdateCommand(UINT id, bool* enabled, bool* checked) const;
    // The same in the class library's form: TRUE when the view handles (or rules) the command.
    BOOL OnCmdMsg(UINT id) { return OnCommand(id) ? TRUE : FALSE; }
    BOOL OnUpdateCmdUI(CCmdUI* ui) const;
    // Ends a line, figure or polygon creation in progress: the select tool becomes active.
    void EndCreation();

    // The zoom for a mode (0 fixed, 1 fit width, 2 fit height, 3 fit the whole): the client size
    // less the scroll bars (at least 16 pixels each), clamped to [25, 400].
    static double ComputeZoom(int mode, double fixedZoom, int clientWidth, int clientHeight,
                              int scrollBarWidth, int scrollBarHeight, int dpiX, int dpiY,
                              double labelWidth, double labelHeight);
    // The first step above / the last step below the value; the value itself at the ends.
    static double NextZoomStep(double current);
    static double PreviousZoomStep(double current);
    // The desk in pixels at the zoom.
    static QSize ComputeScrollTotal(double zoom, int dpiX, int dpiY);
    // Scroll position that puts the design point in the middle of the client area.
    static QPoint ComputeScrollCentre(double zoom, int dpiX, int dpiY, const DPoint& point,
                                      const QSize& client);
    // Viewport extent of the screen mapping for a zoom.
    static SIZE ComputeViewportExtent(double zoom, int dpiX, int dpiY);
    // Grid step in design units for a pitch, the skip switch and the device pixels per unit.
    static int ComputeGridStep(int pitch, int skip, double pixelsPerUnit);

    // Scroll position in pixels (the desk's top-left corner is at -position in the viewport).
    QPoint GetScrollPosition() const;
    QSize GetScrollTotal() const { return m_scrollTotal; }

    // ---- Settings -----------------------------------------------------------------------------
    void LoadSettings();
    void LoadDeskColour(int front);

    // ---- Display state --------------------------------------------------------------------------
    int IsSheetMode() const { return m_bSheetMode; }
    void SetSheetMode(int on) { m_bSheetMode = on; }
    int IsFrontSide() const { return m_bFront; }
    void SetFrontSide(int front);
    void SetCurrentPage(CTxPage* page) { m_pCurrentPage = page; }
    int GetCurrentLabel() const { return m_nCurrentLabel; }
    void SetCurrentLabel(int label) { m_nCurrentLabel = label; }
    int GetPreviousLabel() const { return m_nPreviousLabel; }
    // Quick repaint: the next paint only redraws the frames of the old and the new current label.
    void RequestQuickRepaint(int previousLabel);
    int IsQuickRepaint() const { return m_bQuickRepaint; }
    // Reads and clears the quick-repaint switch (the sheet drawing does).
    int TakeQuickRepaint();
    int IsPartsLayerShown() const { return m_bPartsLayer; }
    int IsBackgroundLayerShown() const { return m_bBackgroundLayer; }
    int IsFramesLayerShown() const { return m_bFramesLayer; }
    void SetLayers(int parts, int background, int frames);
    int GetFrameLineStyle() const { return m_nFrameLine; }
    void SetFrameLineStyle(int style) { m_nFrameLine = style; }
    int GetPrintAuxLines() const { return m_bPrintAuxLines; }
    void SetPrintAuxLines(int on) { m_bPrintAuxLines = on; }
    int GetBleed() const { return m_bBleed; }
    void SetBleed(int on) { m_bBleed = on; }
    int GetCopies() const { return m_nCopies; }
    int GetCopiesLeft() const { return m_nCopiesLeft; }
    void SetCopies(int copies, int left);
    int GetShapeHandleSwitch() const { return m_bShapeHandles; }
    int GetPaperCheck() const { return m_bPaperCheck; }
    COLORREF GetDeskColour() const { return m_crDesk; }
    int GetGridUse() const { return m_bGridUse; }
    int GetGridFront() const { return m_bGridFront; }
    int GetGridPitch() const { return m_nGridPitch; }
    int GetGridType() const { return m_nGridType; }
    int GetGridSkip() const { return m_bGridSkip; }
    int GetUndoDepth() const { return m_nUndoDepth; }
    CDoubleList& GetHorzGuides() { return m_HorzGuides; }
    CDoubleList& GetVertGuides() { return m_VertGuides; }
    // The edit site through which parts and the sheet drawing call back.
    CTxEditSite* GetCanvasSite() const;
    CViewCanvasSite* GetViewSite() const { return m_pSite.get(); }
    CCanvasToolManager* GetToolManager() const { return m_pTools.get(); }

    // ---- Editing state read by the canvas site and the tools -------------------------------
    int GetGuideUse() const { return m_bGuideUse; }
    void SetGuideUse(int on) { m_bGuideUse = on; }
    int GetGridFit() const { return m_bGridFit; }
    void SetGrid(int use, int fit, int pitch)
    {
        m_bGridUse = use;
        m_bGridFit = fit;
        m_nGridPitch = pitch;
    }
    void SetUndoDepth(int depth) { m_nUndoDepth = depth; }
    int GetContinueParts() const { return m_bContinueParts; }
    int GetClickMode() const { return m_nClickMode; }
    void SetClickMode(int mode) { m_nClickMode = mode; }
    void ClearClickMode() { m_nClickMode = 0; }
    int GetPointEdit() const { return m_bPointEdit; }
    void SetPointEdit(int on) { m_bPointEdit = on; }
    // Whether the view holds the mouse capture (a drag is under way).
    bool IsCapturing() const { return m_pCaptureBefore != nullptr; }
    // Writes the guide lines to the settings.
    void SaveGuides();
    // A mouse move at the last pointer position with the keys held now, while the left button is
    // down (autoscroll ticks, Shift and Ctrl during a drag).
    void PostDragMouseMove();
    // Lines scrolled per wheel notch.
    static int GetWheelScrollLines();
    // Status-bar texts of pane 2 (the frame shows them through ViewTextChanged).
    void ShowPositionText(const QPoint& device, int show);
    void ShowSizeText(double width, double height);
    const QString& GetViewText() const { return m_viewText; }
    // The design point of a client pixel.
    DPoint ClientToDesign(const QPoint& client);
    // Copies (or moves) the source page's design onto the target page after asking; answers the
    // first answer that was not Yes, else IDYES.
    int ConfirmLabelCopy(CTxPage* target, CTxPage* source, int copy);
    // The label a sheet-mode drag would drop on (-1: none).
    int GetDropLabel() const { return m_nDropLabel; }
    // Undo and redo of the current page (the edit commands).
    void OnEditUndo();
    void OnEditRedo();

    // ---- Selection, arrangement, grid and property commands (CQuorvi3ViewArrange.cpp) -------
    // The arrangement part of OnCommand / UpdateCommand: false for ids it does not handle.
    bool OnArrangeCommand(UINT id);
    bool UpdateArrangeCommand(UINT id, bool* enabled, bool* checked) const;
    // Sheet mode or no page: 0. n >= 0: more than n parts selected; n < 0: exactly one.
    int HasSelection(int n) const;
    int IsAllSelected() const;
    int IsAnySelectedLocked() const;
    int CanRotateSelection() const;
    void SetModified();
    void SelectAll();
    void SelectNone();
    void BringToFront();
    void SendToBack();
    void BringForward();
    void SendBackward();
    void FlipSelection(int horizontal);
    void RotateSelection90(double degrees);
    void ResetRotation();
    void CenterSelection(int horizontal);
    void SpaceSelection(int horizontal);
    // Opens the alignment dialog; on OK the next click aligns (click mode 3 point, 4 part).
    void AlignPosition(int block);
    // Aligning the selection to a clicked point or to a clicked selected part; AlignToPart
    // answers 0 when no selected part lies under the point (the click mode stays).
    void AlignToPoint(double x, double y);
    int AlignToPart(double x, double y);
    void SetAlignChoices(int horizontal, int vertical)
    {
        m_nHorzAlign = horizontal;
        m_nVertAlign = vertical;
    }
    int GetHorzAlign() const { return m_nHorzAlign; }
    int GetVertAlign() const { return m_nVertAlign; }
    void LockSelection(int lock);
    void GroupSelection();
    void Ungroup();
    void RestoreAspectRatio();
    void AddGuides();
    void ClearGuides();
    void ToggleGuideSnap();
    void ToggleGrid();
    void ToggleGridSnap();
    void GridSettings();
    // Properties of the one selected part (a position dialog chosen by its class).
    void OnProperties();
    void ShowProperties(CTxParts* part);
    // Moves a part so that its (turned) box's top-left lies at the typed millimetres from the
    // current label's top-left; box: the box to use, null for the part's own.
    void ApplyPositionText(CTxParts* part, const QString& xText, const QString& yText,
                           const DRect* box);
    // The box of the part's points turned by its angle about their centre (line, Bezier,
    // polygon and OLE parts: the plain box when plainForFreeShapes is set).
    static DRect TurnedBox(CTxParts* part, int plainForFreeShapes);
    // The position dialog of a group: the page filled by ShowProperties, the group's box.
    void ShowGroupPositionDialog(CTxParts* group, CPositionPage* page, const DRect& box);
    // The context menu's items: (command, text) pairs, 0 for a separator.
    std::vector<std::pair<UINT, QString>> ContextMenuItems() const;
    // The context menu with its items enabled by the frame's rules (the view's without a frame).
    QMenu* CreateContextMenu(QWidget* parent);
    // Shows the context menu (tests replace the runner).
    static void SetContextMenuRunner(std::function<void(QMenu&, const QPoint&)> runner);
    // Runs a modal dialog of the view (tests replace the runner).
    static void SetDialogRunner(std::function<int(QDialog&)> runner);
    static int RunDialog(QDialog& dialog);

    // ---- Modes, layers, guides and the thumbnail (CQuorvi3ViewModes.cpp) -------------------
    // Label mode and sheet mode (nothing on a paper of one label).
    void ToggleSheetMode();
    // Front and back: the page at the same index on the other side becomes current.
    void ToggleSide();
    // The front is shown (a new or opened card, a new paper): the document edits its front
    // pages, the desk takes the front's colour and the side button follows. The current page is
    // the caller's to choose.
    void ShowFrontSide();
    // Layer 0 parts, 1 backgrounds, 2 decorative-frame pictures.
    void ToggleLayer(int layer);
    // Appends the guides stored in the settings (the lists are emptied first).
    void LoadGuides();
    // The side panel and point editing follow the selection. Every change of the selection that
    // the select tool does not announce ends here (directly or through update hint 3), so that no
    // panel goes on editing a part that is no longer selected.
    void RefreshSelection();
    // Shows the side panel of the selected part's kind and hands it the part (nothing in sheet
    // mode).
    void SyncSidePanel();
    // The side panel of a new or opened document: the photo panel for a photo card, else the
    // design panel.
    void ShowStartPanel();
    // Thumbnail size (without the 4-pixel border) of a sheet of W x H design units.
    static QSize ComputeThumbnailSize(int W, int H);
    // The commands of this group: whether id is one, and its state.
    bool OnModeCommand(UINT id);
    bool UpdateModeCommand(UINT id, bool* enabled, bool* checked) const;

    // ---- Clipboard (CQuorvi3ViewClipboard.cpp) -------------------------------------------------
    // The clipboard type of copied parts: the parts' stored records.
    static const char* const kPartsMimeType;
    void CopyParts();
    void CutParts();
    // Pastes copied parts; answers the number of parts pasted.
    int PasteParts();
    // Pastes what another program copied (see InsertPastedPicture), as the program's copy of
    // the clipboard offers it, reading it now: a message says why nothing was pasted (it did
    // not arrive, it is no picture of a kind the program reads, or it is larger than the
    // program takes), none when the user cancelled the reading. Answers the number of parts
    // pasted.
    int PasteForeignData(const CClipboardCopy& copy);
    void DeleteSelection();
    // The copied form of parts (their count and stored records) and its reading back; reading
    // answers the parts for the page (not yet listed there) or raises the archive's error.
    static QByteArray StoreParts(const std::vector<CTxParts*>& parts, CQuorvi3Doc* doc);
    static std::vector<CTxParts*> LoadParts(const QByteArray& data, CQuorvi3Doc* doc,
                                            CTxPage* page);
    bool OnClipboardCommand(UINT id);
    bool UpdateClipboardCommand(UINT id, bool* enabled) const;
    int IsPasteAtPoint() const { return m_bPasteAtPoint; }
    const DPoint& GetPastePoint() const { return m_pastePoint; }

    // ---- Pagination and drawing counters ----------------------------------------------------
    CDrawCounters& GetDrawCounters(int printing) { return printing ? m_print : m_screen; }
    // Pages of the job: at least 1, doubled when both sides are printed.
    int GetPageCount();
    // The page counter of the DC's kind, halved when printing both sides.
    int GetSheetNumber(int printing);
    // Card record shown by a label on a sheet; -1 for label -1 or a label not chosen.
    int GetRecordIndexForLabel(int sheet, int label);
    // Advances the counters of the DC's kind after a label.
    void CountLabel(CDC* dc, int chosen);
    // What the sheet renderer needs of the view's state for drawing on dc: side, mode, current
    // label, layers, print switches, the edit site, and this view's pagination and counters.
    CSheetRenderOptions GetSheetRenderOptions(CDC* dc);
    // Labels per sheet that carry a numbering part.
    int GetNumberingLabelCount();
    // 1 when the page holds a numbering part.
    static int HasNumberingPart(CTxPage* page);

    // Whether printed page d shows the front: sides 0 front, 1 back, 2 both (alternating, or all
    // fronts first with frontsThenBacks); backFirst swaps the answer when both are printed.
    static bool IsFrontPage(int d, int sides, int frontsThenBacks, int backFirst, int pages,
                            int copies, int copiesLeft);
    // The pagination over explicit inputs. The page count is at most INT_MAX - 1 (a larger
    // job is refused before it starts, see CountPages and kMaxJobPages).
    static int ComputePageCount(const CPaginationInput& in);
    static int ComputeRecordIndex(const CPaginationInput& in, int sheet, int label);
    // The same in steps: the lists counted once, then the pages in 64 bits (at least 1, doubled
    // for both sides) and the record of a label from the input's settings and the lists.
    static CPaginationLists CountPaginationLists(const CPaginationInput& in);
    static std::int64_t CountPages(const CPaginationInput& in, const CPaginationLists& lists);
    static int RecordIndex(const CPaginationInput& in, const CPaginationLists& lists, int sheet,
                           int label);
    CPaginationInput GetPaginationInput();
    // Its settings alone (no record flags, no label flags).
    CPaginationInput GetPaginationSettings() const;
    // The pages of the job in 64 bits: the set of sheets (GetPageCount) times the copies.
    std::int64_t GetJobPageCount(int copies);
    // Most pages a print job may have, its copies together: far beyond any real job, and few
    // enough for the job's plan and for the page numbers of a set (which end at 0xFFFF).
    static constexpr std::int64_t kMaxJobPages = 50000;
    // What a refused job is told: its pages and the limit.
    static QString TooManyPagesText(std::int64_t pages);
    // 1 when the job is within kMaxJobPages; else 0, after the message (a box unless printing
    // from the command line; info's error text either way).
    int CheckJobSize(CPrintInfo& info);
    // The card-record store (the application's unless one was set; may be null).
    CPersonDataList* GetRecordStore() const;
    // The persons printed pages show: while a job prints, its own copy of the store's records,
    // print marks and order as they were when it began; else the store.
    const CPersonDataList* GetPrintedRecords() const;
    void SetRecordStore(CPersonDataList* store) { m_pRecordStore = store; }

    // ---- Parts of the painting ----------------------------------------------------------------
    void DrawPaper(CDC* dc, int fill);
    void DrawMargins(CDC* dc);
    void DrawGrid(CDC* dc);
    void DrawGuides(CDC* dc);
    void DrawLabelBackground(CDC* dc);
    // Status-bar pattern text; the main frame shows it.
    void UpdatePatternStatus() override;

    // ---- Back buffer ----------------------------------------------------------------------------
    CScreenBuffer& GetBackBuffer() { return m_buffer; }
    // Repaints the invalid part of the back buffer now (the paint event does it otherwise).
    void RenderBackBuffer();

    // ---- Pictures and designs from files (CQuorvi3ViewInsert.cpp) --------------------------
    // A relative picture path is taken below the image folder (Inport/DefaultImageFolder, else
    // ILLUST) of the program folder; other paths stay as they are.
    static QString ResolveInsertPath(const QString& path);
    // Inserts a picture file (a metafile as a metafile part) centred on the label at its natural
    // size; a file that does not load is reported. 1 when a part went in.
    int InsertPictureFile(const QString& path);
    // The image part shows the picture of another file, fitted into its old box on the same
    // centre and at the same angle, as one undo step. 0 (nothing changed) when the file does not
    // load (reported, as the picture command reports it), the part is locked or not on the
    // current page.
    int ReplaceImage(CTxParts* image, const QString& path);
    // A file dropped on the window: a picture is inserted, a design file loaded into the label
    // (neither in sheet mode: 0); -1 for other files (documents, which the application opens).
    int OpenDroppedFile(const QString& path);
    // Whether the path names a picture file the program reads (by its extension).
    static bool IsPictureFile(const QString& path);
    // What other programs put on the clipboard: a picture (a packed DIB, taken over) becomes an
    // image part, plain text a text frame, each centred on the current label (in sheet mode the
    // one chosen there) and selected. 1 when a part went in.
    // fileBytes: the PNG or JPEG file the picture came as, kept with the part as a picture
    // file's bytes are (empty: none).
    int InsertPastedPicture(CGlobalMem& dib, const QByteArray& fileBytes = QByteArray());
    int InsertPastedText(const QString& text);
    // The scanner: fills a packed DIB the caller owns; 0 when nothing was scanned. Until one is
    // set the scan command is off and InsertScannedImage answers 0.
    using ScanAcquirer = std::function<int(QWidget* parent, CGlobalMem& dib)>;
    static void SetScanAcquirer(ScanAcquirer acquirer);
    bool OnInsertCommand(UINT id);
    bool UpdateInsertCommand(UINT id, bool* enabled) const;

    // ---- ICanvasView ----------------------------------------------------------------------------
    // Inserting takes an undo snapshot, puts the part centred on the origin at the front of the
    // current page (selected, unless it is a frame, stamp or art text) and announces the
    // selection with hint 3.
    int InsertFrameParts(CTxParts* frame) override;
    int SetBackGround(CTxParts* background) override;
    int InsertParts(CTxParts* part) override;
    int InsertImageParts(CTxParts* image) override;
    int InsertStampParts(CTxParts* stamp) override;
    int InsertArtTextParts(CTxParts* artText) override;
    int InsertScannedImage() override;
    int InsertFrameImage(CTxParts* image) override;
    int DeleteParts(CTxParts* part) override;
    int SetFrameImageColor(CTxParts* image, COLORREF color) override;
    void SaveUndo() override;
    int UpdateParts(CTxParts* part, int mode) override;
    CTxParts* GetSelectedParts() override;
    CTxParts* GetFrameImageParts() override;
    CTxParts* GetBackGround() override;
    int BeginDrawFigure(int kind) override;
    int CopyDesignToLabels(const std::vector<int>& marks) override;
    int CopyDesignToAllLabels() override;
    int CopyDesignToRow() override;
    int CopyDesignToColumn() override;
    int DeleteCurrentCard() override;
    int DeleteCards(const std::vector<int>* marks) override;
    void InvalidateMergeFrames() override;
    void InvalidateCanvas(bool erase = true) override;
    void OnDocumentUpdate(int hint, CTxParts* part) override;
    void SendPrintCommand() override;
    int GetCurrentLabelIndex() override { return m_nCurrentLabel; }
    int GetCurrentSide() override { return m_bFront; }
    COLORREF GetDeskColor() override { return m_crDesk; }
    CTxPage* GetCurrentPage() override { return m_pCurrentPage; }
    int IsLayerShown(CTxParts* part) override;
    std::unique_ptr<CDIB> CreateThumbnail() override;
    void GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed) override;
    void SetPrintFrameOptions(int frameKind, int guideLines, int bleed) override;
    void SetPrintCopies(int copiesLeft, int totalCopies) override;
    void SetPaperCheck(int check) override { m_bPaperCheck = check; }
    void ClearUndo() override;
    void DropCurrentPage() override;
    void PostChoosePersons() override;

    // ---- CCanvasWindow --------------------------------------------------------------------------
    void LPtoDP(POINT* pts, int count) override;
    void DPtoLP(POINT* pts, int count) override;
    std::unique_ptr<CDC> GetClientDC(bool prepared) override;
    void InvalidateRect(const RECT* rect, bool erase) override;
    void InvalidateRegion(const QRegion& region, bool erase) override;
    CCanvasWindow* SetCapture() override;
    void ReleaseCapture() override;

signals:
    // The zoom or the mode changed (the frame refreshes its check marks and status texts).
    void ViewStateChanged();
    // The text of status pane 2 changed.
    void ViewTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The pagination lists of the job being printed, when they hold; else null.
    const CPaginationLists* JobLists() const;
    // The pages of a set of sheets in 64 bits (the job's lists while it runs).
    std::int64_t CountJobPages();
    // The number counter at the start of a printed set of sheets.
    void StartPrintedSet(const CPrintInfo& info);
    // One page of the print loop, info.m_nCurPage being its number: the copy turned at the end
    // of a set, the page's mapping, and its sheet drawn between StartPage and EndPage.
    enum class PageResult { kPrinted, kEnded, kFailed };
    PageResult PrintPage(CDC* dc, CPrintInfo& info);
    // Draws the page between StartPage and EndPage; false when it failed (why, when given,
    // takes a reason the user is to be told).
    bool DrawPrintedPage(CDC* dc, QString* why = nullptr);
    // The side the current printed page shows.
    bool IsPrintedPageFront();
    // Whether the job goes to print workers: a PDF file on the job's own printer context and
    // more than one page and core.
    bool UsesPrintWorkers(const CPrintInfo& info) const;
    // The job printed by workers into PDF files of their own, joined into the job's file.
    int PrintWithWorkers(CPrintInfo& info, const QString& name);
    // Mouse and key flags of an event in the system's form (MK_SHIFT, MK_CONTROL).
    static UINT KeyFlags(Qt::KeyboardModifiers modifiers);
    // The active tool drops its drag (its part may be going) and the view repaints.
    void AbandonToolDrag();
    // Guards a tool event: a drag whose part left the page is dropped first.
    CTxPage* PageForTools();
    void SelectLabel(int label);
    // Sheet mode: whether a press on the label starts a label drag (layout of free labels, or
    // fixed blocks without a page per block).
    bool LabelsCanBeDragged() const;
    // The hatch of a sheet-mode drop target (XOR: drawn again it goes).
    void DrawDropTarget(int label);
    // Ends a label drag without dropping (its hatch erased).
    void EndLabelDrag();
    int ScreenDpiX() const;
    int ScreenDpiY() const;
    void SetZoomFixed(double zoom, const DPoint* centre);
    void RepaintAll();
    // Inserting: the size limit of natural sizes (the label), the undo snapshot and deselection
    // before, and adding, selecting, repainting and announcing after.
    DPoint GetInsertLimit() const;
    void BeginInsert();
    void EndInsert(CTxParts* part, int select, int announce);
    // Update hint 3 (the selection changed) to the document's views.
    void AnnounceSelection(CTxParts* part);
    int InsertCentred(CTxParts* part);
    // A new image part of the packed bitmap (taken over), at its natural size, centred and
    // selected; 0 when the bitmap cannot be used (one larger than the program takes is refused
    // with its message).
    int InsertDib(CGlobalMem& dib, const QByteArray& fileBytes = QByteArray());
    // Loads the image part's file (a metafile into a new metafile part) and inserts what loaded;
    // null when nothing did (a file that could not be read is said).
    CTxParts* LoadAndInsertImage(CTxImageParts* image);
    // A decorative frame picture turned to the label's orientation and sized to the label.
    void TurnFrameImage(CTxImageParts* image);
    void FitFrameImage(CTxImageParts* image);
    void ApplyScrollBars();
    DPoint GetShownSize() const;

    CQuorvi3Doc* m_pDoc = nullptr;
    std::unique_ptr<CViewCanvasSite> m_pSite;
    std::unique_ptr<CCanvasToolManager> m_pTools;
    QRegion m_feedbackClip; // while set, client contexts draw only inside it
    bool m_bFeedbackClip = false;
    QPoint m_lastMouse;
    bool m_bLeftDown = false;
    QString m_viewText;
    bool m_bLabelDrag = false;
    CTxPage* m_pDropPage = nullptr;
    int m_nDropLabel = -1;
    CScreenBuffer m_buffer;
    QRegion m_dirty; // area of the back buffer still to render
    CPersonDataList* m_pRecordStore = nullptr;
    // The pagination lists of the job being printed, counted when it begins (its card records
    // and label selection stay as they are while it runs); shared with the print workers' views.
    // Null outside a job. They hold while the label selection is on or off as it was then.
    std::shared_ptr<const CPaginationLists> m_pJobLists;
    int m_nJobSelectionActive = 0;
    // The persons of the job being printed, copied from the store when it begins and shared with
    // the print workers' views (whose store it is); null outside a job.
    std::shared_ptr<CPersonDataList> m_pJobRecords;
    // The wait dialog of the print loop while it runs under it; whether the user is being asked
    // to stop it, and whether the window closes once it has ended.
    CWaitDialog* m_pPrintWait = nullptr;
    bool m_bAskingToStopPrint = false;
    bool m_bCloseAfterPrint = false;
    CCanvasWindow* m_pCaptureBefore = nullptr;

    COLORREF m_crDesk = RGB(224, 255, 255);
    int m_bShapeHandles = 1;
    int m_bContinueParts = 0;
    int m_bSheetMode = 0;
    int m_bFront = 1;
    CTxPage* m_pCurrentPage = nullptr;
    int m_nCurrentLabel = 0;
    CDoubleList m_HorzGuides;
    CDoubleList m_VertGuides;
    int m_bGuideUse = 0;
    COLORREF m_crGuide = 33280;
    int m_nGuideType = 0;
    int m_bGridUse = 0;
    int m_bGridFit = 0;
    int m_nGridPitch = 100;
    int m_nGridType = 0;
    COLORREF m_crGrid = 12632256;
    int m_bGridSkip = 0;
    int m_bGridFront = 1;
    CDrawCounters m_screen;
    CDrawCounters m_print;
    int m_nCopiesLeft = 1;
    int m_nCopies = 1;
    int m_nFrameLine = 0;
    int m_bPrintAuxLines = 0;
    int m_bBleed = 0;
    int m_nClickMode = 0;
    int m_nUndoDepth = 4;
    COLORREF m_crMargin = 255;
    int m_bQuickRepaint = 0;
    int m_nPreviousLabel = 0;
    int m_bPointEdit = 0;
    int m_bPaperCheck = 1;
    int m_bPartsLayer = 1;
    int m_bBackgroundLayer = 1;
    int m_bFramesLayer = 1;
    double m_dZoom = 100.0;
    int m_nZoomMode = 3;
    int m_nHorzAlign = 3;
    int m_nVertAlign = 3;
    int m_bPasteAtPoint = 1;
    DPoint m_pastePoint;
    int m_bQuickPending = 0;
    int m_bActivated = 0;
    QSize m_scrollTotal;
};
