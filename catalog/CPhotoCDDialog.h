// The question which resolution and colour format of a Photo CD picture to load (dialog 564
// "PhotoCDの読み込み"). The caller sets m_nSize and m_nColor (-1: nothing chosen), runs the
// dialog and reads them after OK.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <functional>

class QButtonGroup;

class CPhotoCDDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr UINT IDD = 564;
    // The radio buttons by index: sizes 128 x 192, 256 x 384, 512 x 768, 1024 x 1536; colours
    // 256 colours, full colour, grey scale.
    static constexpr UINT kSizeIds[4] = {1335, 1336, 1334, 1333};
    static constexpr UINT kColorIds[3] = {1337, 1338, 1339};

    explicit CPhotoCDDialog(QWidget* parent = nullptr);
    ~CPhotoCDDialog() override;

    int m_nSize = -1;
    int m_nColor = -1;

    // The radio button of a control id (tests).
    class QAbstractButton* Button(UINT id) const;

    // The Photo CD options of an image being opened, as the image loaders ask for them: from
    // the profile (section "Config": "PcdImageSize" default 1, "PcdColor" default 0), asked
    // with this dialog unless "PcdSelect" (default 0) is not 0. 0 when the user cancels; else 1
    // with the loader's resolution and colour format codes. The choice is not stored.
    static int AskOptions(int* resolution, int* format);
    // Shows the dialog on the choices size and color (indices); 1 with the user's choices after
    // OK, 0 after Cancel.
    static int Ask(QWidget* parent, int& size, int& color);
    // The loader's codes of a size and a colour index (others: 256 x 384, 256 colours).
    static int ResolutionCode(int size);
    static int FormatCode(int color);
    // Tests: how the dialog runs (default exec).
    static void SetDialogRunner(std::function<int(QDialog&)> runner);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* m_size = nullptr;
    QButtonGroup* m_color = nullptr;
};
