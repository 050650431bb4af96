/*
 * Hosts the design page, or a larger body that holds it, and passes the path of a design to one
 * handler common to all design panels.
 */
#include "CViewDesign.h"

#include "res/CommandIds.h"

namespace {

CDesignSelectDialog::ApplyHandler& SharedHandler()
{
    static CDesignSelectDialog::ApplyHandler handler;
    return handler;
}

} // namespace

CViewDesign::CViewDesign(QWidget* parent) : CViewDesign(nullptr, nullptr, parent)
{ }

CViewDesign::CViewDesign(CDesignSelectDialog* page, QWidget* body, QWidget* parent)
    : CSidePanelView(QStringLiteral("デザイン選択"), parent),
      m_page(page ? page : new CDesignSelectDialog), m_body(body ? body : m_page)
{
    // The handler is looked up at call time, so one installed after the panel was built still
    // works; without one the result is 0.
    m_page->SetApplyHandler([](const QString& path) {
        const auto& handler = SharedHandler();
        return handler ? handler(path) : 0;
    });
    HostWidget(m_body);
}

void CViewDesign::SetApplyHandler(CDesignSelectDialog::ApplyHandler handler)
{
    SharedHandler() = std::move(handler);
}

void CViewDesign::OnPanelMessage(UINT message)
{
    CSidePanelView::OnPanelMessage(message);
    if (message == WM_PANEL_FILL_DESIGNS)
        Refresh(0);
}

void CViewDesign::Refresh(int)
{
    m_page->Refresh();
}
