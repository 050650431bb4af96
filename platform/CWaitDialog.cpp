#include "CWaitDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CWaitDialog::CWaitDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("しばらくおまちください"));
    setModal(false);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("1272"));
    m_text->setMinimumWidth(240);
    m_text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    adjustSize();
    if (parent) {
        QWidget* top = parent->window();
        QPoint centre = top->mapToGlobal(top->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

CWaitDialog::~CWaitDialog() = default;

void CWaitDialog::UpdateData()
{
    m_text->setText(m_strText);
    m_text->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString CWaitDialog::ShownText() const
{
    return m_text->text();
}

void CWaitDialog::EnableCancel()
{
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_bCancelled = true; });
    layout()->addWidget(cancel);
    m_bCancellable = true;
    hide();
    setWindowModality(Qt::ApplicationModal);
    adjustSize();
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool CWaitDialog::PollCancel()
{
    QCoreApplication::processEvents();
    return m_bCancelled;
}

void CWaitDialog::reject()
{
    if (m_bCancellable)
        m_bCancelled = true;
}
