// The canvas view tells the side panel about selection changes and picks the panel of the
// selected part's kind.
#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPage.h"
#include "model/CTxPolyParts.h"
#include "sheets/CSidePanelView.h"
#include "sheets/CViewArtText.h"
#include "sheets/CViewDesign.h"
#include "sheets/CViewFigure.h"
#include "sheets/CViewFrame.h"
#include "sheets/CViewImage.h"
#include "sheets/CViewPhoto.h"
#include "sheets/CViewQrCode.h"
#include "sheets/CViewStamp.h"
#include "sheets/CViewText.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxStampParts.h"

void CQuorvi3View::SyncSidePanel()
{
    auto* frame = dynamic_cast<CMainFrame*>(window());
    if (!frame || m_bSheetMode || !m_pCurrentPage)
        return;
    CSidePanelView* shown = frame->GetPanelView();
    // The panel follows the part selected first of those still selected (the selection's tail):
    // adding parts with Shift, or selecting all, keeps it on the part the user began with.
    CTxParts* p =
        m_pCurrentPage->GetSelection().empty() ? nullptr : m_pCurrentPage->GetSelection().back();
    auto* image = dynamic_cast<CTxImageParts*>(p);
    if ((!p || (image && image->IsDecorativeFrame())) && dynamic_cast<CViewPhoto*>(shown))
        p = GetFrameImageParts();

    // Shows the panel (when another is shown) and hands it the part.
    auto route = [&](auto* current, CMainFrame::EPanel kind) {
        if (!current) {
            frame->ShowPanel(kind);
            shown = frame->GetPanelView();
        }
        if (shown)
            shown->OnSelectionChanged(p);
    };

    // The panels whose sheets edit the selected parts.
    const bool editsParts = dynamic_cast<CViewText*>(shown) || dynamic_cast<CViewArtText*>(shown) ||
        dynamic_cast<CViewFrame*>(shown) || dynamic_cast<CViewFigure*>(shown) ||
        dynamic_cast<CViewImage*>(shown) || dynamic_cast<CViewStamp*>(shown) ||
        dynamic_cast<CViewQrCode*>(shown);

    if (!p) {
        if (editsParts || dynamic_cast<CViewPhoto*>(shown) || dynamic_cast<CViewDesign*>(shown))
            shown->OnSelectionChanged(nullptr);
        return;
    }
    if (auto* f = dynamic_cast<CTxFrameParts*>(p)) {
        if (f->IsImageKind() || IsPhoneBookQrFrame(f))
            route(dynamic_cast<CViewQrCode*>(shown), CMainFrame::EPanel::QrCode);
        else
            route(dynamic_cast<CViewText*>(shown), CMainFrame::EPanel::Text);
    } else if (dynamic_cast<CTxArtTextParts*>(p)) {
        route(dynamic_cast<CViewArtText*>(shown), CMainFrame::EPanel::ArtText);
    } else if (dynamic_cast<CTxLineParts*>(p) || dynamic_cast<CTxFigParts*>(p) ||
               dynamic_cast<CTxPolyParts*>(p) || dynamic_cast<CTxBezierParts*>(p)) {
        route(dynamic_cast<CViewFigure*>(shown), CMainFrame::EPanel::Figure);
    } else if (image) {
        if (image->IsDecorativeFrame()) {
            if (m_pDoc && m_pDoc->GetPrintSettings().GetPhotoCard())
                route(dynamic_cast<CViewPhoto*>(shown), CMainFrame::EPanel::Photo);
            else
                route(dynamic_cast<CViewDesign*>(shown), CMainFrame::EPanel::Design);
        } else {
            route(dynamic_cast<CViewImage*>(shown), CMainFrame::EPanel::Image);
        }
    } else if (dynamic_cast<CTxStampParts*>(p)) {
        route(dynamic_cast<CViewStamp*>(shown), CMainFrame::EPanel::Stamp);
    } else if (editsParts) {
        // Any other kind (text, barcodes, numbering, groups, embedded objects): the panel stays
        // and keeps the values it shows, but stops editing the part it had. That part is no
        // longer the one the user works on, and an undo may delete it.
        shown->OnSelectionChanged(p);
    }
}
