// The photo side panel of photo cards: hosts the photo sheet (photos from the user's folders
// and the decorative frames, the placement and effects of the photo).
#pragma once

#include "CPhotoSheet.h"

#include "sheets/CViewPhoto.h"

class CPhotoPanel : public CViewPhoto {
    Q_OBJECT
public:
    explicit CPhotoPanel(const PhotoTarget& target, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    int OnSelectionChanged(CTxParts* part) override;
    int IsEditFocused() const override;
    CPhotoSheet* PhotoSheet() const { return m_pSheet; }

private:
    CPhotoSheet* m_pSheet;
};
