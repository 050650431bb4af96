// Up and down arrows beside a number field, as the dialogs of the paper definitions use them:
// the field shows the number, the arrows only report steps. The range and the position are
// kept (position = the field's number in the arrows' unit) so that a step stops at the ends.
#pragma once

#include <QSpinBox>
#include <functional>

class CSpinArrows : public QSpinBox {
public:
    explicit CSpinArrows(QWidget* parent = nullptr);

    // Called with the signed number of notches of each step the user makes.
    void SetStepHandler(std::function<void(int)> handler) { m_onStep = std::move(handler); }
    // Range and position, without reporting a step.
    void SetRangeAndPos(int low, int high, int pos);
    void SetPos(int pos);

protected:
    QString textFromValue(int) const override { return {}; }

private:
    std::function<void(int)> m_onStep;
    int m_last = 0;
    bool m_quiet = false;
};
