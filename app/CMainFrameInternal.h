// Internals shared by the files of the main frame (CMainFrame*.cpp): what the catalogue and
// photo panels reach of the document, and the panel toolbar's pictures. Nothing outside
// app/CMainFrame*.cpp includes this file.
#pragma once

#include "CMainFrame.h"

#include "catalog/CatalogueTarget.h"
#include "catalog/PhotoTarget.h"

class CQuorvi3Doc;
class ICanvasView;

namespace mainframedetail {

// What the catalogue panels and dropped catalogue pictures reach of the document.
CatalogueTarget CatalogueTargetOf(CQuorvi3Doc* doc, ICanvasView* view);
// What the design and photo panels reach of the document.
PhotoTarget PhotoTargetOf(CQuorvi3Doc* doc, ICanvasView* view);

// Panel toolbar: command, normal, on-state and disabled picture ids (photo-card design button:
// 370, 371, 372; sheet button on-state 377 in state 1, 355 in state 2).
struct PanelButtonDef {
    UINT id;
    int normal, on, disabled;
};
// The panel toolbar's pictures of a command; null for a command without one.
const PanelButtonDef* FindPanelButton(UINT id);

} // namespace mainframedetail
