// The 3D page of the art-text sheet ("３Ｄ描画"): extrusion on or off, the colour of the sides,
// the turn about the X and Y axes (-70..70 degrees) and the depth (10..200 mm), each set by a
// slider or typed, and a preview of "ABC" drawn by the extrusion engine with the art text's
// fill and outline colour. Dragging in the preview turns the text; the art text follows once
// when the button is released.
#pragma once

#include "CTxPropertyPage.h"

#include "text/ArtTextSettings.h"

#include <QImage>
#include <QPoint>

#include <cstddef>

class CArtSheet;
class CColorButton;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSlider;

class CArt3DPage : public CTxPropertyPage {
    Q_OBJECT
public:
    static constexpr int IDD = 535; // dialog id (its help page)
    // The sample text's size in 1/10 point, and the share of the depth the preview shows.
    static constexpr int kPreviewSize10pt = 260;
    static constexpr double kPreviewDepthShare = 0.2;

    explicit CArt3DPage(CArtSheet* sheet);
    void LoadValues();
    // リセット: no turn, 50 mm; the side colour and the switch stay.
    void OnReset();
    int IsEditFocused() const override;
    // Leaving the page with 3D on: the depth, then X, then Y must be readable and in range;
    // the first that is not gets the focus and the page stays (false).
    bool CanLeave();

    // The preview of a record's 3D values, fill and outline colour on a white picture of the
    // given size: "ABC" in the default face at 26 pt without outline width, a fifth of the depth,
    // as a wire frame while dragging. White only with 3D off. ok (when given) is false when the
    // engine could not draw.
    static QImage RenderPreview(const ArtTextSettings& record, const QSize& size, bool dragging,
                                bool* ok = nullptr);

    // The preview's mouse, in preview coordinates.
    void PreviewPress(const QPoint& pt);
    void PreviewMove(const QPoint& pt);
    void PreviewRelease();
    bool IsDragging() const { return m_dragging; }

    QRadioButton* OnRadio() const { return m_on; }
    QRadioButton* OffRadio() const { return m_off; }
    CColorButton* SideColorButton() const { return m_color; }
    QDoubleSpinBox* RotateXBox() const { return m_x; }
    QDoubleSpinBox* RotateYBox() const { return m_y; }
    QDoubleSpinBox* DepthBox() const { return m_depth; }
    QSlider* RotateXSlider() const { return m_xSlider; }
    QSlider* RotateYSlider() const { return m_ySlider; }
    QSlider* DepthSlider() const { return m_depthSlider; }
    QPushButton* ResetButton() const { return m_reset; }
    QWidget* Preview() const { return m_preview; }

private:
    void Enable();
    // A value typed or turned: stored when it differs, the slider follows, repaint and apply.
    void OnValue(std::size_t field, QSlider* slider, double value);
    // A slider moved: the value becomes its position, the box follows, repaint and apply.
    void OnSlider(std::size_t field, QDoubleSpinBox* box, int position);
    // A double of the settings record at a byte offset.
    double Field(std::size_t offset) const;
    void SetField(std::size_t offset, double value);
    void RepaintAndApply();
    void Turn(const QPoint& pt);

    CArtSheet* m_sheet;
    QRadioButton* m_on = nullptr;
    QRadioButton* m_off = nullptr;
    CColorButton* m_color = nullptr;
    QDoubleSpinBox* m_x = nullptr;
    QDoubleSpinBox* m_y = nullptr;
    QDoubleSpinBox* m_depth = nullptr;
    QSlider* m_xSlider = nullptr;
    QSlider* m_ySlider = nullptr;
    QSlider* m_depthSlider = nullptr;
    QPushButton* m_reset = nullptr;
    QWidget* m_preview = nullptr;
    QPoint m_last;
    bool m_dragging = false;
    bool m_suspended = false;
    bool m_loading = false;
};
