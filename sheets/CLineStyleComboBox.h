// Drop-down list of the six line kinds (0 none, 1 solid, 2 dotted, 3 dashed, 4 dash-dot,
// 5 dash-dot-dot), each item drawn as a sample line; the item data is the line kind. An index
// of -1 shows "no value".
#pragma once

#include <QComboBox>

class QPainter;

class CLineStyleComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 16;

    explicit CLineStyleComboBox(QWidget* parent = nullptr);

    // Adds an item whose meaning is value.
    void AddItem(int value) { addItem(QString(), value); }
    // Draws the item of value in r.
    static void DrawItem(QPainter& p, const QRect& r, int value, bool selected,
                         const QPalette& pal);

protected:
    void paintEvent(QPaintEvent*) override;
};
