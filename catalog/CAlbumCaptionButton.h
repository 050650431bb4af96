// A thumbnail button of the photo pages: draws an album item's thumbnail fitted into the button
// above the file name, and a mark frame while the item is the page's selection.
#pragma once

#include <QAbstractButton>

class CAlbumObj;

class CAlbumCaptionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CAlbumCaptionButton(QWidget* parent = nullptr);

    // The item shown (not owned; null: nothing) and whether it is marked.
    void SetItem(const CAlbumObj* item, bool marked);
    const CAlbumObj* Item() const { return m_pItem; }
    bool IsMarked() const { return m_bMarked; }
    void SetMarked(bool marked);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const CAlbumObj* m_pItem = nullptr;
    bool m_bMarked = false;
};
