#include "CPrintPanelSite.h"

#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "model/CPersonDataList.h"
#include "platform/Profile.h"
#include "res/StringTable.h"
#include "sheets/CViewPrint.h"

#include <QDir>
#include <QFileInfo>

CQuorvi3View* CPrintPanelSite::View() const
{
    return m_pDoc ? dynamic_cast<CQuorvi3View*>(m_pDoc->GetCanvasView()) : nullptr;
}

CPrintSettings CPrintPanelSite::GetPrintSettings()
{
    return m_pDoc ? m_pDoc->GetPrintSettings() : CPrintSettings();
}

void CPrintPanelSite::SetPrintSettings(const CPrintSettings& settings)
{
    if (m_pDoc && !(settings == m_pDoc->GetPrintSettings()))
        m_pDoc->SetPrintSettings(settings);
}

void CPrintPanelSite::GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed)
{
    frameKind = guideLines = bleed = 0;
    if (m_pDoc)
        m_pDoc->GetPrintFrameOptions(frameKind, guideLines, bleed);
}

void CPrintPanelSite::SetPrintFrameOptions(int frameKind, int guideLines, int bleed, int copies)
{
    if (m_pDoc)
        m_pDoc->SetPrintFrameOptions(frameKind, guideLines, bleed, copies);
}

int CPrintPanelSite::GetLabelCount()
{
    return m_pDoc ? m_pDoc->GetPaper().GetLabelCount() : 0;
}

CPersonDataList* CPrintPanelSite::GetPersonDataList()
{
    if (CQuorvi3View* view = View())
        return view->GetRecordStore();
    CQuorvi3App* app = QuorviApp();
    return app ? &app->m_persons : nullptr;
}

void CPrintPanelSite::RecordsChanged()
{
    if (!m_pDoc)
        return;
    m_pDoc->InvalidateMergeFrames();
    m_pDoc->UpdatePatternStatus();
}

int CPrintPanelSite::CheckPersonsToPrint()
{
    return m_pDoc ? m_pDoc->CheckPersonsToPrint() : 0;
}

void CPrintPanelSite::EnablePrintCheck(int enable)
{
    if (m_pDoc)
        m_pDoc->EnablePrintCheck(enable);
}

int CPrintPanelSite::IsEpsonRollPrint()
{
    return m_pDoc ? m_pDoc->IsEpsonRollPrint() : 0;
}

int CPrintPanelSite::IsBjPhotoPrint()
{
    return m_pDoc ? m_pDoc->IsBjPhotoPrint() : 0;
}

int CPrintPanelSite::GetOrientation()
{
    return m_pDoc ? m_pDoc->GetOrientation() : 1;
}

int CPrintPanelSite::GetRollPrintOffset()
{
    const std::string text = CProfile::GetProfileString(QStringLiteral("Config"),
                                                        QStringLiteral("RollPrintOffset"), "25");
    return CViewPrint::ParseOffset(QString::fromStdString(text));
}

int CPrintPanelSite::NeedsBuiltInOffsets()
{
    // The marker file in the program folder switches the correction on.
    CQuorvi3App* app = QuorviApp();
    if (!app || app->m_strProgramFolder.isEmpty())
        return 0;
    return QFileInfo::exists(QDir(app->m_strProgramFolder).filePath(QStringLiteral("TPrnOffs.DAT")))
        ? 1
        : 0;
}

int CPrintPanelSite::GetOverhang()
{
    // The photo-paper adapter has no overhang query on this platform.
    return -1;
}

void CPrintPanelSite::SetPrintCopies(int copies)
{
    if (m_pDoc)
        m_pDoc->SetPrintCopies(copies);
}

void CPrintPanelSite::HandOverPrinterSetup(int /*rollCopies*/, int /*copies*/)
{
    // The printer adapters keep no driver setup of their own here: the application's printer
    // is used as it stands.
}

int CPrintPanelSite::SendPrintCommand()
{
    CQuorvi3View* view = View();
    return view ? view->OnFilePrint() : 0;
}

void CPrintPanelSite::RepaintCanvas()
{
    if (CQuorvi3View* view = View())
        view->update();
}

void CPrintPanelSite::ShowMessage(UINT id)
{
    AfxMessageBox(id, MB_OK);
}
