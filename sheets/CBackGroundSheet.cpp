#include "CBackGroundSheet.h"

#include "CBackGroundColorPage.h"
#include "CBackGroundGradPage.h"
#include "CBackGroundStylePage.h"

#include "model/CTxBackGround.h"

#include <memory>

CBackGroundSheet::CBackGroundSheet(Host host, QWidget* parent)
    : CTxPropertySheet(parent), m_host(std::move(host))
{
    m_color = new CBackGroundColorPage;
    m_grad = new CBackGroundGradPage;
    m_style = new CBackGroundStylePage;
    AddPage(m_color);
    AddPage(m_grad);
    AddPage(m_style);
}

bool CBackGroundSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxBackGround*>(part) != nullptr;
}

void CBackGroundSheet::Reload()
{
    CTxParts* bg = m_host.getBackGround ? m_host.getBackGround() : nullptr;
    if (auto* background = dynamic_cast<CTxBackGround*>(bg)) {
        // Only the background itself: it is never part of the selection.
        SetEditedParts({background});
        CTxPropertySheet::LoadFromParts(background);
    } else {
        ResetToDefaults();
    }
}

void CBackGroundSheet::OnInitDialog()
{
    Reload();
}

void CBackGroundSheet::OnSelectionChanged(CTxParts*)
{
    // The selection is not what the sheet edits, but a change of card face comes this way.
    Reload();
}

void CBackGroundSheet::ApplyToSelection(int)
{
    m_lastResult = 0;
    const int kind = m_pendingKind;
    m_pendingKind = -1;
    if (!m_host.setBackGround)
        return;
    std::unique_ptr<CTxBackGround> copy;
    CTxParts* present = m_host.getBackGround ? m_host.getBackGround() : nullptr;
    if (auto* bg = dynamic_cast<CTxBackGround*>(present)) {
        copy.reset(static_cast<CTxBackGround*>(bg->Clone(0)));
    } else {
        if (!m_host.labelRect)
            return;
        copy = std::make_unique<CTxBackGround>();
        copy->SetArea(m_host.labelRect());
        copy->GetPaintStyle().fillKind = 1;
    }
    StoreToParts(copy.get());
    if (kind >= 0)
        copy->GetPaintStyle().fillKind = kind;
    if (!m_host.setBackGround(copy.get()))
        return; // the copy is deleted; the page keeps its background
    copy.release();
    m_lastResult = 1;
    Reload();
}
