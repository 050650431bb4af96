// The gradient controls of a colour page: the style grid, the colour samples, the detail and
// reset buttons and a preview, over the page's gradient being edited. The page loads the
// gradient, runs Init when it is first shown, and is told after every choice which parts of the
// gradient the user set (it then stores and applies them).
#pragma once

#include "graphics/PaintStyle.h"

#include <QWidget>

class CColorSampleStrip;
class CGradientStyleGrid;
class QLabel;
class QPushButton;

class CGradientPicker : public QWidget {
    Q_OBJECT
public:
    // Parts of the gradient a choice sets.
    enum Part {
        kKind = 1,
        kRotation = 2,
        kShiftX = 4,
        kShiftY = 8,
        kParameters = 16, // the five parameter words
        kStops = 32,      // count, positions and colours
        kStyle = kKind | kRotation | kShiftX | kShiftY | kParameters,
        kAll = kStyle | kStops
    };

    explicit CGradientPicker(QWidget* parent = nullptr);

    // The gradient being edited; after changing it from outside, call Redraw.
    PaintStyle& Gradient() { return m_g; }
    const PaintStyle& Gradient() const { return m_g; }
    // The two colours "リセット" gives (white to orange unless told otherwise).
    void SetResetColors(COLORREF first, COLORREF last);
    // The grid's cells by the text colour page's rule.
    void UseTextLayout();

    // First showing: samples built, current sample and cell searched, grid laid out.
    void Init();
    // A gradient loaded: the cell and the sample of its style and stops marked (none for a
    // part that is not known).
    void Reload(bool styleKnown, bool stopsKnown);
    // Grid and preview repainted, samples rebuilt from the gradient.
    void Redraw();
    // The grid's scroll bar for the selected row.
    void SetupScroll();

    // "詳細設定": the detail dialog on the gradient; true when it ended with OK.
    bool OpenDetail();
    // "リセット": style 0, two stops from the reset colours.
    void Reset();

    // The parts of two gradients that differ.
    static int Differences(const PaintStyle& a, const PaintStyle& b);

    CGradientStyleGrid* Grid() const { return m_grid; }
    CColorSampleStrip* Samples() const { return m_samples; }
    QWidget* Preview() const { return m_preview; }
    QPushButton* DetailButton() const { return m_detail; }
    QPushButton* ResetButton() const { return m_reset; }

    QSize sizeHint() const override;

signals:
    // The user set parts (a Part mask) of the gradient.
    void changed(int parts);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void LayoutChildren();

    PaintStyle m_g;
    COLORREF m_reset0 = 0xFFFFFF;
    COLORREF m_reset1 = 0x0080FF;
    QLabel* m_styleLabel = nullptr;
    QLabel* m_sampleLabel = nullptr;
    CGradientStyleGrid* m_grid = nullptr;
    CColorSampleStrip* m_samples = nullptr;
    QWidget* m_preview = nullptr;
    QPushButton* m_detail = nullptr;
    QPushButton* m_reset = nullptr;
};
