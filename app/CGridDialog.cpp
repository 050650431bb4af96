/*
 * Asks for the grid pitch and hands it back in m_nPitch. The caller sets m_nPitch and calls
 * OnInitDialog to show it, since the constructor leaves the field empty. The spin box writes its
 * steps into the text field, and accept reads that field alone.
 */
#include "CGridDialog.h"

#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CGridDialog::CGridDialog(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("グリッドの設定"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ピッチ"), this));
    m_edit = new QLineEdit(this);
    row->addWidget(m_edit);
    // The arrows step the number in the field; the field itself takes any text.
    m_spin = new QSpinBox(this);
    // Set before the signal is connected, so a value change caused by the new range does not reach
    // the field.
    m_spin->setRange(1, 100);
    m_spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // As wide as it is high, the spin box has room for little more than its arrows.
    m_spin->setFixedWidth(m_spin->sizeHint().height());
    connect(m_spin, &QSpinBox::valueChanged, this,
            [this](int v) { m_edit->setText(QString::number(v)); });
    row->addWidget(m_spin);
    row->addWidget(new QLabel(QStringLiteral("mm"), this));
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGridDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGridDialog::reject);
    layout->addWidget(buttons);
}

void CGridDialog::OnInitDialog()
{
    m_edit->setText(QString::asprintf("%d", m_nPitch));
    // Without the block, a pitch of 250 would be clamped to 100 in the spin box and the handler
    // would overwrite the 250 just shown.
    const QSignalBlocker block(m_spin);
    m_spin->setValue(std::clamp(m_nPitch, 1, 100));
}

void CGridDialog::accept()
{
    bool ok = false;
    // toInt reports failure for empty text, "12.5" or a number too large for an int; " 30 " passes
    // as 30 after trimming.
    const int pitch = m_edit->text().trimmed().toInt(&ok);
    if (!ok || pitch <= 0 || pitch > 100) {
        ShowMessageBox(QStringLiteral("グリッドのピッチは１から１００の間で指定してください。"),
                       MB_OK, 42085);
        m_edit->setFocus();
        m_edit->selectAll();
        return; // the old value stays in m_nPitch
    }
    m_nPitch = pitch;
    QDialog::accept();
}
