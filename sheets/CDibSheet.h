// The property sheet of picture parts, hosted by the image panel under the illustration
// catalogue: while a picture part is selected its pages adjust the part's picture style (枠,
// 透明, 型抜き, 明るさ調整) and its block effect, each change one undo step. The pages are
// hidden while no picture part is selected.
#pragma once

#include "CTxPropertySheet.h"

#include "graphics/PictureStyle.h"

#include <QSize>
#include <memory>

class CDIB;
class CDibBright;
class CDibFrame;
class CDibStyle;
class CDibTrans;
class CTxImageParts;

class CDibSheet : public CTxPropertySheet {
    Q_OBJECT
public:
    // Type 0: the image panel's sheet over the selected picture part. Type 1: the picture
    // adjustment of a background (透明 and 明るさ調整 only) over a working picture style that
    // its caller reads back; nothing is applied to any part.
    explicit CDibSheet(int type = 0, QWidget* parent = nullptr);
    ~CDibSheet() override;
    int Type() const { return m_type; }

    // Type 1: the picture shown (not owned) and the style the pages start from.
    void SetWorking(CDIB* source, const PictureStyle& style);
    // Type 1: the pages' values stored into the working style, which is answered.
    PictureStyle TakeWorking();

    // The selected picture's bitmap (not owned; null with no picture part).
    CDIB* SourceDIB() const { return m_source; }
    // The bitmap the pages preview and pick colours from: the source when it is at most 256
    // pixels on a side, else a copy whose larger side is 256 (nearest-neighbour).
    CDIB* PreviewDIB() const { return m_preview ? m_preview.get() : m_source; }
    // The preview size of a picture of w x h pixels.
    static QSize PreviewSize(int w, int h);

    // The pages' values go into a working copy of the part's picture style and block effect,
    // which the part then receives whole through its attributes: it rebuilds what it shows
    // (the adjusted copy of its picture) from them.
    void StoreToParts(CTxParts* part) override;
    void LoadFromParts(CTxParts* part) override;
    void OnSelectionChanged(CTxParts* part) override;
    void ApplyToSelection(int code) override;

    CDibStyle* StylePage() const { return m_style; }
    CDibTrans* TransPage() const { return m_trans; }
    CDibFrame* FramePage() const { return m_frame; }
    CDibBright* BrightPage() const { return m_bright; }

protected:
    bool Accepts(CTxParts* part) const override;

private:
    void ShowPages(bool shown);
    void SetSource(CDIB* source);

    CDibStyle* m_style;
    CDibTrans* m_trans;
    CDibFrame* m_frame;
    CDibBright* m_bright;
    CDIB* m_source = nullptr;
    std::unique_ptr<CDIB> m_preview;
    const BYTE* m_sourceBits = nullptr;
    int m_type = 0;
    std::unique_ptr<CTxImageParts> m_working; // type 1: holds the working picture style
};
