#include "CPrintPanelSite.h"

#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "graphics/CArchive.h"
#include "model/CPersonDataList.h"
#include "platform/CWindowSaveSite.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "print/CBJPrinterSetting.h"
#include "print/CEPPrinterSetting.h"
#include "print/CPrintSetupDlg.h"
#include "res/StringTable.h"
#include "sheets/CViewPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

CPrintPanelSite::CPrintPanelSite(CQuorvi3Doc* doc) : m_pDoc(doc)
{
    if (CPersonDataList* store = GetPersonDataList()) {
        CWindowSaveSite site(Window());
        store->ReadAgain(site);
    }
}

QWidget* CPrintPanelSite::Window() const
{
    if (CQuorvi3View* view = View())
        return view;
    CQuorvi3App* app = QuorviApp();
    return app ? app->GetMainWindow() : nullptr;
}

CQuorvi3View* CPrintPanelSite::View() const
{
    return m_pDoc ? dynamic_cast<CQuorvi3View*>(m_pDoc->GetCanvasView()) : nullptr;
}

CPrintSettings CPrintPanelSite::GetPrintSettings()
{
    return m_pDoc ? m_pDoc->GetPrintSettings() : CPrintSettings();
}

namespace {

// The bytes of the print settings that the document file keeps.
QByteArray StoredForm(const CPrintSettings& settings)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    settings.Write(ar, 0);
    ar.Close();
    return bytes;
}

} // namespace

void CPrintPanelSite::SetPrintSettings(const CPrintSettings& settings)
{
    if (!m_pDoc || settings == m_pDoc->GetPrintSettings())
        return;
    // The offsets are saved with the document: their change asks for a save. The sides are
    // not kept in the file.
    const bool stored = StoredForm(settings) != StoredForm(m_pDoc->GetPrintSettings());
    m_pDoc->SetPrintSettings(settings);
    if (stored)
        m_pDoc->SetModifiedFlag();
}

void CPrintPanelSite::SetPrintSettingsForJob(const CPrintSettings& settings)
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

std::vector<int> CPrintPanelSite::GetPrintLabels()
{
    return m_pDoc ? m_pDoc->GetPrintLabels() : std::vector<int>();
}

void CPrintPanelSite::SetPrintLabels(const std::vector<int>& marks)
{
    if (m_pDoc)
        m_pDoc->SetPrintLabels(marks);
}

int CPrintPanelSite::RunDialog(QDialog& dialog)
{
    return CQuorvi3View::RunDialog(dialog);
}

int CPrintPanelSite::GetPagePerBlock()
{
    return m_pDoc ? m_pDoc->m_bPagePerBlock : 0;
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
    // The marks are the user's choice of persons: they are kept in the record file, as the
    // person chooser keeps them, so that reopening and printing from the command line see them.
    // A refused save is said once while the panel is shown, not again at every tick.
    CQuorvi3App* app = QuorviApp();
    CWindowSaveSite site(Window());
    if (app && GetPersonDataList() == &app->m_persons && !app->m_persons.Save(site) &&
        !m_bSaveRefusalShown) {
        m_bSaveRefusalShown = true;
        ShowMessageBox(app->m_persons.SaveFailureText(), MB_OK, 42251);
    }
}

const CPaperInfo* CPrintPanelSite::GetPaper()
{
    return m_pDoc ? &m_pDoc->GetPaper() : nullptr;
}

QString CPrintPanelSite::GetPrinterName()
{
    CQuorvi3App* app = QuorviApp();
    QPrinter* printer = app ? app->GetPrinter() : nullptr;
    if (!printer)
        return QString();
    if (printer->outputFormat() == QPrinter::PdfFormat)
        return CPrintSetupDlg::PdfPrinterName();
    return printer->printerName();
}

int CPrintPanelSite::DoPrinterSetup()
{
    CQuorvi3App* app = QuorviApp();
    return app ? app->DoPrinterSetup() : 0;
}

bool CPrintPanelSite::GetPrintableArea(RECT& area)
{
    CQuorvi3App* app = QuorviApp();
    if (!app || !app->m_bPrinterInfo)
        return false;
    area.left = app->m_nPhysOffsetX;
    area.top = app->m_nPhysOffsetY;
    area.right = area.left + app->m_nPrintableWidth;
    area.bottom = area.top + app->m_nPrintableHeight;
    return true;
}

int CPrintPanelSite::CheckPersonsToPrint()
{
    if (CPersonDataList* store = GetPersonDataList()) {
        CWindowSaveSite site(Window());
        store->ReadAgain(site);
    }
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
    // The overhang of the photo-paper adapter as a signed 16-bit value: -1 when the queue
    // cannot tell.
    CQuorvi3App* app = QuorviApp();
    if (!app || app->m_nUtilityMode != CQuorvi3App::kUtilityBj || !app->GetBj())
        return -1;
    return int(short(app->GetBj()->GetOverhang()));
}

void CPrintPanelSite::SetPrintCopies(int copies)
{
    if (m_pDoc)
        m_pDoc->SetPrintCopies(copies);
}

void CPrintPanelSite::HandOverPrinterSetup(int rollCopies, int copies)
{
    CQuorvi3App* app = QuorviApp();
    if (!app)
        return;
    switch (app->m_nUtilityMode) {
    case CQuorvi3App::kUtilityEpson: {
        CEPPrinterSetting* epson = app->GetEpson();
        if (!epson || !epson->IsAttached())
            return;
        // A roll print is repeated by the driver; any other job is repeated by the print loop,
        // so the driver prints each sheet once (copies left from an earlier roll print would
        // multiply the loop's).
        epson->SetCopies(rollCopies ? copies : 1);
        app->SetDevMode(CQuorvi3App::kUtilityEpson, epson->PrinterName(),
                        std::make_unique<CPrinterDriverState>(epson->State()));
        break;
    }
    case CQuorvi3App::kUtilityBj:
        if (CBJPrinterSetting* bj = app->GetBj()) {
            // No copy: the application's settings stay as they were.
            if (std::unique_ptr<CPrinterDriverState> copy = bj->GetDevModeCopy())
                app->SetDevMode(CQuorvi3App::kUtilityBj, bj->PrinterName(), std::move(copy));
        }
        break;
    default: break;
    }
}

int CPrintPanelSite::SendPrintCommand()
{
    CQuorvi3View* view = View();
    const int printed = view ? view->OnFilePrint() : 0;
    // The handed-over settings served this job only.
    if (CQuorvi3App* app = QuorviApp())
        app->SetDevMode(CQuorvi3App::kUtilityNone, QString(), nullptr);
    return printed;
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

void CPrintPanelSite::ShowMessageText(const QString& text)
{
    AfxMessageBox(text, MB_OK);
}
