/*
 * Turns a help command into one page of the help folder and hands it to a viewer. HtmlHelp first
 * checks that the help file exists, lets HtmlHelpPage choose the page, and passes it as a file URL
 * to the function kept in Opener, or to CHelpWindow when that is empty. The help file itself
 * stands in at two points: when the chosen page does not exist, and when showing it fails.
 */
#include "HtmlHelp.h"

#include "CHelpWindow.h"
#include "MessageBox.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::function<bool(const QUrl&)>& Opener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QString Sibling(const QString& helpFile, const QString& name)
{
    QString p = QFileInfo(helpFile).dir().filePath(name);
    return QFileInfo::exists(p) ? p : helpFile;
}

} // namespace

QString DefaultHelpFilePath()
{
    return QDir(CProgramFolder::ProgramDir()).filePath(QStringLiteral("help/index.html"));
}

QString HtmlHelpPage(const QString& helpFile, UINT cmd, DWORD data)
{
    switch (cmd) {
    case HELP_CONTEXT:
        // Short ids are padded to five digits: 0x1F gives topic_0001F.html, 0x20064 gives
        // topic_20064.html.
        return Sibling(
            helpFile,
            QStringLiteral("topic_%1.html")
                .arg(QString::number(data, 16).toUpper().rightJustified(5, QLatin1Char('0'))));
    case HELP_SEARCH: return Sibling(helpFile, QStringLiteral("search.html"));
    case HELP_FINDER: return Sibling(helpFile, QStringLiteral("keywords.html"));
    default: return helpFile;
    }
}

bool HtmlHelp(const QString& helpFile, UINT cmd, DWORD data)
{
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) {
        ShowMessageBox(
            QStringLiteral("Not Exist Html Help File\n\n   File Path [ %1 ]").arg(helpFile), MB_OK);
        return false;
    }
    auto open = [](const QString& page) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
        return Opener() ? Opener()(url) : CHelpWindow::ShowPage(url);
    };
    // A page that cannot be shown falls back to the contents; when neither can be shown, the
    // user is told so.
    const QString page = HtmlHelpPage(helpFile, cmd, data);
    // The comparison keeps the contents page from being tried twice when it was already the chosen
    // page.
    if (open(page) || (page != helpFile && open(helpFile)))
        return true;
    ShowMessageBox(QStringLiteral("ブラウザプログラムの起動ができませんでした。"), MB_OK,
                   kBrowserFailedMessage);
    return false;
}

void SetHtmlHelpOpener(std::function<bool(const QUrl&)> opener)
{
    Opener() = std::move(opener);
}
