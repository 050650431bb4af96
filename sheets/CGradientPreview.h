// The gradient preview of a colour page: a framed white box holding the page's gradient, drawn
// through the figure drawing code with the rotation negated (as parts draw it) at raster 42.
#pragma once

#include "graphics/PaintStyle.h"

#include <QWidget>

class CGradientPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRaster = 42;

    explicit CGradientPreview(QWidget* parent = nullptr) : QWidget(parent) { }

    // The gradient shown (not owned; null shows the white box only).
    void SetGradient(const PaintStyle* g)
    {
        m_g = g;
        update();
    }
    const PaintStyle* Gradient() const { return m_g; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const PaintStyle* m_g = nullptr;
};
