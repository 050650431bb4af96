// Side panel of seal stamps: 挿入 above the stamp sheet. 挿入 makes a new stamp from the
// sheet's working values and has the document insert it.
#pragma once

#include "CSidePanelView.h"

class CStampSheet;

class CViewStamp : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewStamp(QWidget* parent = nullptr);

    CStampSheet* StampSheet() const { return m_sheet; }
    // 挿入: 1 when a stamp was inserted. An empty text is refused with a message.
    int OnInsert();

private:
    CStampSheet* m_sheet = nullptr;
};
