// The picture on a card face: a rotatable, mirrorable rectangle part that shows an image item
// with the settings of a PictureStyle (transparent colours, die-cut shape, tone, colourise and a
// frame line).
//
// The part keeps display copies of its picture: a reduced copy (at most 256 x 256 pixels, when
// the setting "UseSmallImage" is on) and an adjusted copy with the tone and colourise effects
// applied (or the recoloured one-bit decorative frame). The item and both copies are shared with
// undo copies of the part and counted; the last holder deletes them. The display style is the
// picture style the adjusted copy was made with.
//
// Stored form after the rectangle record: the picture style (112 bytes; the older forms of 56,
// 80 and 88 bytes for schemas 0 to 3), the item, the path (schema 3 on), the flags (WORD, schema
// 4 on) and the frame colour (int32, schema 5 on).
#pragma once

#include "CTxRectParts.h"

#include "graphics/PictureStyle.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

class CDIB;
class CGlobalMem;
class CTxImageItem;

class CTxImageParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxImageParts)

public:
    static constexpr WORD kDecorativeFrame = 1;
    // Longest side of the reduced copy.
    static constexpr int kReducedSide = 256;

    CTxImageParts();
    // Rectangle data, both styles, flags and frame colour; no item, no copies, empty path.
    CTxImageParts(const CTxImageParts& other);
    ~CTxImageParts() override;

    // ---- Own operations ---------------------------------------------------------------------
    // Lets go of both copies and the item; empties the path.
    void Release();
    // A new item loaded from the file; 1 on success (display copies rebuilt), else 0 (the empty
    // item stays).
    int LoadFile(const QString& path, int (*photoCDOptions)(int*, int*) = nullptr);
    // A new item taking the packed DIB; 0 for an empty block or when it is refused.
    int AttachDIB(CGlobalMem& block, const QByteArray& fileBytes = QByteArray());
    CDIB* GetDIB() const;
    CTxImageItem* GetItem() const { return m_pItem; }

    void SetDecorativeFrame(int on);
    int IsDecorativeFrame() const { return (m_wImageFlags & kDecorativeFrame) ? 1 : 0; }
    // A decorative frame whose picture has one bit per pixel.
    int IsMonochromeFrame() const;
    // Only for a monochrome frame: the colour that replaces black; rebuilds the display copies.
    void SetFrameColor(COLORREF color);
    COLORREF GetFrameColor() const { return m_frameColor; }

    // Rebuilds the reduced and the adjusted copy after a change of picture, style or frame
    // colour.
    void RebuildDisplay();
    void BuildReducedCopy();
    // The effect copy of a picture: a byte copy with the style's tone and colourise effects; the
    // style's transparent colours (when switched on) are passed through the same effects so that
    // they still match the pixels. Share count 1; null when the copy cannot be made. Backgrounds
    // draw their effects through the same routine.
    static CDIB* BuildAdjustedCopy(const CDIB& picture, PictureStyle& style);
    // The style's transparent colours (when switched on) passed through its tone and colourise
    // effects on picture, as the adjusted copy's pixels are.
    static void AdjustTransparentColours(const CDIB& picture, PictureStyle& style);
    // Whether a style asks for an effect copy at all.
    static bool HasEffects(const PictureStyle& style);
    // The bitmap to draw and its style: on a screen (or without a reduced copy) the adjusted
    // copy with the display style; on a printer with a reduced copy in use, the full-resolution
    // picture (a new copy made here goes into temp and is deleted by the caller). Null when
    // there is no adjusted copy.
    CDIB* GetDrawSource(CDC* dc, PictureStyle& style, std::unique_ptr<CDIB>& temp);

    // The file to load for a stored path whose picture is not in the document: the catalogue
    // folders (ILLUST\<category>, bkg) of the program folder or of an optical disc, else the
    // placeholder picture. Asks and informs through message boxes.
    static QString ResolveImagePath(const std::string& storedPath);
    // The root of the first optical disc; 0 when there is none.
    static int FindCdromDrive(QString& root);

    // The "UseSmallImage" setting (read from the profile on first use; the main window sets it).
    static int GetUseSmallImage();
    static void SetUseSmallImage(int on);

    PictureStyle& GetPictureStyle() { return m_style; }
    const PictureStyle& GetDisplayStyle() const { return m_displayStyle; }
    CDIB* GetAdjustedCopy() const { return m_pAdjusted; }
    CDIB* GetReducedCopy() const { return m_pReduced; }
    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path)
    {
        m_path = path;
        m_strSourceFile.clear();
    }
    // The file the user chose, to be loaded on insertion: read by this name, whatever characters
    // it holds, while the stored path keeps what CP932 can hold of it (a reference only: the
    // picture itself is stored in the card).
    void SetSourceFile(const QString& path);
    // The chosen file, else the stored path.
    QString GetSourceFile() const;
    WORD GetImageFlags() const { return m_wImageFlags; }

    // Reads one of the older stored forms of the picture style (schema 0: 56 bytes, 1: 80, 2 and
    // 3: 88, 4 and above: the current 112 bytes).
    static void ReadPictureStyle(CArchive& ar, UINT schema, PictureStyle& style);
    // The drawing angle: 360 minus the angle when exactly one mirror flag is set, truncated and
    // taken modulo 360.
    int GetDrawingAngle() const;

    // ---- The part interface ------------------------------------------------------------------
    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    int IsEmpty() override;
    void Invalidate(CTxEditSite* site, int erase) override;
    // The outline of the turn Rotate would make (the other way round when mirrored once).
    void DrawRotateFeedback(CTxEditSite* site, double degrees) override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetOutlineBounds(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;
    int GetAttribute(int id, void* out, std::intptr_t extra) override;
    int SetAttribute(int id, const void* in, std::intptr_t extra) override;

    // The handle drag: the moving and fixed corners and factors of the rectangle part; the
    // factors applied are handed back. Answers 0 when nothing changed.
    int ComputeHandleDrag(CTxEditSite* site, int handle, double dx, double dy, double* sx,
                          double* sy);

private:
    void ReleaseCopies();
    // Draws the picture (and the frame line) into dc.
    void DrawImage(CDC& dc, CTxEditSite* site, int printing);

    CTxImageItem* m_pItem = nullptr;
    PictureStyle m_style;
    PictureStyle m_displayStyle;
    CDIB* m_pAdjusted = nullptr;
    CDIB* m_pReduced = nullptr;
    std::string m_path;      // CP932
    QString m_strSourceFile; // the chosen file, not stored
    WORD m_wImageFlags = 0;
    COLORREF m_frameColor = 0;
};
