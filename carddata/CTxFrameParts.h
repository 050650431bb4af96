// Flow-in frames: the part on a card face that shows one field of the card record of the label
// being drawn, or a text of its own, a picture, a barcode, a postal customer barcode or a
// phone-book QR code. It carries a text style, a picture cache, one embedded barcode part and one
// embedded customer-barcode part whose settings it keeps, and the data of a phone-book QR code.
//
// The text of a frame is split into lines, fitted to the frame by one of three size modes and
// laid out into one cell per character (a layout cache for the screen and one for the printer);
// the drawing takes the cells from the cache.
#pragma once

#include "CTxBarcodeParts.h"
#include "CTxCustomerBarParts.h"
#include "CardPictureLoader.h"
#include "FrameTextStyle.h"

#include "graphics/PaintStyle.h"
#include "model/CTxRectParts.h"
#include "platform/WinGdi.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDC;
class CDIB;
struct NameAlignEntry;
class CFont;
class CWMF;

// Data of a phone-book QR code of an unbound frame.
struct QrPhoneBookData {
    int head = 0;            // kept for the QR panel
    std::string strings[10]; // name, reading, tel 1, tel 2, mail 1, mail 2, memo, three spare
    friend bool operator==(const QrPhoneBookData&, const QrPhoneBookData&) = default;
};

class CTxFrameParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxFrameParts)

public:
    enum Kind {
        kText = 0,
        kImage = 1,
        kBarcodeFirst = 2,
        kBarcodeLast = 9,
        kCustomerBar = 10,
        kImageWithoutPicture = 11, // stored files only
        kQr = 12,
    };
    static constexpr int kPhoneBookField = 15;

    // Layout state: working values of the text layout, not stored.
    struct LayoutState {
        double lineSpacing = 0;  // percent
        double charSpacing = 0;  // percent
        double charHeight = 0;   // design units
        double widthPercent = 0; // percent
        double crossOffset = 0;  // offset of the block of lines across the lines
        double alongX = 0, alongY = 0;
        double names[3] = {};
    };
    // One laid-out character: its cell in design units relative to the frame's first point,
    // the frame unturned.
    using LayoutCache = std::vector<DRect>;

    CTxFrameParts();
    explicit CTxFrameParts(const DRect& box);
    CTxFrameParts(const CTxFrameParts& other);
    ~CTxFrameParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Offset(double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void SetAngle(double degrees) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    int CanFlip() override;
    int CanRestoreAspectRatio() override;
    void Invalidate(CTxEditSite* site, int erase) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetOutlineBounds(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // ---- Object --------------------------------------------------------------------------------
    void ResetTextStyle(const DRect& box);
    // Prepares the frame for a kind and a text (see the source for when it acts).
    void SetContent(int kind, const std::string& text, int force, int printing);
    // Loads the picture of an image frame: 1 loaded, 0 failed (no picture left).
    int LoadImageFile(const std::string& path, cardpicture::PhotoCdOptions options, int printing);
    int IsPhoneBookQr() const { return m_nField == kPhoneBookField; }
    // The QR text of phone-book strings (name, reading, two telephones, two e-mails, memo) in
    // the form of settings: MEMORY or MECARD; empty without a telephone number.
    static std::string PhoneBookText(const std::string* strings, const QrSettings& settings);
    int IsImageKind() const { return m_nKind == kImage; }
    int IsBound() const { return m_nGroup != 0; }

    // ---- Layout and fitting ------------------------------------------------------------------
    // Makes a font of the record (face name, weight and italic filled) at character height h,
    // width percent w, text angle a; upright keeps vertical characters unturned.
    BOOL CreateTextFont(CDC* dc, CFont& font, const LOGFONT& record, double h, double w, double a,
                        int upright);
    BOOL CreateFaceFont(CDC* dc, CFont& font, const char* face, int styleBits, double h, double w,
                        double a, int upright);
    // The font record of a face (the installed font list's entry, or one made from the name).
    static LOGFONT FaceRecord(const char* face, int styleBits);
    static int IsSingleByteChar(const std::string& ch);
    double MeasureRun(CDC* dc, const std::string& text, CFont* first, CFont* second, double spacing,
                      const std::vector<double>* list);
    double MeasureText(CDC* dc, const std::string& text, const LOGFONT& first,
                       const LOGFONT& second, double h, double w, double spacing,
                       const std::vector<double>* list);
    double MeasureLongestLine(CDC* dc, const std::vector<std::string>& lines, const LOGFONT& first,
                              const LOGFONT& second, double h, double w, double spacing,
                              const std::vector<double>* list);
    static int SplitTextLines(const std::string& text, std::vector<std::string>& lines,
                              int halfToFull, int kanji, const LOGFONT* first);
    static std::string ToKanjiDigits(const std::string& text);
    static int CountLineChars(const std::vector<std::string>& lines);
    // Splits and fits ordinary text, writing font size, width scale and perhaps spacing.
    void FitPlainText(CDC* dc, const std::string& text, std::vector<std::string>& lines);
    // The fit of n lines whose longest one measures longest(height, width percent, spacing).
    void FitMeasured(int n, const std::function<double(double, double, double)>& longest);
    int LayoutPlainText(CDC* dc, const std::string& text);
    LayoutCache& GetLayoutCache(CDC* dc);
    void FreeLayoutCache(CDC* dc);
    std::vector<DPoint> DetachRotation(double* angle);
    void AttachRotation(const std::vector<DPoint>& saved, const double* angle);
    DPoint GetContentSize(CDC* dc);
    DPoint MeasureContent(CDC* dc, const std::string& text);
    DPoint GetQrContentSize(CDC* dc);
    void LayoutText(CDC* dc, CTxEditSite* site);
    void LayoutBoundText(CDC* dc, CTxEditSite* site, const std::string& text);
    void FitTextOnly(CDC* dc, const std::string& text);
    void DrawPlaceholder(CDC* dc, const std::string& word);
    // The outline drawn around a bound frame on the screen (never printed).
    void DrawOutline(CDC* dc, CTxEditSite* site);
    void SetQrDataText(const std::string& text) { m_barcode.m_strData = text; }

    // ---- Text placement and drawing ----------------------------------------------------------
    int PrepareLines(CDC* dc, const std::string& text, std::vector<std::string>& lines);
    int SplitLines(const std::string& text, std::vector<std::string>& lines);
    void ApplyEvenSpacing(CDC* dc, const std::string& line, CFont* first, CFont* second);
    // The start of line i along the line and across, in the unturned frame.
    DRect GetLineOrigin(CDC* dc, const std::string& line, int index, CFont* first, CFont* second);
    DRect NextCharacterCell(const DRect& origin, double& running, int charIndex, double cx);
    void SetTextBoxes();
    void UpdateRotatedTextBox();
    void DrawPlainText(CDC* dc, const std::string& text);
    void DrawTextPass(CDC* dc, const std::string& text, int shadow);
    // The outline of one character of the selected font at a cell's reference point, mirrored
    // about centre as the frame is: filled with the brush, or added to the open path.
    void DrawGlyphOutline(CDC* dc, const std::string& ch, POINT at, DPoint centre, int openPath);
    static int GetHatchStyle(int hatch);
    PaintStyle BuildPaintStyle(CDC* dc, const FrameTextPaint& paint) const;
    // The text this frame shows without merging: its own text, or the merged value.
    const std::string& ShownText() const { return IsBound() ? m_strMerged : m_strOwnText; }

    // ---- Field merge ---------------------------------------------------------------------------
    // The merged drawing of every frame but an unbound text frame: takes the field of the card
    // record of the label being drawn through the site, refreshes the picture or code it shows
    // and draws it. Without a site only the outline is drawn and nothing is changed.
    void DrawFrame(CDC* dc, CTxEditSite* site);
    void DrawImageFrame(CDC* dc, CTxEditSite* site, double angle);
    // Draws the text passes directly, or through the block-effect rendering when the frame has
    // a transparency or a blur.
    void DrawTextWithEffect(CDC* dc, const std::function<void(CDC&)>& draw);
    void DrawCodeFrame(CDC* dc, CTxEditSite* site);
    // The frame's QR code as a print that cannot make it names it to the user (UTF-8).
    std::string CodeName() const;
    void DrawCustomerBarFrame(CDC* dc, CTxEditSite* site);

    // ---- Name alignment ------------------------------------------------------------------------
    // Fills the name-alignment table from NAMEALIGN.DAT when it is empty; silent on failure.
    static void LoadNameAlignTable();
    // Family name before the first full-width space, given name after it (the whole name when
    // there is none); 1 when the name is not empty.
    static int SplitName(const std::string& name, std::string& family, std::string& given,
                         std::string& extra);
    // Half-width katakana (with their voicing marks) made full-width; other characters kept.
    static std::string KanaToFullWidth(const std::string& text);
    static int CountSjisChars(const std::string& text);
    // The table entry for the two parts of a name (loading the table when empty), or null.
    static const NameAlignEntry* FindNameAlignEntry(const std::string& family,
                                                    const std::string& given);
    void LayoutName(CDC* dc, const std::string& family, const std::string& given,
                    const NameAlignEntry* entry);
    double FitName(CDC* dc, const std::string& family, const std::string& given,
                   const NameAlignEntry* entry);
    double MeasureName(CDC* dc, const std::string& family, const std::string& given,
                       const NameAlignEntry* entry);
    // One box per character plus one, from (0, 0) along the line.
    void PlaceNameChars(CDC* dc, std::vector<DRect>& boxes, const std::string& family,
                        const std::string& given);
    DRect GetCharRect(const std::vector<DRect>& boxes, int index) const;
    void DrawName(CDC* dc, const std::string& text);
    void DrawNamePass(CDC* dc, const std::string& text, int shadow);
    void DrawNameChars(CDC* dc, const std::string& text, const FrameTextFill& fill, DPoint origin,
                       int underline);
    void DrawNameCharsFilled(CDC* dc, const std::string& text, const FrameTextPaint& paint,
                             DPoint origin);
    void DrawUnderline(CDC* dc, const DRect& first, const DRect& last, double base);
    void DrawThickLine(CDC* dc, DPoint a, DPoint b, double base);

    // ---- Field texts and addresses -------------------------------------------------------------
    // A bound text frame of the Japanese field groups: names, addresses and other fields.
    void DrawFieldText(CDC* dc, CTxEditSite* site);
    void DrawAddress(CDC* dc, int line, const std::string& text);
    void DrawAddressPass(CDC* dc, int line, const std::string& text, int shadow);
    void DrawAddressTokens(CDC* dc, int line, const std::string& text, const FrameTextFill& fill,
                           DPoint origin, int underline);
    void DrawAddressTokensFilled(CDC* dc, int line, const std::string& text,
                                 const FrameTextPaint& paint, DPoint origin);
    int LayoutAddress(CDC* dc, int line, const std::string& text);
    void PrepareAddressLayout(CDC* dc, int line, const std::string& text,
                              std::vector<std::string>& lines);
    void FitAddress(CDC* dc, int line, const std::string& text, std::vector<std::string>& lines);
    // The address rearranged into its lines with the block number rewritten (line 0 address 1,
    // 1 address 2).
    void ProcessAddressText(const std::string& text, std::vector<std::string>& lines,
                            int line) const;
    // A two-byte character, or the run of single-byte characters up to the next two-byte one;
    // answers the position after it, null at the end.
    static const char* TakeToken(const char* pos, std::string& token, int* run);
    static int CountTokens(const std::string& text);
    static int CountListTokens(const std::vector<std::string>& lines);
    double MeasureTokens(CDC* dc, const std::string& text, const LOGFONT* first,
                         const LOGFONT* second, double h, double w, double spacing);
    DRect PlaceToken(double& pen, double cx, double cy, double previousCx, double previousCy,
                     int line, int run) const;

    // ---- Fields --------------------------------------------------------------------------------
    int m_nGroup = 0;
    int m_nKind = kText;
    int m_nReserved = -1;
    int m_nField = -1;
    std::string m_strOwnText;
    std::string m_strMerged;
    WORD m_wSavedFlags = 0;
    double m_dSavedAngle = 0.0;
    FrameTextStyle m_style;
    std::string m_strSeparator;
    std::vector<int> m_reservedList;
    double m_dUnitsPerInch = 254.0;
    double m_dReserved1 = 100.0;
    double m_dTextSize = 140.0;
    double m_dReserved2 = 10.0;
    LayoutState m_layout;
    int m_nFormatKind = 0;
    struct PostalBoxes {
        std::int32_t width13 = 60, pitch13 = 70, gap = 15, width47 = 60, pitch47 = 68, height = 85;
        COLORREF color = 0x2040F0;
    } m_postalBoxes;
    std::unique_ptr<CDIB> m_pScreenDib;
    int m_bPictureFile = 0;
    std::unique_ptr<CWMF> m_pWmf;
    std::unique_ptr<CDIB> m_pPrintDib;
    int m_bDieCut = 0;
    CTxBarcodeParts m_barcode;
    CTxCustomerBarParts m_customerBar;
    QrPhoneBookData m_phoneBook;
    DRect m_textBox;
    double m_rotatedBox[4] = {};
    int m_bPrintInvert = 0;
    LayoutCache m_screenCache;
    LayoutCache m_printCache;
    double m_dAlignOffset = 0.0;
    // Not stored: the angle of the text while laying out (90 more in vertical writing) and the
    // even pitch of a spread line.
    double m_dTextAngle = 0.0;
    double m_dEvenPitch = 0.0;
    // Set when a print drawing replaced the picture: the next screen drawing loads it again.
    int m_bScreenPictureStale = 0;

private:
    void Construct();
    void ResetQrSettings();
    double TextHeightUnits() const { return m_style.fontSize * m_dUnitsPerInch / 720.0; }
    bool Horizontal() const { return m_style.horizontal != 0; }
};

static_assert(sizeof(CTxFrameParts::PostalBoxes) == 28);

// 1 when the part is a flow-in frame that shows the phone-book QR item; 0 for every other part.
int IsPhoneBookQrFrame(CTxParts* part);
