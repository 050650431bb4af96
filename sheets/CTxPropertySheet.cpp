#include "CTxPropertySheet.h"

#include "CTxPropertyPage.h"

#include <QApplication>
#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace {

// Tabs with a narrow margin on either side of the title, for a row whose titles do not fit
// with the usual margins.
class NarrowTabStyle : public QProxyStyle {
public:
    static constexpr int kMargins = 10; // pixels beside a title, both sides together

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return kMargins;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

CTxPropertySheet::CTxPropertySheet(QWidget* parent) : QWidget(parent)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("sheetTabs"));
    // Every tab stays in sight: a row of tabs wider than the pages is fitted (FitTabControl) and
    // at worst shortens its titles (the whole title is the tab's tip) rather than hiding tabs
    // behind scroll arrows.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->move(0, 0);
    FitTabControl();
}

CTxPropertySheet::~CTxPropertySheet()
{
    // The pages and their fields go with the widget base, after this class. A field that has the
    // focus gives it up now, while the handlers of its focus-out (which reach the sheet and its
    // site) find them whole; and the pages no longer reach the sheet.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    for (CTxPropertyPage* page : m_pages)
        page->m_owner = nullptr;
}

void CTxPropertySheet::AddPage(CTxPropertyPage* page)
{
    page->m_owner = this;
    m_pages.push_back(page);
    const int index = m_tabs->addTab(page, page->Title());
    m_tabs->setTabToolTip(index, page->Title());
    FitTabControl();
}

void CTxPropertySheet::FitTabControl()
{
    // The pages decide the width (measured as a row of tabs with arrows would be, which does
    // not widen the sheet); the tabs then share it.
    m_tabs->setUsesScrollButtons(true);
    const QSize hint = m_tabs->sizeHint().expandedTo(m_tabs->minimumSizeHint());
    m_tabs->setUsesScrollButtons(false);
    const QSize size(std::max(kTabWidth, hint.width()), std::max(kTabHeight, hint.height()));
    // A row of titles wider than the pages first takes narrower margins beside its titles,
    // then a smaller type; only what still does not fit is shortened.
    QTabBar* bar = m_tabs->tabBar();
    QFont font = m_tabs->font();
    bar->setFont(font);
    if (bar->sizeHint().width() > size.width() && !m_narrowTabs) {
        // Made after the tab row, so it is deleted after it.
        m_narrowTabs = new NarrowTabStyle;
        m_narrowTabs->setParent(this);
        bar->setStyle(m_narrowTabs);
    }
    while (bar->sizeHint().width() > size.width() && font.pointSizeF() > 6.5) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        bar->setFont(font);
    }
    m_tabs->setGeometry(0, 0, size.width(), size.height());
    setFixedSize(size);
}

void CTxPropertySheet::OnInitDialog()
{
    if (!m_site)
        return;
    if (CTxParts* part = m_site->GetSelectedParts(); part && Accepts(part))
        LoadFromParts(part);
}

void CTxPropertySheet::ResetToDefaults()
{
    m_edited.clear();
    m_loading = true;
    for (CTxPropertyPage* page : m_pages) {
        for (auto& s : page->m_fields)
            s.working = s.field.defaultValue;
        page->ShowWorking();
    }
    m_loading = false;
}

void CTxPropertySheet::OnSelectionChanged(CTxParts* part)
{
    if (!part)
        ResetToDefaults();
    else if (Accepts(part))
        LoadFromParts(part);
    else
        m_edited.clear();
}

void CTxPropertySheet::LoadFromParts(CTxParts* part)
{
    // The part and the other selected parts the sheet edits, part first.
    std::vector<CTxParts*> parts{part};
    if (m_site) {
        const std::vector<CTxParts*> selection = m_site->GetSelection();
        if (std::find(selection.begin(), selection.end(), part) != selection.end())
            for (CTxParts* p : selection)
                if (p != part && Accepts(p))
                    parts.push_back(p);
    }
    LoadWorking(parts);
}

void CTxPropertySheet::LoadWorking(const std::vector<CTxParts*>& parts)
{
    m_edited = parts;
    m_loading = true;
    for (CTxPropertyPage* page : m_pages) {
        for (auto& s : page->m_fields) {
            QVariant common;
            bool first = true;
            for (CTxParts* p : parts) {
                const QVariant v = s.field.read ? s.field.read(p) : QVariant();
                if (first) {
                    common = v;
                    first = false;
                } else if (v != common) {
                    common = QVariant();
                }
                if (!common.isValid())
                    break;
            }
            s.working = common;
        }
        page->ShowWorking();
    }
    m_loading = false;
}

void CTxPropertySheet::StoreToParts(CTxParts* part)
{
    if (!part)
        return;
    for (CTxPropertyPage* page : m_pages) {
        page->TakeControls();
        for (const auto& s : page->m_fields)
            if (s.working.isValid() && s.field.write)
                s.field.write(part, s.working);
    }
}

void CTxPropertySheet::ApplyToSelection(int code)
{
    if (m_edited.empty() || !m_site)
        return;
    m_site->SaveUndo();
    for (CTxParts* part : m_edited)
        StoreToParts(part);
    for (CTxParts* part : m_edited)
        m_site->UpdateParts(part, UpdateMode(code));
}

int CTxPropertySheet::IsEditFocused()
{
    auto* page = qobject_cast<CTxPropertyPage*>(m_tabs->currentWidget());
    return page ? page->IsEditFocused() : 0;
}
