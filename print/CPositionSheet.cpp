/*
 * Wraps a position page in a dialog with OK and Cancel. The constructor fills the page's fields,
 * so its texts and switches must be set beforehand; OK writes the texts back, Cancel leaves them
 * alone.
 */
#include "CPositionSheet.h"

#include "CPositionPage.h"
#include "platform/DialogHelp.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

CPositionSheet::CPositionSheet(const QString& title, CPositionPage* page, QWidget* parent)
    : QDialog(parent), m_page(page)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    // The tab widget takes ownership: the page is deleted with the sheet.
    tabs->addTab(page, QStringLiteral("位置"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPositionSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPositionSheet::reject);
    layout->addWidget(buttons);
    AttachDialogHelp(this, nullptr, 0); // the page's help
    page->OnInitDialog();
}

void CPositionSheet::accept()
{
    if (!m_page->OnKillActive())
        return;
    QDialog::accept();
}
