// Side panel of lines and figures.
// Until the panel's property pages are built it shows its caption and the six drawing tools
// (line, rectangle, ellipse, fan, regular polygon, polyline); a tool button hands its number to
// the handler the frame gives (the document's BeginDrawFigure).
#pragma once

#include "CSidePanelView.h"

#include <functional>

class QToolButton;

class CViewFigure : public CSidePanelView {
    Q_OBJECT
public:
    static constexpr int kToolCount = 6;

    explicit CViewFigure(QWidget* parent = nullptr);

    void SetToolHandler(std::function<void(int)> handler) { m_onTool = std::move(handler); }
    QToolButton* ToolButton(int tool) const { return m_buttons[tool]; }

private:
    std::function<void(int)> m_onTool;
    QToolButton* m_buttons[kToolCount] = {};
};
