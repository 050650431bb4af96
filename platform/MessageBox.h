// Message boxes on QMessageBox with OK, OK/Cancel, Yes/No, Yes/No/Cancel and Retry/Cancel buttons.
//
// Every box is recorded, and an answer can be scripted beforehand, so that tests and headless
// runs never block: with no scripted answer on a platform without a screen (offscreen,
// minimal) the box is not shown and answers IDOK for an OK box, else IDNO or IDCANCEL, unless
// a test has asked to see the boxes there (it then answers them itself).
#pragma once

#include "WinTypes.h"

#include <QString>
#include <deque>
#include <string>
#include <vector>

// Retry and Cancel buttons, and the answer of Retry.
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr int IDRETRY = 4;

// Shows text; id is the string id it came from, 0 for a literal text.
int ShowMessageBox(const QString& text, UINT type, UINT id = 0);
// The same with a caption of its own in place of the program's name.
int ShowCaptionedMessageBox(const QString& text, const QString& caption, UINT type);

int AfxMessageBox(const std::string& cp932Text, UINT type = MB_OK);
int AfxMessageBox(const QString& text, UINT type = MB_OK);
int AfxMessageBox(const char* utf8Text, UINT type = MB_OK);

class CMessageBoxScript {
public:
    struct Shown {
        QString text;
        UINT type = 0;
        UINT id = 0;
        int answer = 0;
        QString caption; // empty: the program's name
    };

    // The next boxes answer these, in order.
    static void Push(int answer);
    // Boxes without a scripted answer are shown on a platform without a screen as well, where
    // whoever looks at them must answer them (Clear turns this off again).
    static void ShowWithoutScreen(bool show);
    static void Clear();
    static const std::vector<Shown>& History();
    static int PendingAnswers();

    // Internal: the next scripted answer, or 0 when none is left.
    static int TakeAnswer();
    static void Record(const Shown& shown);
};
