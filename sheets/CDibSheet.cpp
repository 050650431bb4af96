#include "CDibSheet.h"

#include "CBlockEffectPage.h"
#include "CDibBright.h"
#include "CDibFrame.h"
#include "CDibStyle.h"
#include "CDibTrans.h"

#include "model/CTxImageParts.h"

#include <QTabWidget>

CDibSheet::CDibSheet(QWidget* parent) : CTxPropertySheet(parent)
{
    m_style = new CDibStyle;
    m_trans = new CDibTrans;
    m_frame = new CDibFrame;
    m_bright = new CDibBright;
    AddPage(m_style);
    AddPage(m_trans);
    AddPage(m_frame);
    AddPage(m_bright);
    AddPage(new CBlockEffectPage);
    ShowPages(false);
}

bool CDibSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxImageParts*>(part) != nullptr;
}

void CDibSheet::ShowPages(bool shown)
{
    setVisible(shown);
}

void CDibSheet::LoadFromParts(CTxParts* part)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    m_source = image ? image->GetDIB() : nullptr;
    CTxPropertySheet::LoadFromParts(part);
    ShowPages(image != nullptr);
}

void CDibSheet::OnSelectionChanged(CTxParts* part)
{
    CTxPropertySheet::OnSelectionChanged(part);
    if (!part || !Accepts(part)) {
        m_source = nullptr;
        ShowPages(false);
    }
}
