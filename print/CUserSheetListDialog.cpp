/*
 * Shows the user's own label sheets in a list with a preview and lets them be added, changed and
 * deleted in memory until the result is saved. EditUserSheets drives it: load, run the dialog,
 * save, and run again while saving fails. The edited sheets are in m_papers, the sheets as loaded
 * in m_base, and m_origins runs parallel to m_papers, giving each sheet's index in m_base or -1
 * for a new one. Changes made by the buttons go through ApplyEdit, which keeps the two lists in
 * step, and then FillList, which redraws rows, buttons and preview.
 */
#include "CUserSheetListDialog.h"

#include "CUserSheetEditDialog.h"

#include "model/CPaperDefFile.h"
#include "model/CUserSheetFile.h"
#include "platform/CDC.h"
#include "platform/CWindowSaveSite.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

CUserSheetListDialog::CUserSheetListDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ﾕｰｻﾞｰｼｰﾄ"));
    setObjectName(QString::number(IDD));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QLatin1Char('M')) * 22);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QString::number(IDC_PREVIEW));
    m_preview->setMinimumSize(180, 220);
    // A QLabel's size hint follows its pixmap. Ignoring it keeps a freshly drawn preview from
    // influencing the layout, which would otherwise resize the label and cause another drawing.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto makeButton = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        // The id is kept as the object name; Button() finds the button again by reading it back as
        // a number.
        b->setObjectName(QString::number(id));
        b->setAutoDefault(false);
        return b;
    };
    m_edit = makeButton(IDC_EDIT, "修正(&E)");
    m_new = makeButton(IDC_NEW, "新規作成(&N)");
    m_delete = makeButton(IDC_DELETE, "削除(&D)");
    m_ok = makeButton(IDOK, "保存して終了(&O)");
    m_ok->setDefault(true);
    m_cancel = makeButton(IDCANCEL, "キャンセル");
    auto* help = makeButton(0, "ヘルプ");
    help->setObjectName(QStringLiteral("help"));
    AttachDialogHelp(this, help, IDD);
    m_runEditor = [](QDialog& d) { return d.exec(); };

    auto* heading = new QLabel(QStringLiteral("用紙名(&S)"), this);
    heading->setBuddy(m_list);
    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(m_list);
    auto* side = new QVBoxLayout;
    side->addWidget(m_edit);
    side->addWidget(m_new);
    side->addWidget(m_delete);
    side->addStretch();
    side->addWidget(m_ok);
    side->addWidget(m_cancel);
    side->addWidget(help);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 2);
    all->addWidget(m_preview, 2);
    all->addLayout(side);

    connect(m_list, &QListWidget::currentRowChanged, this,
            &CUserSheetListDialog::OnSelectionChanged);
    connect(m_delete, &QPushButton::clicked, this, &CUserSheetListDialog::OnDelete);
    connect(m_new, &QPushButton::clicked, this, &CUserSheetListDialog::OnNew);
    connect(m_edit, &QPushButton::clicked, this, &CUserSheetListDialog::OnEdit);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CUserSheetListDialog::OnEdit);
    connect(m_ok, &QPushButton::clicked, this, &CUserSheetListDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CUserSheetListDialog::reject);
}

CUserSheetListDialog::~CUserSheetListDialog() = default;

// Reads the whole file into a throwaway list just to learn its version, which stays 0 if the
// reader sets none. The range is wider than in LoadPaperFile: 0x501 passes here, but gives 0
// there.
bool CUserSheetListDialog::IsUserPaperFile(const QString& name)
{
    if (CPaperDefFile::TextPath(name).isEmpty())
        return false;
    CPaperInfoList ignored;
    WORD version = 0;
    CPaperDefFile::ReadText(name, ignored, &version, 0x500, 0x502);
    return version >= 0x500 && version <= 0x502;
}

// Appends the file's sheets, or replaces everything when clear is set. Clearing comes before the
// checks, so a failed load with clear leaves the lists empty. Returns 1 for a readable file even
// if it holds no sheets.
int CUserSheetListDialog::LoadPaperFile(const QString& name, int clear)
{
    if (clear) {
        m_papers.clear();
        m_base.clear();
        m_origins.clear();
        m_nSelected = 0;
        // The user file as the edit starts from it: looked at before anything is read, so that
        // a save that comes between is taken for a change.
        m_userFile =
            HasResString(42057) ? CProgramFolder::UserFilePath(ResString(42057)) : QString();
        m_userFileStamp = FileStamp::OfPath(m_userFile);
    }
    if (CPaperDefFile::TextPath(name).isEmpty())
        return 0;
    WORD version = 0;
    CPaperInfoList read;
    std::vector<std::string> refused;
    CPaperDefFile::ReadText(name, read, &version, 0x500, 0x500, &refused);
    if (version != 0x500)
        return 0;
    CPaperDefFile::ReportRefused(name, refused);
    for (auto& p : read) {
        // The index is taken before m_base grows, so it names the entry pushed next: three sheets
        // get 0, 1, 2, and a further load without clear goes on at 3. The copy for m_base must be
        // made before p is moved away.
        m_origins.push_back(int(m_base.size()));
        m_base.push_back(std::make_unique<CPaperInfo>(*p));
        m_papers.push_back(std::move(p));
    }
    // Before the dialog is shown, filling is left to showEvent.
    if (m_list->isVisible())
        FillList();
    return 1;
}

int CUserSheetListDialog::SavePaperFile(const QString& name)
{
    CWaitCursor wait;
    const QString path = CProgramFolder::UserFilePath(name);
    // A file other than the one the edit started from is taken as it is now.
    const FileStamp start = path == m_userFile ? m_userFileStamp : FileStamp::OfPath(path);
    // Emptied so that a reason from an earlier attempt isn't shown for this one.
    m_strSaveFailure.clear();
    CWindowSaveSite site(this);
    return CUserSheetFile::Save(site, path, {&m_base, start, &m_papers, &m_origins},
                                &m_strSaveFailure)
        ? 1
        : 0;
}

// Returns true only once the sheets are saved; a missing file name or Cancel gives false.
bool CUserSheetListDialog::EditUserSheets(QWidget* parent, const std::function<int(QDialog&)>& run)
{
    if (!HasResString(42057)) {
        AfxMessageBox("Unknow user sheet file!!", MB_OK);
        return false;
    }
    const QString user = ResString(42057);
    CUserSheetListDialog dlg(parent);
    // The second name is a fallback for reading only: saving still goes to the first. If neither
    // loads, the dialog opens with an empty list after the message.
    if (!dlg.LoadPaperFile(user, 1) && !dlg.LoadPaperFile(ResString(42058), 1))
        AfxMessageBox(42037, MB_OK);
    for (;;) {
        if (run(dlg) != QDialog::Accepted)
            return false;
        if (dlg.SavePaperFile(user))
            return true;
        // The list stays as edited: the user may try again or give up with Cancel.
        if (dlg.m_strSaveFailure.isEmpty())
            AfxMessageBox(42039, MB_OK);
        else
            ShowMessageBox(ResString(42039) + QLatin1Char('\n') + dlg.m_strSaveFailure, MB_OK,
                           42039);
    }
}

// For kDelete, paper must be a pointer out of m_papers, since it is matched by address, and it
// dangles afterwards. The other actions copy from it, so a sheet owned by an editor will do.
void CUserSheetListDialog::ApplyEdit(const CPaperInfo* paper, int action)
{
    if (!paper)
        return;
    switch (action) {
    case kAdd:
        m_papers.push_back(std::make_unique<CPaperInfo>(*paper));
        m_origins.push_back(-1);
        m_nSelected = int(m_papers.size()) - 1;
        break;
    case kDelete:
        for (auto it = m_papers.begin(); it != m_papers.end(); ++it) {
            if (it->get() == paper) {
                // The origin goes first, because erasing from m_papers invalidates the iterator
                // its position is computed from. Deleting the second of origins 0, 1, 2 leaves 0,
                // 2, so the remaining sheets still point at their loaded versions.
                m_origins.erase(m_origins.begin() + (it - m_papers.begin()));
                m_papers.erase(it);
                break;
            }
        }
        m_nSelected = 0;
        break;
    case kReplace:
        if (CPaperInfo* selected = GetSelectedPaper())
            *selected = *paper;
        break;
    default: return;
    }
    m_bModified = 1;
}

// The result belongs to m_papers. An index of 0 in an empty list, or -1 from a list without a
// current row, gives null.
CPaperInfo* CUserSheetListDialog::GetSelectedPaper() const
{
    if (m_nSelected < 0 || std::size_t(m_nSelected) >= m_papers.size())
        return nullptr;
    return m_papers[std::size_t(m_nSelected)].get();
}

void CUserSheetListDialog::FillList()
{
    // clear() and setCurrentRow() emit currentRowChanged; without this flag OnSelectionChanged
    // would overwrite m_nSelected in the middle of the refill.
    m_filling = true;
    m_list->clear();
    for (const auto& p : m_papers)
        m_list->addItem(cp932::ToQString(p->m_strProductName));
    // Brings the selection back into range: index 5 with three rows becomes 2, and an empty list
    // gives -1, then 0.
    if (m_nSelected >= m_list->count())
        m_nSelected = m_list->count() - 1;
    if (m_nSelected < 0)
        m_nSelected = 0;
    m_list->setCurrentRow(m_papers.empty() ? -1 : m_nSelected);
    m_filling = false;
    // The selection signal was ignored during the fill, so its follow-up work is done here.
    UpdateButtons();
    InvalidatePreview();
}

QPushButton* CUserSheetListDialog::Button(int id) const
{
    for (QPushButton* b : {m_ok, m_cancel, m_edit, m_new, m_delete})
        if (b->objectName().toInt() == id)
            return b;
    return nullptr;
}

void CUserSheetListDialog::UpdateButtons()
{
    const bool selected = GetSelectedPaper() != nullptr;
    m_delete->setEnabled(selected);
    m_edit->setEnabled(selected);
}

void CUserSheetListDialog::OnSelectionChanged()
{
    if (m_filling)
        return;
    const int row = m_list->currentRow();
    if (row == m_nSelected)
        return;
    m_nSelected = row;
    UpdateButtons();
    InvalidatePreview();
}

void CUserSheetListDialog::OnDelete()
{
    CPaperInfo* paper = GetSelectedPaper();
    if (!paper || AfxMessageBox(42104, MB_YESNO) != IDYES)
        return;
    ApplyEdit(paper, kDelete);
    FillList();
}

void CUserSheetListDialog::OnNew()
{
    CUserSheetEditDialog editor(this);
    editor.m_nNewMode = 1;
    // Set before the editor runs, giving it the present list, unsaved changes included.
    editor.m_pUserSheets = &m_papers;
    if (m_runEditor(editor) != QDialog::Accepted)
        return;
    ApplyEdit(&editor.m_paper, kAdd);
    FillList();
}

void CUserSheetListDialog::OnEdit()
{
    CPaperInfo* paper = GetSelectedPaper();
    if (!paper)
        return;
    CUserSheetEditDialog editor(this);
    editor.m_nNewMode = 0;
    editor.m_pUserSheets = &m_papers;
    // The editor works on a copy, so Cancel leaves the listed sheet untouched.
    editor.m_paper = *paper;
    if (m_runEditor(editor) != QDialog::Accepted)
        return;
    ApplyEdit(&editor.m_paper, kReplace);
    FillList();
}

// Only closes the dialog; EditUserSheets writes the file after the run returns.
void CUserSheetListDialog::accept()
{
    QDialog::accept();
}

void CUserSheetListDialog::reject()
{
    // The flag stays set after a failed save, so Cancel in the next round still asks before
    // dropping the changes.
    if (m_bModified && AfxMessageBox(42098, MB_YESNO) != IDYES)
        return;
    QDialog::reject();
}

// Runs again when the dialog reopens after a failed save; the rows are rebuilt from m_papers and
// the selection is kept.
void CUserSheetListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillList();
}

void CUserSheetListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    InvalidatePreview();
}

QImage CUserSheetListDialog::RenderPreview(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    CDC dc;
    if (!dc.AttachImage(&image))
        return image;
    // For 180 by 220 pixels the white area is 2,2 to 178,218, and the sheet is drawn inside 5,5 to
    // 175,215.
    RECT rc{2, 2, size.width() - 2, size.height() - 2};
    CBrush white(RGB(255, 255, 255));
    dc.FillRect(&rc, &white);
    rc = RECT{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
    if (const CPaperInfo* paper = GetSelectedPaper()) {
        paper->SetupPreviewDC(&dc, rc, nullptr, 1);
        paper->DrawSheetPreview(&dc, rc, 1, 0, nullptr, 1, nullptr, 0);
    }
    // The dc draws into image, so it is released before the image is handed out.
    dc.DeleteDC();
    return image;
}

void CUserSheetListDialog::InvalidatePreview()
{
    const QSize size = m_preview->size();
    // The margins of RenderPreview take 5 pixels on each side, so 12 is the size that still leaves
    // 2 pixels to draw in.
    if (size.width() < 12 || size.height() < 12)
        return;
    m_preview->setPixmap(QPixmap::fromImage(RenderPreview(size)));
}
