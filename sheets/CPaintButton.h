// A push button showing a gradient sample (the colour-sample buttons of the gradient pages). The
// owning page points it at a gradient (null: white only) and sets the selected mark; clicks are
// the page's.
#pragma once

#include "graphics/PaintStyle.h"

#include <QAbstractButton>

class CPaintButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CPaintButton(QWidget* parent = nullptr);

    void SetGradient(const PaintStyle* g)
    {
        m_gradient = g;
        update();
    }
    const PaintStyle* Gradient() const { return m_gradient; }
    void SetSelected(int selected)
    {
        m_selected = selected;
        update();
    }
    int IsSelected() const { return m_selected; }
    void SetMargin(int margin)
    {
        m_margin = margin;
        update();
    }

    QSize sizeHint() const override { return QSize(48, 24); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const PaintStyle* m_gradient = nullptr;
    int m_selected = 0;
    int m_margin = 4;
};
