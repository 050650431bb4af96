// The background of a card face: a rectangle part covering the card area, painted before every
// other part with a solid colour, a gradient or a picture. The page owns it outside its part
// list and draws it through DrawBackground.
//
// Stored form after the rectangle record, by document version: the paint style (128-byte raw
// block above 0x400, the older 120-byte block up to 0x400), the picture item when the fill kind
// is 4, the picture path (0x1000 on), the picture style and the fit mode (0x2000 on).
#pragma once

#include "CTxRectParts.h"

#include "graphics/PaintStyle.h"
#include "graphics/PictureStyle.h"

#include <QString>
#include <string>

class CDIB;
class CTxImageItem;

class CTxBackGround : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxBackGround)

public:
    enum FitMode : int {
        kFitHeight = 0,
        kFitWidth = 1,
        kCover = 2, // also every value not listed
        kStretch = 3,
        kCustom = 4,
    };

    // Placement of a picture of w x h in an area: the rectangle (doubles) and the rotation in
    // whole degrees (custom placement only).
    struct Placement {
        double left = 0, top = 0, right = 0, bottom = 0;
        int rotation = 0;
    };

    CTxBackGround();
    // Full copy; with share the copy shares the picture item, else it gets its own duplicate.
    CTxBackGround(const CTxBackGround& other, bool share);
    ~CTxBackGround() override;

    void Serialize(CArchive& ar) override;
    CTxParts* Clone(int share) override;

    // The two points become the corners of the card area.
    void SetArea(const DRect& rect);
    // Replace the picture by a file; 1 on success, 0 on failure (fill kind 0, no picture).
    int SetPhotoFile(const QString& path, int (*photoCDOptions)(int*, int*) = nullptr);
    int SetPictureFile(const QString& path, const int* resolution = nullptr,
                       const int* format = nullptr);
    // The loader result (platform/ImageLoaders.h) of the last of those: why the file was not
    // taken (LOAD_TOOLARGE for a picture larger than the program takes); LOAD_OK after a
    // success and before any.
    int GetLoadResult() const { return m_nLoadResult; }
    void ReleasePicture();
    // Releases the current picture and takes item (one more reference; null: no picture).
    void AdoptPicture(CTxImageItem* item);

    // Draws the background; grow widens the area on every side (logical units).
    void DrawBackground(CDC* dc, CTxEditSite* site, double grow);

    // The file to load for a stored path whose picture is not in the document (the bkg and
    // ILLUST catalogue folders in the program folder or on an optical disc, else the
    // placeholder picture). Asks and informs through message boxes.
    static QString FindMissingPicture(const std::string& storedPath);
    // The root of the first mounted optical disc; false when there is none.
    static bool FindFirstCdRomDrive(QString& root);
    // Roots of every mounted optical disc (tests may set their own list).
    static QStringList CdRomRoots();
    static void SetCdRomRootsForTest(const QStringList* roots);

    static void InitPictureStyle(PictureStyle& style);
    // The placement rule for a picture of width x height in area (left, top, right, bottom).
    static Placement ComputePlacement(int fitMode, double width, double height, double left,
                                      double top, double right, double bottom,
                                      const PictureStyle& style);

    PaintStyle& GetPaintStyle() { return m_paint; }
    PictureStyle& GetPictureStyle() { return m_pictureStyle; }
    CTxImageItem* GetPicture() const { return m_pPicture; }
    const std::string& GetPicturePath() const { return m_path; }
    void SetPicturePath(const std::string& path) { m_path = path; }
    int GetFitMode() const { return m_nFitMode; }
    void SetFitMode(int mode) { m_nFitMode = mode; }

private:
    int SetFileCommon(const QString& path, bool ex, int (*options)(int*, int*),
                      const int* resolution, const int* format);
    void DrawPicture(CDC* dc, const DRect& area, int printInvert);

    PaintStyle m_paint;
    CTxImageItem* m_pPicture = nullptr;
    std::string m_path; // CP932
    PictureStyle m_pictureStyle;
    int m_nFitMode = kCover;
    int m_nLoadResult = 0; // LOAD_OK; not stored, not copied
};
