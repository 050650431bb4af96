// A modal property sheet with one position page and no Apply button: OK leaves the page first,
// and a page that refuses to be left keeps the sheet open.
#pragma once

#include <QDialog>

class CPositionPage;

class CPositionSheet : public QDialog {
public:
    CPositionSheet(const QString& title, CPositionPage* page, QWidget* parent = nullptr);

    CPositionPage* GetPage() const { return m_page; }
    void accept() override;

private:
    CPositionPage* m_page;
};
