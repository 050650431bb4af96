// Side panel of sheet mode: the card copy and delete buttons (CSheetCopyPanel) in place of a
// property sheet.
#pragma once

#include "CSidePanelView.h"

class CSheetCopyPanel;

class CViewSheet : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewSheet(QWidget* parent = nullptr);

    CSheetCopyPanel* CopyPanel() const { return m_panel; }
    void OnInitialUpdate() override;

private:
    CSheetCopyPanel* m_panel = nullptr;
};
