#include "CWaitDialog.h"

#include "UserInput.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The longest a box waits for the window system to show it.
constexpr int kShownWithinMs = 1000;

// Whether watched is window or lies in it.
bool Within(QObject* watched, QWidget* window)
{
    if (!window)
        return false;
    if (watched == window || watched == window->windowHandle())
        return true;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && window->isAncestorOf(widget);
}

} // namespace

CWaitDialog::CWaitDialog(QWidget* parent) : QDialog(parent)
{
    Build();
    ShowDrawn();
}

CWaitDialog::CWaitDialog(QWidget* parent, const QString& text) : QDialog(parent)
{
    Build();
    m_strText = text;
    m_text->setText(text);
    AddCancelButton();
    m_bHoldsInput = true;
    qApp->installEventFilter(this);
    ShowDrawn();
}

void CWaitDialog::Build()
{
    setWindowTitle(QStringLiteral("しばらくおまちください"));
    setModal(false);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("1272"));
    m_text->setMinimumWidth(240);
    m_text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
}

CWaitDialog::~CWaitDialog()
{
    if (m_bHoldsInput)
        qApp->removeEventFilter(this);
}

void CWaitDialog::ShowDrawn()
{
    adjustSize();
    if (QWidget* parent = parentWidget()) {
        QWidget* top = parent->window();
        QPoint centre = top->mapToGlobal(top->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    show();
    if (m_bHoldsInput)
        activateWindow();
    // The window system shows the box, and asks the windows it covers to repaint, only as its
    // events are handled, which a thread busy with the work does not do.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QWindow* window = windowHandle();
        if (!window || window->isExposed() || clock.elapsed() > kShownWithinMs)
            break;
        QThread::msleep(5);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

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

void CWaitDialog::AddCancelButton()
{
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_bCancelled = true; });
    layout()->addWidget(cancel);
    m_bCancellable = true;
}

void CWaitDialog::EnableCancel()
{
    AddCancelButton();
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

bool CWaitDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_bHoldsInput || !IsUserInput(event->type()))
        return false;
    // The box, and a window shown over it, take what they are given.
    return !Within(watched, this) && !Within(watched, QApplication::activeModalWidget());
}
