// The palette editor. Not built yet: the frame keeps its command disabled.
#pragma once

class QWidget;

class CPaletteEditDialog {
public:
    explicit CPaletteEditDialog(QWidget* parent = nullptr) : m_parent(parent) { }
    // The editor is not available: nothing is shown.
    static bool IsAvailable() { return false; }
    int DoModal() { return 2; } // IDCANCEL

private:
    QWidget* m_parent;
};
