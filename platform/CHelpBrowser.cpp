#include "CHelpBrowser.h"

#include "HelpSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QUrlQuery>

namespace {

const QString kSearchPage = QStringLiteral("search.html");

bool IsSearchPage(const QUrl& url)
{
    return url.isLocalFile() &&
        QFileInfo(url.toLocalFile()).fileName().compare(kSearchPage, Qt::CaseInsensitive) == 0;
}

QString QueryItem(const QUrl& url, const QString& key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

CHelpBrowser::CHelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // After the click on the link has been handled: it would take the selection away again.
    connect(
        this, &QTextBrowser::sourceChanged, this, [this] { MarkWord(); }, Qt::QueuedConnection);
}

QUrl CHelpBrowser::SearchUrl(const QUrl& page, const QString& query)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(page.toLocalFile()).dir().filePath(kSearchPage));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("q"), query);
    url.setQuery(q);
    return url;
}

QString CHelpBrowser::SearchQuery() const
{
    return IsSearchPage(source()) ? QueryItem(source(), QStringLiteral("q")) : QString();
}

QVariant CHelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::HtmlResource && IsSearchPage(name) &&
        QUrlQuery(name).hasQueryItem(QStringLiteral("q"))) {
        QFile f(name.toLocalFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString query = QueryItem(name, QStringLiteral("q"));
        const QString folder = QFileInfo(name.toLocalFile()).absolutePath();
        return HelpSearchResultsPage(QString::fromUtf8(f.readAll()), query,
                                     SearchHelpPages(folder, query));
    }
    return QTextBrowser::loadResource(type, name);
}

void CHelpBrowser::MarkWord()
{
    const QString word = QueryItem(source(), QStringLiteral("hl"));
    if (word.isEmpty())
        return;
    const QTextCursor found = document()->find(word);
    if (found.isNull())
        return;
    setTextCursor(found);
    ensureCursorVisible();
}
