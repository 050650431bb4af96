// The help viewer: a text browser over the help folder's pages with a small tool bar.
#include "CHelpWindow.h"

#include "CHelpBrowser.h"
#include "ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QPointer<CHelpWindow>& Viewer()
{
    static QPointer<CHelpWindow> viewer;
    return viewer;
}

} // namespace

CHelpWindow* CHelpWindow::Instance()
{
    return Viewer().data();
}

bool CHelpWindow::ShowPage(const QUrl& page)
{
    if (!page.isLocalFile() || !QFileInfo(page.toLocalFile()).isFile())
        return false;
    // A modal dialog blocks every window but its own: the viewer then belongs to the dialog.
    QWidget* owner = QApplication::activeModalWidget();
    QPointer<CHelpWindow>& viewer = Viewer();
    if (viewer && viewer->parentWidget() != owner)
        delete viewer.data();
    if (!viewer)
        viewer = new CHelpWindow(owner);
    if (!viewer->Load(page))
        return false;
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    resize(760, 600);
    // Wherever the window system puts it, it lies on the screen as the dialogs do.
    FitToScreenWhenShown(this);

    m_pBrowser = new CHelpBrowser(this);
    m_pBrowser->setOpenLinks(true);
    // Web addresses go to the desktop's browser; help pages stay here.
    m_pBrowser->setOpenExternalLinks(true);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_pBack = bar->addAction(QStringLiteral("戻る"));
    m_pBack->setShortcut(QKeySequence::Back);
    m_pForward = bar->addAction(QStringLiteral("進む"));
    m_pForward->setShortcut(QKeySequence::Forward);
    bar->addSeparator();
    m_pContents = bar->addAction(QStringLiteral("目次"));
    m_pIndex = bar->addAction(QStringLiteral("索引"));
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("検索: "), bar));
    m_pSearch = new QLineEdit(bar);
    m_pSearch->setClearButtonEnabled(true);
    m_pSearch->setMaximumWidth(220);
    bar->addWidget(m_pSearch);
    m_pFindNext = bar->addAction(QStringLiteral("次を検索"));
    m_pFindNext->setShortcut(QKeySequence::FindNext);

    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    addAction(find);
    auto* close = new QAction(this);
    close->setShortcut(Qt::Key_Escape);
    addAction(close);

    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);
    connect(m_pBack, &QAction::triggered, m_pBrowser, &QTextBrowser::backward);
    connect(m_pForward, &QAction::triggered, m_pBrowser, &QTextBrowser::forward);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, m_pForward, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] {
        UpdateTitle();
        // The search page asks for words: they go into the search box.
        if (QFileInfo(m_pBrowser->source().toLocalFile())
                .fileName()
                .compare(QStringLiteral("search.html"), Qt::CaseInsensitive) == 0) {
            if (m_pBrowser->SearchQuery().isEmpty())
                m_pSearch->clear();
            m_pSearch->setFocus();
        }
    });
    connect(m_pContents, &QAction::triggered, this,
            [this] { OpenSibling(QStringLiteral("index.html")); });
    connect(m_pIndex, &QAction::triggered, this,
            [this] { OpenSibling(QStringLiteral("keywords.html")); });
    connect(m_pSearch, &QLineEdit::returnPressed, this, [this] { SearchAllPages(); });
    connect(m_pFindNext, &QAction::triggered, this, [this] { Find(false); });
    connect(find, &QAction::triggered, this, [this] {
        m_pSearch->setFocus();
        m_pSearch->selectAll();
    });
    connect(close, &QAction::triggered, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pBrowser, 1);
}

bool CHelpWindow::Load(const QUrl& page)
{
    m_pBrowser->setSearchPaths({QFileInfo(page.toLocalFile()).absolutePath()});
    m_pBrowser->setSource(page);
    UpdateTitle();
    return !m_pBrowser->document()->isEmpty();
}

void CHelpWindow::OpenSibling(const QString& name)
{
    const QString current = m_pBrowser->source().toLocalFile();
    const QString path = QFileInfo(current).dir().filePath(name);
    if (QFileInfo(path).isFile())
        m_pBrowser->setSource(QUrl::fromLocalFile(path));
}

void CHelpWindow::SearchAllPages()
{
    const QString text = m_pSearch->text().simplified();
    if (text.isEmpty())
        return;
    m_pBrowser->setSource(CHelpBrowser::SearchUrl(m_pBrowser->source(), text),
                          QTextDocument::HtmlResource);
}

void CHelpWindow::Find(bool backwards)
{
    const QString text = m_pSearch->text();
    if (text.isEmpty())
        return;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_pBrowser->find(text, flags))
        return;
    // Not found after the cursor: search again from the top of the page.
    QTextCursor cursor = m_pBrowser->textCursor();
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_pBrowser->setTextCursor(cursor);
    if (!m_pBrowser->find(text, flags))
        QApplication::beep();
}

void CHelpWindow::UpdateTitle()
{
    const QString title = m_pBrowser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("ヘルプ")
                                   : QStringLiteral("%1 - ヘルプ").arg(title));
}
