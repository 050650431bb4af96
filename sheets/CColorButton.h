// A push button showing one colour as a swatch; -1 is "none" (no swatch). A button can also
// show "no value" (the selected parts differ), drawn as an empty face with a dash.
// A click opens the colour popup under the button; a colour picked there becomes the button's
// and colorChosen is emitted.
#pragma once

#include "platform/WinTypes.h"

#include <QAbstractButton>

class CColorButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr COLORREF kNone = 0xFFFFFFFF;

    explicit CColorButton(QWidget* parent = nullptr);

    void SetColor(COLORREF color);
    COLORREF Color() const { return m_color; }
    void SetNoValue();
    bool HasValue() const { return m_hasValue; }
    // Whether the face shows a swatch (enabled, a value, not none).
    bool ShowsSwatch() const { return isEnabled() && m_hasValue && m_color != kNone; }
    // Opens the popup (only while the button's window is visible); true when a colour was
    // picked.
    bool ChooseColor();

    QSize sizeHint() const override { return QSize(40, 20); }

signals:
    void colorChosen(COLORREF color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    COLORREF m_color = 0;
    bool m_hasValue = true;
};
