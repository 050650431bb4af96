// Side panel of flow-in frames: the frame sheet, whose page has its own 挿入 button. The panel
// is shown only through its command; a frame selected while it is shown switches to the text or
// QR panel.
#pragma once

#include "CSidePanelView.h"

class CFrameSheet;

class CViewFrame : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewFrame(QWidget* parent = nullptr);

    CFrameSheet* FrameSheet() const { return m_sheet; }

private:
    CFrameSheet* m_sheet = nullptr;
};
