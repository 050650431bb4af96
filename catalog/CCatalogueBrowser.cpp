/*
 * Builds the two-tab picture chooser and links its pages to the card. The constructor gives both
 * pages the same mode, folders and index name, and routes their insert requests to InsertFile,
 * where the button's path through OnInsert also ends. Each page starts its listing late: the
 * catalogue page on panel message 0x402, the file page when its tab is brought forward.
 */
#include "CCatalogueBrowser.h"

#include "CViewerFilePage.h"
#include "CViewerThumbPage.h"

#include "model/CTxBackGround.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CCatalogueBrowser::CCatalogueBrowser(EKind kind, const CatalogueTarget& target, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_target(target)
{
    setObjectName(QStringLiteral("CCatalogueBrowser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pButtonRow = new QHBoxLayout;
    m_pButtonRow->setSpacing(8);
    // This stretch stays the last entry of the row; AddToButtonRow relies on that.
    m_pButtonRow->addStretch(1);
    layout->addLayout(m_pButtonRow);
    // For backgrounds there is no such button, and InsertButton() returns null.
    if (kind == kIllustration) {
        m_pInsert = new QPushButton(QStringLiteral("挿入"));
        m_pInsert->setObjectName(QStringLiteral("insert"));
        m_pInsert->setFixedSize(72, 20 + 4);
        AddToButtonRow(m_pInsert);
        connect(m_pInsert, &QPushButton::clicked, this, [this] { OnInsert(); });
    }
    m_pTabs = new QTabWidget;
    m_pThumb = new CViewerThumbPage;
    m_pFile = new CViewerFilePage;
    const int background = kind == kBackground ? 1 : 0;
    m_pThumb->SetBackgroundMode(background);
    m_pFile->SetBackgroundMode(background);
    QString first, second;
    GetCatalogFolders(kind, first, second);
    const QString index = background ? QStringLiteral("bkg.idx") : QStringLiteral("illust.idx");
    m_pThumb->SetCatalogFolders(first, second, index);
    m_pFile->SetCatalogFolders(first, second, index);
    // In background mode the owner sets the pages' m_applyFile (the background sheet builds
    // the new background).
    for (CViewerPage* page :
         {static_cast<CViewerPage*>(m_pThumb), static_cast<CViewerPage*>(m_pFile)})
        page->m_insertFile = [this](const QString& path) { InsertFile(path); };
    m_pTabs->addTab(m_pThumb, ResString(background ? 42254 : 42255));
    m_pTabs->addTab(m_pFile, QStringLiteral(" ファイル "));
    layout->addWidget(m_pTabs, 1);
    // The file page lists its drives when it is first shown.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 1 is the file page because it is added second; GetChosenFile depends on the same
        // order. Initialise is called at each switch to the tab, not just the first.
        if (index == 1)
            m_pFile->Initialise();
    });
}

CCatalogueBrowser::~CCatalogueBrowser() = default;

void CCatalogueBrowser::AddToButtonRow(QWidget* button)
{
    button->setParent(this);
    // Inserts before the trailing stretch: with one button present the count is 2, so the next
    // goes to index 1, right of it.
    m_pButtonRow->insertWidget(m_pButtonRow->count() - 1, button);
    // setParent hides a widget, so it has to be shown again.
    button->show();
}

void CCatalogueBrowser::OnPanelMessage(UINT message)
{
    // Other panel messages are ignored.
    if (message == 0x402)
        m_pThumb->StartBrowsing();
}

QString CCatalogueBrowser::GetChosenFile() const
{
    if (m_pTabs->currentIndex() == 0)
        return m_pThumb->GetChosenFile();
    if (m_pTabs->currentIndex() == 1)
        return m_pFile->GetChosenFile();
    return {};
}

int CCatalogueBrowser::OnInsert()
{
    return InsertFile(GetChosenFile());
}

int CCatalogueBrowser::InsertFile(const QString& path)
{
    return catalogue::InsertPictureFile(m_target, path);
}

void CCatalogueBrowser::GetCatalogFolders(EKind kind, QString& first, QString& second)
{
    // Works out two candidate folders with the same last name: one beside the program, one on the
    // disc or in the configured root. Callers pass both on to the pages.
    QString program = CProgramFolder::ProgramDir();
    if (!program.endsWith(QLatin1Char('/')))
        program += QLatin1Char('/');
    QString root;
    const QStringList discs = CTxBackGround::CdRomRoots();
    // The first disc is only the default handed to the profile lookup, which returns it when no
    // folder is set.
    if (!discs.isEmpty())
        root = discs.first();
    // A folder set in the settings takes the disc's place; both are kept as they are named.
    root = CProfile::GetProfileText(QStringLiteral("File"), QStringLiteral("Image"), root);
    // The name is appended directly below, so "/media/cdrom" must first become "/media/cdrom/".
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // Backgrounds lie in the frame catalogue's folder.
    const QString name = ResString(kind == kBackground ? 42200 : 42199).toUpper();
    first = CProgramFolder::ResolveIn(program, name);
    // When nothing on disk matches, the plain joined path is used, so first is never empty.
    if (first.isEmpty())
        first = program + name;
    // With neither disc nor setting, second stays empty rather than becoming a bare relative name.
    second = root.isEmpty() ? QString() : root + name;
}
