// Side panel of design selection: the ready-made designs and the user's own, by category and
// orientation. The frame posts the fill message (0x403) after showing the panel; the panel then
// lists the designs and applies the selected one again.
#pragma once

#include "CDesignSelectDialog.h"
#include "CSidePanelView.h"

class CViewDesign : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewDesign(QWidget* parent = nullptr);

    // The handler every design panel uses to apply a design (installed by the application).
    static void SetApplyHandler(CDesignSelectDialog::ApplyHandler handler);

    CDesignSelectDialog* Page() const { return m_page; }
    // The sheet that holds the design page (the page itself when the panel has no other).
    QWidget* Body() const { return m_body; }
    void OnPanelMessage(UINT message) override;
    // Rebuilds the list and applies the selection again.
    void Refresh(int code = 0);

protected:
    // A panel whose body is a sheet holding page among other pages.
    CViewDesign(CDesignSelectDialog* page, QWidget* body, QWidget* parent);

private:
    CDesignSelectDialog* m_page = nullptr;
    QWidget* m_body = nullptr;
};
