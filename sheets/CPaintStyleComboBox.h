// Drop-down list of fill kinds and hatch patterns. Item data = fill kind x 65536 + hatch index
// (fill kind 0 none, 1 solid, 2 hatch, 3 gradient; hatch 0 horizontal, 1 vertical, 2 rising,
// 3 falling, 4 cross, 5 diagonal cross). An index of -1 shows "no value".
#pragma once

#include <QComboBox>

class QPainter;

class CPaintStyleComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 16;

    explicit CPaintStyleComboBox(QWidget* parent = nullptr);

    void AddItem(int value) { addItem(QString(), value); }
    static void DrawItem(QPainter& p, const QRect& r, int value, bool selected,
                         const QPalette& pal);

protected:
    void paintEvent(QPaintEvent*) override;
};
