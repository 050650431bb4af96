// The sheet of the photo panel: the photo page (a photo from the user's folders becomes the
// face's background), the frame page (a decorative frame over the whole label, with its
// colour) and the style page (edge blur, fit, trimming, rotation and fading of the photo). The
// sheet keeps a working background that the pages edit and turns every choice into the face's
// background or decorative-frame picture.
#pragma once

#include "PhotoTarget.h"

#include <QTabWidget>
#include <memory>

class CPhotoFilePage;
class CPhotoFramePage;
class CPhotoStylePage;
class CTxBackGround;
class CTxImageParts;
struct PictureStyle;

class CPhotoSheet : public QTabWidget {
    Q_OBJECT
public:
    enum ApplyCode { kPhotoChanged = 0, kFrameChanged = 1, kStyleChanged = 2, kColorChanged = 3 };

    explicit CPhotoSheet(const PhotoTarget& target, QWidget* parent = nullptr);
    ~CPhotoSheet() override;

    // Makes the working background from the face's, sets the frame folders and reads the frame
    // part (once the panel is placed).
    void OnInitDialog();
    // A decorative frame selected on the card becomes the frame part and brings the frame page
    // forward; anything else clears the frame part.
    void OnSelectionChanged(CTxParts* part);
    void ApplyToSelection(int code);
    // Fills target with the working background's paint, placement, fit and effects; with
    // keepKind the working background's paint kind stays as it is.
    void FillBackGround(CTxBackGround& target, bool keepKind);

    CPhotoFilePage* FilePage() const { return m_pFilePage; }
    CPhotoFramePage* FramePage() const { return m_pFramePage; }
    CPhotoStylePage* StylePage() const { return m_pStylePage; }
    // 1 when the style page is the current page and its rotation box has the focus.
    int IsEditFocused() const;
    CTxBackGround* WorkingBackGround() const { return m_pWorking.get(); }
    CTxImageParts* FramePart() const { return m_pFramePart; }

    // The picture style of decorative frames: near-white (254, 254, 254) see-through.
    static PictureStyle FramePictureStyle();
    // The frame page's folders: the program's frame folder and the one on the catalogue disc
    // (the profile's image root, else the first CD-ROM drive).
    static void SetFrameFolders(CPhotoFramePage& page);
    // The frame chosen on page placed over the label in place of present; with no frame
    // chosen, present recoloured (kColorChanged) or removed. Answers the face's frame part
    // afterwards (null: none).
    static CTxImageParts* ApplyChosenFrame(const PhotoTarget& target, const CPhotoFramePage& page,
                                           CTxImageParts* present, int code);

private:
    void ApplyBackGround(int code);
    void ApplyFrame(int code);
    void OnPageShown(int index);

    PhotoTarget m_target;
    CPhotoFilePage* m_pFilePage;
    CPhotoFramePage* m_pFramePage;
    CPhotoStylePage* m_pStylePage;
    std::unique_ptr<CTxBackGround> m_pWorking;
    CTxImageParts* m_pFramePart = nullptr;
};
