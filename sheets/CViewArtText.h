// Side panel of art texts: 挿入 above the art-text sheet. 挿入 makes a new art text from the
// sheet's working values and has the canvas insert it (laid out, fitted to its text, centred).
#pragma once

#include "CSidePanelView.h"

class CArtSheet;

class CViewArtText : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewArtText(QWidget* parent = nullptr);

    CArtSheet* ArtSheet() const { return m_sheet; }
    // 挿入: 1 when an art text was inserted (an empty text inserts nothing).
    int OnInsert();
    // The canvas deletes its selection (the edited art text's text was erased).
    void DeleteSelection(int);

private:
    CArtSheet* m_sheet = nullptr;
};
