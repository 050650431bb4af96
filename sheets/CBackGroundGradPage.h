// The グラデーション page of the background sheet: the grid of gradient styles, the colour
// samples in the current style, a button that mirrors the stops and the detail dialog. Every
// choice makes the background a gradient fill.
#pragma once

#include "CTxPropertyPage.h"

#include "graphics/PaintStyle.h"

class CColorSampleStrip;
class CGradientStyleGrid;
class QPushButton;

class CBackGroundGradPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 532; // dialog id (its help page)
    explicit CBackGroundGradPage(QWidget* parent = nullptr);

    // The page's gradient (the gradient part of a PaintStyle; fill fields unused).
    const PaintStyle& Gradient() const { return m_g; }
    CGradientStyleGrid* StyleGrid() const { return m_grid; }
    CColorSampleStrip* Samples() const { return m_samples; }
    // "色を反転する": stop i takes position 100 - old position (n - 1 - i) and its colour.
    void MirrorStops();
    static void MirrorStops(PaintStyle& g);
    // Copies the gradient part (kind to the end) from one paint style into another.
    static void CopyGradient(const PaintStyle& from, PaintStyle& to);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Changed();
    void OpenDetail();

    PaintStyle m_g;
    CGradientStyleGrid* m_grid;
    CColorSampleStrip* m_samples;
    QPushButton* m_mirror;
    QPushButton* m_detail;
};
