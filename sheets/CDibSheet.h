// The property sheet of picture parts, hosted by the image panel under the illustration
// catalogue: while a picture part is selected its pages adjust the part's picture style (枠,
// 透明, 型抜き, 明るさ調整) and its block effect, each change one undo step. The pages are
// hidden while no picture part is selected.
#pragma once

#include "CTxPropertySheet.h"

class CDIB;
class CDibBright;
class CDibFrame;
class CDibStyle;
class CDibTrans;

class CDibSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    explicit CDibSheet(QWidget* parent = nullptr);

    // The selected picture's bitmap (not owned; null with no picture part).
    CDIB* SourceDIB() const { return m_source; }

    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;

    CDibStyle* StylePage() const { return m_style; }
    CDibTrans* TransPage() const { return m_trans; }
    CDibFrame* FramePage() const { return m_frame; }
    CDibBright* BrightPage() const { return m_bright; }

protected:
    bool Accepts(CTxParts* part) const override;

private:
    void ShowPages(bool shown);

    CDibStyle* m_style;
    CDibTrans* m_trans;
    CDibFrame* m_frame;
    CDibBright* m_bright;
    CDIB* m_source = nullptr;
};
