// What a user does to print from the main window into a PDF file: the PDF printer chosen in
// the print setup dialog, the print panel's print button clicked and the file named; and a
// click on an entry of a list box.
#pragma once

#include "AppTestSupport.h"
#include "UserClick.h"

#include "CMainFrame.h"
#include "print/CPrintSetupDlg.h"
#include "res/CommandIds.h"
#include "sheets/CViewPrint.h"

#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace windowprint {

// The PDF printer chosen in the print setup dialog; true when the application prints into files.
inline bool ChoosePdfPrinter(ScriptedApp& app)
{
    app.modalAnswers.push_back([](QDialog& d) {
        auto& dlg = dynamic_cast<CPrintSetupDlg&>(d);
        dlg.m_printerBox->setCurrentIndex(
            dlg.m_printerBox->findText(CPrintSetupDlg::PdfPrinterName()));
        return int(QDialog::Accepted);
    });
    return app.DoPrinterSetup() == 1 && app.PrintsIntoPdfFile();
}

// The print panel's print button clicked, the file asked for answered with pdf (and, given,
// the copies typed into the panel first); true when the file is there.
inline bool ClickPrintInto(ScriptedApp& app, CMainFrame& frame, const QString& pdf, int copies = 0)
{
    app.modalAnswers.push_back([pdf](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(pdf);
        return int(QDialog::Accepted);
    });
    frame.OnCommand(ID_PANEL_PRINT);
    auto* panel = dynamic_cast<CViewPrint*>(frame.GetPanelView());
    auto* print = panel ? panel->findChild<QPushButton*>(QStringLiteral("printButton")) : nullptr;
    if (!print)
        return false;
    if (auto* spin = panel->findChild<QSpinBox*>(QStringLiteral("copies")); spin && copies > 0)
        spin->setValue(copies);
    UserClick(print, print->rect().center());
    return QFile::exists(pdf);
}

// Clicks the entry of a list box whose text starts with the text; true when it became current.
inline bool ClickEntry(QListWidget* list, const QString& start)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(start)) {
            list->scrollToItem(list->item(i));
            UserClick(list->viewport(), list->visualItemRect(list->item(i)).center());
            return list->currentRow() == i;
        }
    return false;
}

} // namespace windowprint
