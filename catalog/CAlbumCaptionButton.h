// A thumbnail button of the photo pages: draws an album item's thumbnail fitted into the button
// above the file name, on a cyan ground while the item is the page's selection.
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

    // The caption of a picture path for an inner width of w pixels: the file name, cut to
    // w / 6 - 3 bytes (CP932, never inside a character) and "..." when longer than w / 6 bytes.
    static QString Caption(const QString& path, int innerWidth);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const CAlbumObj* m_pItem = nullptr;
    bool m_bMarked = false;
};
