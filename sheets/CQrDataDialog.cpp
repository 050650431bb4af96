/*
 * Lets the user type the phone-book strings into seven line edits and warns below them when they
 * can't become a printed code. Refresh brings the sheet's CP932 strings into the edits,
 * StoreValues takes them back, and a keystroke asks the sheet to apply its values. Both do nothing
 * until the page was first shown, so a page that was never opened can't overwrite the sheet's
 * strings with its empty edits.
 */
#include "CQrDataDialog.h"

#include "CQrCodeSheet.h"

#include "carddata/CQrCodeDrawer.h"
#include "carddata/CTxFrameParts.h"
#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/UnencodableNotice.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

CQrDataDialog::CQrDataDialog(CQrCodeSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("電話帳データ"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    static const char* const kLabels[kEditCount] = {"名前",     "フリガナ", "TEL1", "TEL2",
                                                    "Eメール1", "Eメール2", "メモ"};
    auto* form = new QFormLayout(this);
    form->setContentsMargins(6, 6, 6, 6);
    for (int i = 0; i < kEditCount; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QStringLiteral("qrData%1").arg(i));
        const QString label = QString::fromUtf8(kLabels[i]);
        form->addRow(label, m_edits[i]);
        // textChanged fires for setText too. The visibility and loading checks keep a Refresh from
        // being applied to the selection as if the user had typed it.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this, i, label](const QString& text) {
            // The code keeps its texts in CP932: what the user types is told about first.
            const bool typed = m_initialised && !m_loading && isVisible();
            if (typed)
                TellUnencodable(label, m_typedTexts[i], text);
            // Kept for loaded text as well: the next keystroke is compared with what Refresh put
            // in, so characters already there don't count as new.
            m_typedTexts[i] = text;
            if (typed) {
                m_sheet->ApplyToSelection(0);
                UpdateNote();
            }
        });
    }
    // The note's room is kept (the sheet takes the size of its pages once), empty when there is
    // nothing to say.
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("qrDataNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_note->setMinimumHeight(4 * m_note->fontMetrics().lineSpacing());
    form->addRow(m_note);
}

void CQrDataDialog::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_initialised) {
        // The settings page may have changed what the print can hold.
        UpdateNote();
        return;
    }
    // Set before Refresh, which returns at once while the flag is false.
    m_initialised = true;
    Refresh();
}

void CQrDataDialog::Refresh()
{
    if (!m_initialised)
        return;
    m_loading = true;
    const bool enabled = !m_sheet->IsBoundPhoneBook() && !m_sheet->IsImageFrame();
    for (int i = 0; i < kEditCount; ++i) {
        const QString text = cp932::ToQString(m_sheet->String(i));
        // setText moves the cursor to the end and drops the undo history, so an edit that already
        // has the text is left alone.
        if (m_edits[i]->text() != text)
            m_edits[i]->setText(text);
        m_edits[i]->setEnabled(enabled);
    }
    m_loading = false;
    UpdateNote();
}

void CQrDataDialog::UpdateNote()
{
    QString note;
    if (!m_sheet->IsBoundPhoneBook() && !m_sheet->IsImageFrame()) {
        std::string strings[kEditCount];
        bool typed = false;
        for (int i = 0; i < kEditCount; ++i) {
            // Read from the edits, not from the sheet, so the note is right even before
            // StoreValues has run.
            strings[i] = cp932::FromQString(m_edits[i]->text());
            typed = typed || !strings[i].empty();
        }
        const QrSettings settings = m_sheet->ShownSettings();
        const std::string text = CTxFrameParts::PhoneBookText(strings, settings);
        if (text.empty()) {
            if (typed)
                note = QStringLiteral("TEL1 か TEL2 に電話番号がないと QRコードは作られず、"
                                      "印刷もされません（画面には「QRコード」と出ます）。");
        } else {
            const CQrCodeDrawer::PrintFit fit =
                CQrCodeDrawer::PrintFitOf(settings, text, ShortenPhoneBookText);
            if (!fit.fits)
                note = QString::fromStdString(CQrCodeDrawer::TooLongText("このデータ", fit));
        }
    }
    m_note->setText(note);
}

int CQrDataDialog::StoreValues()
{
    if (!m_initialised)
        return 0;
    // Fills the first seven of the sheet's ten strings; the other three keep their values.
    for (int i = 0; i < kEditCount; ++i)
        m_sheet->String(i) = cp932::FromQString(m_edits[i]->text());
    return 1;
}
