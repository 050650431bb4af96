// The 型抜き page of the image sheet: a grid of the 55 die-cut choices (none and the 54
// shapes), the shape's size and offset as percentages of the picture, and a preview showing
// the cut picture. The shape icons are drawn at run time from the shapes' own outlines.
#pragma once

#include "CTxPropertyPage.h"

#include "platform/WinTypes.h"

#include <QImage>

class CDibPreview;
class QPushButton;
class QSpinBox;
class QWidget;

class CDibFrame : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 494; // dialog id (its help page)
    static constexpr int kShapes = 55;
    static constexpr int kColumns = 8;
    static constexpr int kPitch = 35;
    static constexpr int kIcon = 32;

    explicit CDibFrame(QWidget* parent = nullptr);
    int IsEditFocused() const override;

    // The 32 x 32 icon of a die-cut choice (0: none).
    static QImage ShapeIcon(int id);
    // The name of a die-cut choice.
    static QString ShapeName(int id);
    // The cell of a point of the shape grid (grid coordinates), -1 when none.
    static int CellAt(const QPoint& pt);

    int ChosenShape() const { return m_shape; }
    // A click on a cell: the shape becomes the chosen one and is applied.
    void ChooseShape(int id);
    // "標準に戻す": sizes 75 with a shape (100 without), offsets 0.
    void ResetSize();

    QWidget* Grid() const { return m_grid; }
    QSpinBox* SizeX() const { return m_size[0]; }
    QSpinBox* SizeY() const { return m_size[1]; }
    QSpinBox* OffsetX() const { return m_offset[0]; }
    QSpinBox* OffsetY() const { return m_offset[1]; }
    bool SizeControlsShown() const { return !m_sizeBox->isHidden(); }
    CDibPreview* Preview() const { return m_preview; }

    // The die-cut frame over the picture in the preview (preview coordinates): the picture
    // rectangle shrunk to the size percents and moved by the offset percents.
    RECT ShapeFrame() const;
    bool Dragging() const { return m_drag != kNoDrag; }
    // A drag of the frame (preview coordinates): a press on a handle resizes it, inside it
    // moves it; each step writes the size and offset boxes; the release applies once; a
    // cancel puts the frame and the values back.
    bool BeginFrameDrag(const QPoint& pt);
    void DragFrameTo(const QPoint& pt);
    void EndFrameDrag();
    void CancelFrameDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_grid;
    QWidget* m_sizeBox;
    QSpinBox* m_size[2];
    QSpinBox* m_offset[2];
    QPushButton* m_reset;
    CDibPreview* m_preview;
    int m_shape = 0;

    static constexpr int kNoDrag = -2, kMoveDrag = -1;
    void FrameToValues(const RECT& frame);
    bool AcceptedAxis(int lo, int hi, int pLo, int pHi, bool resize) const;
    int m_drag = kNoDrag;
    RECT m_frameRect{};
    RECT m_dragStart{};
    QPoint m_press;
    int m_startValues[4] = {};
};
