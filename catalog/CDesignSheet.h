// The sheet of the design panel: the design page (ready-made and registered designs, copied
// into the current label) and the frame page (a decorative frame over the label, with its
// colour). The face keeps at most one decorative frame: a chosen frame replaces it.
#pragma once

#include "PhotoTarget.h"

#include <QTabWidget>

class CDesignSelectDialog;
class CPhotoFramePage;
class CTxImageParts;
class CTxParts;

class CDesignSheet : public QTabWidget {
    Q_OBJECT
public:
    enum ApplyCode { kFrameChanged = 1, kColorChanged = 3 };

    explicit CDesignSheet(const PhotoTarget& target, QWidget* parent = nullptr);
    ~CDesignSheet() override;

    // Sets the frame folders and reads the face's frame colour (once the panel is placed).
    void OnInitDialog();
    // A decorative frame selected on the card brings the frame page forward; the frame page
    // shows the face's frame colour again.
    void OnSelectionChanged(CTxParts* part);
    // Code 3 recolours the face's frame when no frame is chosen; otherwise the chosen frame
    // replaces the face's frame, or "枠なし" removes it.
    void ApplyToSelection(int code);
    // The design page lists its folder again and applies its selection again.
    void Refresh();

    CDesignSelectDialog* DesignPage() const { return m_pDesignPage; }
    CPhotoFramePage* FramePage() const { return m_pFramePage; }
    // The face's decorative frame, or null.
    CTxImageParts* FramePart() const;

private:
    PhotoTarget m_target;
    CDesignSelectDialog* m_pDesignPage;
    CPhotoFramePage* m_pFramePage;
};
