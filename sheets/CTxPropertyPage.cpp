/*
 * Keeps a working value for each declared field, between the sheet's parts and the page's
 * controls. The sheet fills these values and has them shown; a control change goes to the sheet,
 * which reads the controls back. Until the first show neither direction runs, so loaded values
 * survive in controls not yet filled.
 */
#include "CTxPropertyPage.h"

#include "CTxPropertySheet.h"

#include <QApplication>

CTxPropertyPage::CTxPropertyPage(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    setAutoFillBackground(true);
}

CTxPropertyPage::~CTxPropertyPage() = default;

int CTxPropertyPage::IsEditFocused() const
{
    QWidget* w = QApplication::focusWidget();
    if (!w || !isAncestorOf(w))
        return 0;
    return (w->inherits("QLineEdit") || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") ||
            w->inherits("QAbstractSpinBox"))
        ? 1
        : 0;
}

int CTxPropertyPage::AddField(Field field)
{
    Slot slot{std::move(field), QVariant()};
    slot.working = slot.field.defaultValue;
    m_fields.push_back(std::move(slot));
    return int(m_fields.size()) - 1;
}

void CTxPropertyPage::ControlChanged(int code)
{
    // Filling controls can raise their change signals; the loading flag keeps those from being
    // applied to the parts.
    if (!m_owner || m_owner->m_loading || !m_created || !isVisible())
        return;
    m_owner->ApplyToSelection(code);
}

void CTxPropertyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_created) {
        m_created = true;
        if (m_owner) {
            // The old flag is restored because a show may happen during a load.
            const bool was = m_owner->m_loading;
            m_owner->m_loading = true;
            ShowWorking();
            m_owner->m_loading = was;
        } else {
            ShowWorking();
        }
    }
}

void CTxPropertyPage::ShowWorking()
{
    if (!m_created)
        return;
    for (const Slot& s : m_fields)
        if (s.field.show)
            s.field.show(s.working);
}

void CTxPropertyPage::TakeControls()
{
    if (!m_created)
        return;
    for (Slot& s : m_fields) {
        if (!s.field.take)
            continue;
        const QVariant v = s.field.take();
        // An invalid result keeps the previous working value instead of clearing it.
        if (v.isValid())
            s.working = v;
    }
}
