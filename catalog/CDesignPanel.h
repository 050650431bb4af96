// The design side panel of ordinary cards: hosts the design sheet (ready-made and registered
// designs, and the decorative frame over the label).
#pragma once

#include "CDesignSheet.h"

#include "sheets/CViewDesign.h"

class CDesignPanel : public CViewDesign {
    Q_OBJECT
public:
    explicit CDesignPanel(const PhotoTarget& target, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    int OnSelectionChanged(CTxParts* part) override;
    CDesignSheet* DesignSheet() const { return m_pSheet; }

private:
    CDesignPanel(CDesignSheet* sheet, QWidget* parent);

    CDesignSheet* m_pSheet;
};
