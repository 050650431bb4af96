/*
 * Shows an image sheet with OK and Cancel and writes the edited style back only on acceptance.
 * Adjust builds the dialog, whose constructor hands picture and style to the sheet through
 * SetWorking, and fetches the result with TakeWorking.
 */
#include "CDibAdjustDialog.h"

#include "CDibSheet.h"
#include "platform/DialogHelp.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

std::function<int(CDibAdjustDialog&)>& Runner()
{
    // A function-local static is constructed on first use, so a runner can be set at any time.
    static std::function<int(CDibAdjustDialog&)> runner;
    return runner;
}

} // namespace

CDibAdjustDialog::CDibAdjustDialog(CDIB* picture, const PictureStyle& style, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dibAdjustDialog"));
    setWindowTitle(QStringLiteral("画質調整"));
    auto* layout = new QVBoxLayout(this);
    m_sheet = new CDibSheet(1, this);
    m_sheet->SetWorking(picture, style);
    layout->addWidget(m_sheet);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AttachDialogHelp(this, nullptr, 0); // the page's help
}

void CDibAdjustDialog::SetDialogRunner(std::function<int(CDibAdjustDialog&)> runner)
{
    Runner() = std::move(runner);
}

int CDibAdjustDialog::Adjust(QWidget* parent, CDIB* picture, PictureStyle& style)
{
    CDibAdjustDialog dlg(picture, style, parent);
    // A runner replaces exec entirely, so it must answer QDialog::Accepted for the style to be
    // taken over.
    const int result = Runner() ? Runner()(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return 0;
    style = dlg.m_sheet->TakeWorking();
    return 1;
}
