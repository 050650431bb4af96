#include "CSidePanelView.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

CSidePanelView::CSidePanelView(const QString& caption, QWidget* parent)
    : QWidget(parent), m_caption(caption)
{
    setObjectName(caption);
    setMinimumWidth(120);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 9, 11, 9);
    auto* title = new QLabel(caption, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* body = new QFrame(this);
    body->setFrameShape(QFrame::StyledPanel);
    body->setFrameShadow(QFrame::Sunken);
    layout->addWidget(body, 1);
}

CSidePanelView::~CSidePanelView() = default;

int CSidePanelView::OnSelectionChanged(CTxParts*)
{
    return 0;
}

int CSidePanelView::IsEditFocused() const
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !isAncestorOf(w))
        return 0;
    return (w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") ||
            w->inherits("QAbstractSpinBox") ||
            (w->inherits("QComboBox") && w->property("editable").toBool()))
        ? 1
        : 0;
}

void CSidePanelView::OnPanelMessage(UINT message)
{
    m_received.push_back(message);
}
