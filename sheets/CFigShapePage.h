// The shape page of the figure sheet: corner ratios of rounded rectangles, polygon or star with
// its corners and star ratio, the fan variant (fan, bow, arc) and whether polylines and curves
// are closed; with previews of the rounded rectangle and of the polygon or star.
#pragma once

#include "CFigureSheet.h"
#include "CTxPropertyPage.h"

#include <QPolygon>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSlider;
class QWidget;

class CFigShapePage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 501; // dialog id (its help page)
    explicit CFigShapePage(CFigureSheet* sheet);

    void Load(const CFigureSheet::Records& rec);
    void Gather(CFigureSheet::Records& rec);
    bool IsInitialised() const { return m_init; }

    // The polygon or star preview's points in the box q: n corners, star with ratio percent.
    static QPolygon StarPoints(const QRect& q, int n, bool star, int ratio);
    // Closing value: 0 open, 1 closed, 2 unchanged.
    int Closing() const { return m_closing; }

    QLineEdit* CornerXEdit() const { return m_cornerX; }
    QLineEdit* CornerYEdit() const { return m_cornerY; }
    QLineEdit* CornersEdit() const { return m_corners; }
    QLineEdit* StarRatioEdit() const { return m_ratio; }
    QRadioButton* PolygonRadio() const { return m_polygon; }
    QRadioButton* StarRadio() const { return m_star; }
    QRadioButton* FanRadio(int i) const { return m_fan[i]; }
    QCheckBox* CloseCheck() const { return m_close; }
    QWidget* StarPreview() const { return m_starPreview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();
    void UpdateEnabling();
    void SlidersFromTexts();
    void ShowClosing();
    void Apply();
    int StarChoice() const; // -1 none, 0 polygon, 1 star

    CFigureSheet* m_sheet;
    QLineEdit* m_cornerX = nullptr;
    QLineEdit* m_cornerY = nullptr;
    QSlider* m_cornerXSlider = nullptr;
    QSlider* m_cornerYSlider = nullptr;
    QRadioButton* m_polygon = nullptr;
    QRadioButton* m_star = nullptr;
    QLineEdit* m_corners = nullptr;
    QSlider* m_cornersSlider = nullptr;
    QLineEdit* m_ratio = nullptr;
    QSlider* m_ratioSlider = nullptr;
    QRadioButton* m_fan[3] = {};
    QCheckBox* m_close = nullptr;
    QWidget* m_roundPreview = nullptr;
    QWidget* m_starPreview = nullptr;
    int m_closing = 2;
    int m_type = 0;
    bool m_init = false;
};
