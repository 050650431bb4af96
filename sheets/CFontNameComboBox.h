// Drop-down list of font faces, each item drawn in its own face. It keeps its own font list (the
// outline families of the machine, sorted by name, with the Windows faces that stored documents
// name) and remembers the face "ＭＳ ゴシック" as a default entry, which the alphanumeric list
// offers first under another label.
#pragma once

#include "model/CFontList.h"

#include <QComboBox>
#include <memory>
#include <string>
#include <vector>

class CDC;

class CFontNameComboBox : public QComboBox {
    Q_OBJECT
public:
    // What an item carries: a tag (always 4) and the font's record. 64 bytes.
    struct ItemFont {
        DWORD tag = 4;
        LOGFONT font;
    };
    static_assert(sizeof(ItemFont) == 64);

    // Filters of FillList and AddFont.
    enum Filter { kAllFaces = 0, kJapaneseFaces = 1, kOtherFaces = 2 };

    explicit CFontNameComboBox(QWidget* parent = nullptr);
    ~CFontNameComboBox() override;

    // Empties and fills the font list (faces beginning with "@" are left out), sorts it, and
    // looks for the default face. 1 when the list is not empty.
    BOOL BuildFontList(CDC* dc);
    // With kOtherFaces and a default found, the default entry comes first, named label when the
    // label is not empty; then every record of the font list in order, filtered. Answers the
    // number of records of the font list.
    int FillList(int filter, const QString& label);
    // Adds an item unless one with the same face is listed or the filter rejects it (kJapanese:
    // only Shift-JIS faces; kOther: only the others). The new index, or -1.
    int AddFont(const LOGFONT& font, DWORD tag, int filter);
    // The item's block; -1: the current item, else the item whose text is the shown text, else
    // item 0. Null when there is none (or the item carries no font).
    const ItemFont* GetItemFont(int index) const;
    // The face name (CP932) of an item, null outside the list.
    const char* GetFaceName(int index) const;
    // The first item whose face name equals name exactly (CP932), -1 when none.
    int FindFace(const std::string& name) const;

    bool HasDefault() const { return m_hasDefault; }
    const LOGFONT& DefaultFont() const { return m_default; }
    const CFontList& FontList() const { return m_list; }

    // Width of the open list and height of its items, pixels.
    void SetDroppedWidth(int width);
    void SetItemHeight(int height);
    int ItemHeight() const { return m_itemHeight; }
    // Removes every item and its block.
    void RemoveAllItems();
    // Adds an item with a text and no font (the caller's own entry); answers its index.
    int AddLabelItem(const QString& text);

    // The font an item of this record is drawn with at a pixel height (other character sets:
    // the widget's font).
    QFont ItemQFont(const LOGFONT& font, int pixelHeight) const;

private:
    CFontList m_list;
    LOGFONT m_default{};
    bool m_hasDefault = false;
    int m_itemHeight = 18;
    std::vector<std::unique_ptr<ItemFont>> m_blocks; // item data is the index into this
};
