/*
 * Lays out a grid of tool buttons above the figure sheet; a click first prepares the sheet for the
 * tool, then calls the handler, if set, with the tool's number.
 */
#include "CViewFigure.h"

#include "CFigureSheet.h"

#include <QGridLayout>
#include <QToolButton>

CViewFigure::CViewFigure(QWidget* parent) : CSidePanelView(QStringLiteral("図形"), parent)
{
    static const char* const kNames[kToolCount] = {"直線", "四角形", "楕円",
                                                   "扇形", "多角形", "折れ線"};
    m_sheet = new CFigureSheet;
    SetSheet(m_sheet);
    auto* tools = new QWidget(Form());
    tools->setObjectName(QStringLiteral("figureTools"));
    auto* grid = new QGridLayout(tools);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kToolCount; ++i) {
        auto* button = new QToolButton(tools);
        button->setText(QString::fromUtf8(kNames[i]));
        button->setObjectName(QStringLiteral("figureTool%1").arg(i));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(64);
        connect(button, &QToolButton::clicked, this, [this, i] {
            m_sheet->PrepareTool(i);
            if (m_onTool)
                m_onTool(i);
        });
        // Three buttons to a row: tool 4 goes to row 1, column 1.
        grid->addWidget(button, i / 3, i % 3);
        m_buttons[i] = button;
    }
    // The height of the grid must be settled here, as it decides where the sheet below starts.
    tools->adjustSize();
    tools->move(kLeft, kTop);
    SetSheetTop(kTop + tools->height() + kGap);
    LayoutForm();
}
