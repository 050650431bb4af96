/*
 * Turns the value changes of a spin box into signed steps for a handler; SetRangeAndPos mutes
 * them, raises a high end below the low one, and re-reads the clamped value as the next step's
 * base.
 */
#include "CSpinArrows.h"

#include <QSignalBlocker>

CSpinArrows::CSpinArrows(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, 0);
    setFixedWidth(sizeHint().height());
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        const int delta = v - m_last;
        m_last = v;
        if (!m_quiet && delta != 0 && m_onStep)
            m_onStep(delta);
    });
}

void CSpinArrows::SetRangeAndPos(int low, int high, int pos)
{
    m_quiet = true;
    setRange(low, high < low ? low : high);
    setValue(pos);
    m_last = value();
    m_quiet = false;
}

void CSpinArrows::SetPos(int pos)
{
    SetRangeAndPos(minimum(), maximum(), pos);
}
