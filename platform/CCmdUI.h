// The state of one command as its update rule leaves it: enabled, check mark, menu text.
// The main frame runs every command's rule with one of these and applies the result to the
// command's QAction (and its toolbar button).
#pragma once

#include "WinTypes.h"

#include <QString>

class CCmdUI {
public:
    explicit CCmdUI(UINT id = 0) : m_nID(id) { }

    void Enable(BOOL on = TRUE) { m_bEnabled = on != 0; }
    void SetCheck(int check = 1) { m_nCheck = check; }
    void SetText(const QString& text)
    {
        m_strText = text;
        m_bTextSet = true;
    }

    UINT m_nID = 0;
    bool m_bEnabled = true;
    int m_nCheck = 0;        // 0 none, 1 checked
    bool m_bTextSet = false; // SetText was called
    QString m_strText;
};
