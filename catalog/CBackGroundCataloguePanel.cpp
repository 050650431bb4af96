/*
 * Joins the background catalogue and the background sheet in one side panel and wires them in both
 * directions. A file chosen on either catalogue page goes to the sheet's ApplyFile, and a
 * background set through the browser's target makes the sheet reload. Panel events are passed to
 * the base class first, then to the browser or the sheet.
 */
#include "CBackGroundCataloguePanel.h"

#include "CPhotoCDDialog.h"
#include "CViewerFilePage.h"
#include "CViewerThumbPage.h"

#include "platform/MessageBox.h"
#include "sheets/CBackGroundSheet.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The catalogue's background setter, followed by a reload of the sheet.
CatalogueTarget WithReload(CatalogueTarget target, std::function<void()> reload)
{
    // An empty setter stays empty, so a test for it still holds. The old setter is copied first;
    // otherwise the wrapper would call itself. The reload follows only a nonzero result.
    if (target.setBackGround) {
        auto set = target.setBackGround;
        target.setBackGround = [set, reload](CTxParts* bg) {
            const int done = set(bg);
            if (done)
                reload();
            return done;
        };
    }
    return target;
}

} // namespace

CBackGroundCataloguePanel::CBackGroundCataloguePanel(const CatalogueTarget& target, QWidget* parent)
    : CViewBackGround(parent), m_pBrowser(nullptr), m_pSheet(nullptr)
{
    CBackGroundSheet::Host host;
    host.getBackGround = target.getBackGround;
    // The sheet gets the plain setter, not the reloading one, so its own changes do not make it
    // reload itself.
    host.setBackGround = target.setBackGround;
    host.labelRect = target.labelRect;
    host.photoCdCodes = [](int size, int color, int& resolution, int& format) {
        resolution = CPhotoCDDialog::ResolutionCode(size);
        format = CPhotoCDDialog::FormatCode(color);
    };
    host.showMessage = [](const QString& text) { AfxMessageBox(text, MB_OK); };
    m_pSheet = new CBackGroundSheet(std::move(host));
    // The callbacks below may outlive the sheet; the QPointer then turns null and they do nothing.
    // The sheet has to exist before the browser, whose target captures it.
    QPointer<CBackGroundSheet> sheet = m_pSheet;
    m_pBrowser = new CCatalogueBrowser(CCatalogueBrowser::kBackground, WithReload(target, [sheet] {
                                           if (sheet)
                                               sheet->Reload();
                                       }));
    // Every picture chosen on the catalogue pages goes to the sheet, which builds the new
    // background with its pages' values.
    for (CViewerPage* page : {static_cast<CViewerPage*>(m_pBrowser->ThumbPage()),
                              static_cast<CViewerPage*>(m_pBrowser->FilePage())})
        page->m_applyFile = [sheet](const QString& path) {
            // Returns 0, nothing applied, once the sheet is gone.
            return sheet ? sheet->ApplyFile(path) : 0;
        };
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    // The browser takes the spare height; the sheet keeps its own at the left.
    layout->addWidget(m_pBrowser, 1);
    layout->addWidget(m_pSheet, 0, Qt::AlignLeft);
    HostStretched(body);
}

void CBackGroundCataloguePanel::OnPanelMessage(UINT message)
{
    CViewBackGround::OnPanelMessage(message);
    m_pBrowser->OnPanelMessage(message);
}

void CBackGroundCataloguePanel::OnInitialUpdate()
{
    CViewBackGround::OnInitialUpdate();
    // The site is set first, so that it is in place when OnInitDialog runs.
    m_pSheet->SetSite(Site());
    m_pSheet->OnInitDialog();
}

int CBackGroundCataloguePanel::OnSelectionChanged(CTxParts* part)
{
    m_pSheet->OnSelectionChanged(part);
    return 1;
}

int CBackGroundCataloguePanel::IsEditFocused() const
{
    return CViewBackGround::IsEditFocused();
}
