/*
 * Keeps one working copy of an art text's settings, m_settings, which the five art pages read and
 * change. A selected art text is copied into it by LoadFromParts and spread to the pages. A change
 * on a page comes back through ApplyToSelection, which saves an undo step, has StoreToParts write
 * the copy into the text and asks the site to update it. m_part is the text being edited; while it
 * is null, changes stay in the working copy.
 */
#include "CArtSheet.h"

#include "CArt3DPage.h"
#include "CArtDecoPage.h"
#include "CArtOtlPage.h"
#include "CArtShapePage.h"
#include "CArtTextPage.h"
#include "CBlockEffectPage.h"
#include "CViewArtText.h"
#include "TextPageSupport.h"

#include "platform/CDC.h"
#include "platform/CImeHelper.h"
#include "text/CTxArtTextParts.h"

#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>

CArtSheet::CArtSheet(CViewArtText* panel, QWidget* parent)
    : CTxPropertySheet(parent), m_panel(panel)
{
    // The record must be filled before the pages exist, as they read it when they load.
    SetDefaults();
    m_text = new CArtTextPage(this);
    m_shape = new CArtShapePage(this);
    m_deco = new CArtDecoPage(this);
    m_outline = new CArtOtlPage(this);
    m_3d = new CArt3DPage(this);
    m_effect = new CBlockEffectPage;
    AddPage(m_text);
    AddPage(m_shape);
    AddPage(m_deco);
    AddPage(m_outline);
    AddPage(m_3d);
    AddPage(m_effect);
    // The block-effect page switches them itself.
    for (CTxPropertyPage* page :
         {static_cast<CTxPropertyPage*>(m_text), static_cast<CTxPropertyPage*>(m_shape),
          static_cast<CTxPropertyPage*>(m_deco), static_cast<CTxPropertyPage*>(m_outline),
          static_cast<CTxPropertyPage*>(m_3d)})
        textpage::SwitchAcceleratorsInFields(page);
    // Must follow the creation of all five art pages: DistributeToPages tests m_text alone and
    // then uses the others too.
    DistributeToPages();
    m_ime = std::make_unique<CImeHelper>(this, 1, 1);
    m_text->TextEdit()->installEventFilter(this);
    // The signal comes after the tab has changed, so a refusal means going back. Signals are
    // blocked for that, or the return would run this check again, and m_activePage is therefore
    // restored by hand.
    connect(TabControl(), &QTabWidget::currentChanged, this, [this](int page) {
        const int left = m_activePage;
        m_activePage = page;
        if (left != page && !OnKillActive(left)) {
            const QSignalBlocker block(TabControl());
            TabControl()->setCurrentIndex(left);
            m_activePage = left;
        }
    });
}

bool CArtSheet::OnKillActive(int page)
{
    if (page == TabControl()->indexOf(m_text))
        return m_text->CanLeave();
    if (page == TabControl()->indexOf(m_3d))
        return m_3d->CanLeave();
    return true;
}

// Defined here, where CImeHelper is a complete type, so that m_ime can delete it.
CArtSheet::~CArtSheet() = default;

// The input mode is changed while the text field has the focus and restored when it leaves. The
// event itself still goes on to the base.
bool CArtSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (m_ime && m_text && watched == m_text->TextEdit()) {
        if (event->type() == QEvent::FocusIn)
            m_ime->SetConversionMode(2, 1, m_text->TextEdit(), 0);
        else if (event->type() == QEvent::FocusOut)
            m_ime->RestoreState();
    }
    return CTxPropertySheet::eventFilter(watched, event);
}

void CArtSheet::SetDefaults()
{
    m_settings = DefaultArtTextSettings();
}

bool CArtSheet::Accepts(CTxParts* part) const
{
    return dynamic_cast<CTxArtTextParts*>(part) != nullptr;
}

void CArtSheet::DistributeToPages()
{
    if (!m_text)
        return;
    m_text->LoadValues();
    m_shape->LoadValues();
    m_deco->LoadValues();
    m_outline->LoadValues();
    m_3d->LoadValues();
}

void CArtSheet::StoreToParts(CTxParts* part)
{
    auto* art = dynamic_cast<CTxArtTextParts*>(part);
    if (!art)
        return;
    // The art pages write into the working record as they change; the block-effect page's
    // fields go through the base.
    if (art->GetLayoutScale() <= 0.0)
        art->SetLayoutScale(kLayoutScale);
    // Every mode other than 1 counts as 0.
    const BYTE mode = m_settings.engineMode == 1 ? 1 : 0;
    // The whole record is replaced first; if the part's engine runs in another mode, SetSettings
    // then sets it up anew from that record.
    art->Settings() = m_settings;
    if (art->GetEngineMode() != mode) {
        // The engine of the new mode starts from the record.
        art->SetSettings(*GetScreenDC(), m_settings, art->GetLayoutScale());
    }
    art->SyncEngineSettings();
    CTxPropertySheet::StoreToParts(part);
}

void CArtSheet::LoadFromParts(CTxParts* part)
{
    auto* art = dynamic_cast<CTxArtTextParts*>(part);
    if (!art)
        return;
    m_part = art;
    m_settings = art->GetSettings();
    // The mode is taken from the part's engine and overrides the one in the copied record.
    m_settings.engineMode = art->GetEngineMode();
    CTxPropertySheet::LoadFromParts(part); // the block effect
    DistributeToPages();
}

// With nothing selected the pages go back to the defaults. For a part of another type m_part is
// cleared but the art pages keep their values, and the base handles the part.
void CArtSheet::OnSelectionChanged(CTxParts* part)
{
    if (!part) {
        m_part = nullptr;
        SetDefaults();
        CTxPropertySheet::OnSelectionChanged(nullptr);
        DistributeToPages();
    } else if (Accepts(part)) {
        LoadFromParts(part);
    } else {
        m_part = nullptr;
        CTxPropertySheet::OnSelectionChanged(part);
    }
}

void CArtSheet::ApplyToSelection(int)
{
    if (!m_part || !Site())
        return;
    // The undo step must be saved and the old mode read before StoreToParts changes the part.
    // Going from a curve to an envelope changes the mode from 0 to 1, and UpdateParts gets 1
    // instead of 0.
    Site()->SaveUndo();
    const BYTE before = m_part->GetEngineMode();
    StoreToParts(m_part);
    Site()->UpdateParts(m_part, m_part->GetEngineMode() != before ? 1 : 0);
}

void CArtSheet::OnTextErased()
{
    if (!m_part)
        return;
    // The pointer and the edited parts are let go before the panel deletes the selection, so that
    // a later change on a page cannot write to the deleted text.
    m_part = nullptr;
    SetEditedParts({});
    if (m_panel)
        m_panel->DeleteSelection(0);
}
