// The shape page of the art-text sheet ("形状"): 10 curves for text on a curve and 30
// deformation envelopes, each button showing the engine's own drawing of a sample in that shape.
#pragma once

#include "CTxPropertyPage.h"

#include <QImage>

class CArtSheet;
class QAbstractButton;
class QButtonGroup;

class CArtShapePage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 533; // dialog id (its help page)
    static constexpr int kCurves = 10;
    static constexpr int kEnvelopes = 30;
    static constexpr int kButtons = kCurves + kEnvelopes;

    explicit CArtShapePage(CArtSheet* sheet);

    // Index 0..9 curve i, 10..39 envelope index - 10; -1 none.
    int ShapeIndex() const;
    QAbstractButton* Button(int index) const;
    // Selects a button as the user does (applied at once).
    void Choose(int index);
    void LoadValues();

    // The engine's drawing of the sample text in curve type or envelope preset (mode 0 or 1),
    // fitted into w x h pixels on white. Null when the engine drew nothing.
    static QImage RenderPreview(int mode, int shape, int w, int h);

private:
    CArtSheet* m_sheet;
    QButtonGroup* m_group = nullptr;
    bool m_loading = false;
};
