// The picture adjustment dialog "画質調整" of a background: the image sheet in its adjustment
// type (透明 and 明るさ調整) over a copy of the background's picture style, with OK and Cancel.
#pragma once

#include "graphics/PictureStyle.h"

#include <QDialog>
#include <functional>

class CDIB;
class CDibSheet;

class CDibAdjustDialog : public QDialog {
    Q_OBJECT
public:
    CDibAdjustDialog(CDIB* picture, const PictureStyle& style, QWidget* parent = nullptr);
    CDibSheet* Sheet() const { return m_sheet; }

    // Runs the dialog on the picture; after OK the adjusted style is written into style and 1
    // is answered, after Cancel style is left alone and 0 is answered.
    static int Adjust(QWidget* parent, CDIB* picture, PictureStyle& style);
    // Tests: how the dialog runs (default exec).
    static void SetDialogRunner(std::function<int(CDibAdjustDialog&)> runner);

private:
    CDibSheet* m_sheet;
};
