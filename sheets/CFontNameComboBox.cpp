/*
 * Lists font faces in a combo box and draws each font's name in its own face. BuildFontList
 * collects the fonts and must run before FillList, which turns them into items. A font item
 * carries an index into m_blocks, where its LOGFONT is kept, while a label item carries -1.
 * GetItemFont resolves that index for the delegate and for the lookups by face.
 */
#include "CFontNameComboBox.h"

#include "platform/Cp932.h"
#include "platform/FaceNames.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstring>

namespace {

// "ＭＳ ゴシック" in CP932.
const char kDefaultFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

std::string FaceOf(const LOGFONT& font)
{
    // The length is bounded by the array because a name that fills it has no terminating zero.
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
}

// Draws each item's face name in its own face, on the item colours of its state.
class FaceItemDelegate : public QStyledItemDelegate {
public:
    explicit FaceItemDelegate(CFontNameComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo)
    { }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool enabled = option.state & QStyle::State_Enabled;
        const QPalette& pal = option.palette;
        // The font, pen and clip set below must not carry over to the next item. The focus frame
        // is drawn after restore, outside the clip.
        p->save();
        p->fillRect(r,
                    selected      ? pal.color(QPalette::Highlight)
                        : enabled ? pal.color(QPalette::Base)
                                  : pal.color(QPalette::Button));
        p->setPen(selected      ? pal.color(QPalette::HighlightedText)
                      : enabled ? pal.color(QPalette::Text)
                                : pal.color(QPalette::Disabled, QPalette::Text));
        // Label items have no block and are drawn in the view's own font.
        if (const auto* block = m_combo->GetItemFont(index.row()))
            p->setFont(m_combo->ItemQFont(block->font, r.height() - 2));
        else
            p->setFont(option.font);
        // Left margin: two quarters of the average character width, as dialogs place text.
        const int margin = 2 * (option.fontMetrics.averageCharWidth() / 4);
        p->setClipRect(r);
        p->drawText(r.adjusted(margin, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data(Qt::DisplayRole).toString());
        p->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = r;
            focus.palette = pal;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_combo->ItemHeight());
    }

private:
    CFontNameComboBox* m_combo;
};

} // namespace

CFontNameComboBox::CFontNameComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new FaceItemDelegate(this));
    setMaxVisibleItems(16);
    // The closed box does not grow with the longest face; the open list is wider (240).
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(14);
}

CFontNameComboBox::~CFontNameComboBox() = default;

BOOL CFontNameComboBox::BuildFontList(CDC* dc)
{
    m_list.RemoveAll();
    m_list.Enumerate(dc);
    m_list.Sort(TRUE);
    // Cleared before the search, so a rebuild that does not find the face keeps no stale default.
    // The items already in the box are not touched.
    m_hasDefault = false;
    m_default = LOGFONT{};
    if (const ENUMLOGFONT* r = m_list.FindFace(kDefaultFace)) {
        m_default = r->elfLogFont;
        m_hasDefault = true;
    }
    return m_list.GetCount() > 0 ? TRUE : FALSE;
}

int CFontNameComboBox::FillList(int filter, const QString& label)
{
    // Puts the default face at the head of the other faces, under the label if one is given. It is
    // added with kAllFaces because kOtherFaces would refuse a face with the Japanese charset.
    if (filter == kOtherFaces && m_hasDefault) {
        LOGFONT entry = m_default;
        if (!label.isEmpty()) {
            std::string name = cp932::FromQString(label);
            // Cutting to one byte less than the array, after which the array is zeroed, keeps the
            // name terminated and leaves no tail of the old one.
            name.resize(std::min(name.size(), sizeof entry.lfFaceName - 1));
            std::memset(entry.lfFaceName, 0, sizeof entry.lfFaceName);
            std::memcpy(entry.lfFaceName, name.data(), name.size());
        }
        AddFont(entry, 4, kAllFaces);
    }
    for (int i = 0; i < m_list.GetCount(); ++i)
        AddFont(m_list.GetAt(i)->elfLogFont, 4, filter);
    // Counts the collected fonts, including those AddFont skipped, so it can differ from the
    // number of items.
    return m_list.GetCount();
}

// Returns the new item's index, or -1 when the face is already listed or the filter excludes it.
// Of several fonts with the same face name, the first one added stays.
int CFontNameComboBox::AddFont(const LOGFONT& font, DWORD tag, int filter)
{
    const std::string face = FaceOf(font);
    if (FindFace(face) >= 0)
        return -1;
    const bool japanese = font.lfCharSet == SHIFTJIS_CHARSET;
    if ((filter == kJapaneseFaces && !japanese) || (filter == kOtherFaces && japanese))
        return -1;
    auto block = std::make_unique<ItemFont>();
    block->tag = tag;
    block->font = font;
    m_blocks.push_back(std::move(block));
    // The item stores the position of the block just added, so blocks must keep their order for as
    // long as items refer to them.
    addItem(cp932::ToQString(face), int(m_blocks.size()) - 1);
    return count() - 1;
}

int CFontNameComboBox::AddLabelItem(const QString& text)
{
    addItem(text, -1);
    return count() - 1;
}

void CFontNameComboBox::RemoveAllItems()
{
    // Items and blocks go together, as an item left behind would point at a missing or wrong
    // block.
    clear();
    m_blocks.clear();
}

const CFontNameComboBox::ItemFont* CFontNameComboBox::GetItemFont(int index) const
{
    // -1 asks for the current item; if there is none, the item whose text matches exactly is
    // taken, then the first. An empty box still ends in null at the range check.
    if (index == -1) {
        index = currentIndex();
        if (index < 0)
            index = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0)
            index = 0;
    }
    if (index < 0 || index >= count())
        return nullptr;
    bool ok = false;
    const int block = itemData(index).toInt(&ok);
    if (!ok || block < 0 || block >= int(m_blocks.size()))
        return nullptr;
    return m_blocks[std::size_t(block)].get();
}

const char* CFontNameComboBox::GetFaceName(int index) const
{
    // Unlike GetItemFont, this does not take -1 as the current item. The pointer leads into the
    // item's block and is valid until RemoveAllItems.
    if (index < 0 || index >= count())
        return nullptr;
    const ItemFont* block = GetItemFont(index);
    return block ? block->font.lfFaceName : nullptr;
}

int CFontNameComboBox::FindFace(const std::string& name) const
{
    for (int i = 0; i < count(); ++i) {
        const ItemFont* block = GetItemFont(i);
        // Compares the CP932 bytes exactly, including case, and passes over label items.
        if (block && FaceOf(block->font) == name)
            return i;
    }
    return -1;
}

void CFontNameComboBox::SetDroppedWidth(int width)
{
    view()->setMinimumWidth(width);
}

void CFontNameComboBox::SetItemHeight(int height)
{
    m_itemHeight = height;
}

QFont CFontNameComboBox::ItemQFont(const LOGFONT& font, int pixelHeight) const
{
    QFont f = this->font();
    const BYTE cs = font.lfCharSet;
    // Fonts of other charsets, such as symbol fonts, may have no letters for their own names, so
    // those names are shown in the widget's font.
    if (cs != ANSI_CHARSET && cs != DEFAULT_CHARSET && cs != SHIFTJIS_CHARSET)
        return f;
    f.setFamily(MapFaceName(FaceOf(font)));
    // Qt needs a pixel size above 0, and the delegate passes the row height less 2, which is 0 for
    // a row of 2.
    f.setPixelSize(std::max(1, pixelHeight));
    f.setBold(false);
    f.setItalic(false);
    return f;
}
