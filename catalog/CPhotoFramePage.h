// The page 飾り枠 of the photo panel: the decorative frames of the frame catalogue (index
// FRAME.idx, packages FRMVIEW.MV1) as thumbnails, 枠なし, and the frame colour.
#pragma once

#include "CAlbumInfo.h"
#include "CAlbumObj.h"

#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CAlbumButtonGrid;
class CTxParts;
class CColorButton;
class QComboBox;
class QPushButton;
class QRadioButton;

class CPhotoFramePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 654; // dialog id (its help page)
    explicit CPhotoFramePage(QWidget* parent = nullptr);
    ~CPhotoFramePage() override;

    // The sheet's apply operation (code 1: frame chosen or removed, 3: colour changed) and its
    // frame part query (null: none).
    void SetSheet(std::function<void(int)> apply, std::function<CTxParts*()> framePart);
    // Frame folders: the program's frame folder and the disc's (may be empty).
    void SetFolders(const QString& program, const QString& disc);

    // Page activation: reads the index the first time it is found.
    void Activate();
    bool IsShown() const { return m_bShown; }
    bool IndexLoaded() const { return m_bIndexLoaded; }
    // Chosen frame path and colour; false before the page has been shown.
    bool GetChosenFrame(QString& path, COLORREF& color) const;
    void SetFrameColor(COLORREF color);
    COLORREF FrameColor() const { return m_color; }
    // After a selection change on the card: no choice, the frame part's colour.
    void Refresh();

    // The user's actions.
    void Choose(int index);
    void RemoveFrame();
    // A colour chosen in 色指定.
    void ColorChosen(COLORREF color);
    void ShowGroup(int group);
    void ShowSubgroup(int subgroup);
    void SetThumbSize(int size);

    const std::vector<std::unique_ptr<CAlbumObj>>& Frames() const { return m_frames; }
    const CAlbumList& Groups() const { return m_groups; }
    CAlbumButtonGrid* Grid() const { return m_pGrid; }
    QPushButton* NoFrameButton() const { return m_pNoFrame; }
    QComboBox* SubgroupCombo() const { return m_pSubgroups; }

    // Reads the frames of a package folder (metafiles left out).
    static void ReadFrames(const QString& folder, std::vector<std::unique_ptr<CAlbumObj>>& frames);

private:
    bool FindIndex();
    bool ReadIndexIn(const QString& folder);
    void ShowFolder(const QString& folder);
    void UpdateNoFrame();
    COLORREF FramePartColor() const;

    QPushButton* m_pNoFrame;
    QComboBox* m_pGroups;
    QComboBox* m_pSubgroups;
    QRadioButton* m_pSizes[3];
    CAlbumButtonGrid* m_pGrid;
    CColorButton* m_pColor;
    CAlbumList m_groups;
    std::vector<std::unique_ptr<CAlbumObj>> m_frames;
    QString m_strProgramFolder, m_strDiscFolder;
    QString m_strChosen;
    COLORREF m_color = 0;
    bool m_bIndexLoaded = false;
    bool m_bShown = false;
    std::function<void(int)> m_apply;
    std::function<CTxParts*()> m_framePart;
};
