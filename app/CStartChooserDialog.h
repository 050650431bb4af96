// The start-up chooser "名刺作成方法選択": one picture with nine hot spots, the six making
// patterns of a new card, opening a file, cancel and help. The mouse highlights the spot under
// it and a click runs it; the arrow keys move the highlight and space or Enter run it; F1 opens
// the help. Opening a file can be switched off (the new command): its spot is then drawn
// inactive and can be neither reached nor run.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QImage>
#include <functional>

class CStartChooserDialog : public QDialog {
    Q_OBJECT

public:
    enum : int { IDD = 525, kSpotCount = 9, kSpotOpen = 6, kSpotCancel = 7, kSpotHelp = 8 };
    // Result modes.
    enum : int { kModeNewCard = 0, kModeNoCardData = 1, kModeOpen = 2, kModePhotoCard = 3 };

    // The hot spots in pixels of the background picture, and their pictures.
    struct Spot {
        RECT rect;
        int picture;
        int highlighted;
    };
    static const Spot kSpots[kSpotCount];

    CStartChooserDialog(int openAllowed, QWidget* parent = nullptr);
    ~CStartChooserDialog() override;

    // The chosen pattern, read by the caller after OK.
    int m_nMode = kModeNewCard;
    int m_bPersonPerLabel = 0;
    int m_bPagePerBlock = 1;
    int m_bNoCardData = 0;

    int CurrentSpot() const { return m_nCurrent; }
    int IsOpenAllowed() const { return m_bOpenAllowed; }
    // The spot under a point of the dialog, or -1; the open spot counts only when allowed.
    int HitTest(const QPoint& pt) const;
    // Runs a spot's action: a pattern or open ends the dialog with OK, cancel with cancel, help
    // opens the help and leaves the dialog open.
    void RunSpot(int spot);
    // Moves the highlight by one spot (-1 back, +1 on), skipping the open spot when it is not
    // allowed; a move outside the spots is ignored.
    void MoveCurrent(int step);
    // Tests: replaces opening the help page.
    void SetHelpHook(std::function<void(UINT)> hook) { m_helpHook = std::move(hook); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetCurrent(int spot);
    QRect SpotRect(int spot) const;
    void OpenHelp();

    QImage m_back;
    QImage m_pictures[kSpotCount][2];
    QImage m_openOff;
    int m_nCurrent = 0;
    int m_bOpenAllowed = 1;
    std::function<void(UINT)> m_helpHook;
};
