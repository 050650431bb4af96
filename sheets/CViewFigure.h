// Side panel of lines and figures: the six drawing tools (line, rectangle, ellipse, fan, regular
// polygon, polyline) above the figure sheet. A tool button hands its number to the handler the
// frame gives (the document's BeginDrawFigure).
#pragma once

#include "CSidePanelView.h"

#include <functional>

class CFigureSheet;
class QToolButton;

class CViewFigure : public CSidePanelView {
    Q_OBJECT
public:
    static constexpr int kToolCount = 6;

    explicit CViewFigure(QWidget* parent = nullptr);

    void SetToolHandler(std::function<void(int)> handler) { m_onTool = std::move(handler); }
    QToolButton* ToolButton(int tool) const { return m_buttons[tool]; }
    CFigureSheet* FigureSheet() const { return m_sheet; }

private:
    std::function<void(int)> m_onTool;
    QToolButton* m_buttons[kToolCount] = {};
    CFigureSheet* m_sheet = nullptr;
};
