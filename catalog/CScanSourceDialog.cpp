/*
 * Lets the user pick a scanner from a list. The caller fills m_devices; showEvent lists them and
 * accept returns the choice in m_nSelected.
 */
#include "CScanSourceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CScanSourceDialog::CScanSourceDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ソースの選択"));
    m_list = new QListWidget(this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("選択(&S)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), QDialogButtonBox::RejectRole);
    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("ソース:"), this));
    all->addWidget(m_list);
    all->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScanSourceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScanSourceDialog::reject);
    // A double click confirms exactly as the button does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CScanSourceDialog::accept);
}

CScanSourceDialog::~CScanSourceDialog() = default;

void CScanSourceDialog::showEvent(QShowEvent* event)
{
    m_list->clear();
    // Rows are added in the order of m_devices, so a row number is also the device's index.
    for (const SaneDeviceInfo& d : m_devices)
        m_list->addItem(d.Label());
    if (m_nSelected >= 0 && m_nSelected < int(m_devices.size()))
        m_list->setCurrentRow(m_nSelected);
    QDialog::showEvent(event);
}

void CScanSourceDialog::accept()
{
    // An empty list leaves m_nSelected alone; otherwise it becomes -1 if no row is current.
    if (m_list->count() > 0)
        m_nSelected = m_list->currentRow();
    QDialog::accept();
}
