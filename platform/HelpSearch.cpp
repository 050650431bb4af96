// Full-text search over the help pages.
#include "HelpSearch.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {

// The form in which texts are compared: full-width letters and digits and half-width katakana
// become their usual forms, and letters lower case.
QString Folded(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

QStringList QueryWords(const QString& query)
{
    return Folded(query).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

struct PageText {
    QString title;
    QString text; // plain text without the header links
};

PageText ReadPage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString html = QString::fromUtf8(f.readAll());
    // The header's links stand on every page: they are no part of what a page says.
    static const QRegularExpression header(QStringLiteral("<nav\\b.*?</nav>"),
                                           QRegularExpression::DotMatchesEverythingOption |
                                               QRegularExpression::CaseInsensitiveOption);
    html.remove(header);
    QTextDocument doc;
    doc.setHtml(html);
    PageText page;
    page.title = doc.metaInformation(QTextDocument::DocumentTitle);
    page.text = doc.toPlainText().simplified();
    return page;
}

int Count(const QString& haystack, const QString& word)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(word); at >= 0; at = haystack.indexOf(word, at + 1))
        ++n;
    return n;
}

// About radius characters either side of the first occurrence of word in text.
QString Excerpt(const QString& text, const QString& word)
{
    constexpr int kRadius = 36;
    // Positions in the folded text are close to those of the text itself: folding seldom
    // changes a length, and the excerpt only needs to be near the word.
    const qsizetype at = Folded(text).indexOf(word);
    const qsizetype from = std::max<qsizetype>(0, at - kRadius);
    const qsizetype to = std::min<qsizetype>(text.size(), at + word.size() + kRadius);
    QString piece = text.mid(from, to - from);
    if (from > 0)
        piece.prepend(QStringLiteral("…"));
    if (to < text.size())
        piece.append(QStringLiteral("…"));
    return piece;
}

} // namespace

std::vector<HelpSearchHit> SearchHelpPages(const QString& folder, const QString& query)
{
    std::vector<HelpSearchHit> hits;
    const QStringList words = QueryWords(query);
    if (words.isEmpty())
        return hits;
    const QDir dir(folder);
    const QStringList skipped = {QStringLiteral("index.html"), QStringLiteral("keywords.html"),
                                 QStringLiteral("search.html")};
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        if (skipped.contains(name, Qt::CaseInsensitive))
            continue;
        const PageText page = ReadPage(dir.filePath(name));
        const QString title = Folded(page.title);
        const QString text = Folded(page.text);
        int score = 0;
        bool all = true;
        for (const QString& w : words) {
            const int inTitle = Count(title, w);
            const int inText = Count(text, w);
            if (inTitle + inText == 0) {
                all = false;
                break;
            }
            score += 10 * inTitle + inText;
        }
        if (all)
            hits.push_back({name, page.title, Excerpt(page.text, words.first()), score});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const HelpSearchHit& a, const HelpSearchHit& b) {
        return a.score > b.score;
    });
    return hits;
}

QString HelpSearchResultsPage(const QString& page, const QString& query,
                              const std::vector<HelpSearchHit>& hits)
{
    QString list;
    const QString shown = query.simplified().toHtmlEscaped();
    if (hits.empty()) {
        list =
            QStringLiteral("<h2>検索結果</h2>\n<p>「%1」を含むページは見つかりませんでした。</p>\n")
                .arg(shown);
    } else {
        list = QStringLiteral("<h2>「%1」を含むページ：%2 件</h2>\n<ol>\n")
                   .arg(shown)
                   .arg(hits.size());
        for (const HelpSearchHit& hit : hits) {
            // The page opens with the first word found selected.
            QUrl link(hit.file);
            QUrlQuery mark;
            mark.addQueryItem(QStringLiteral("hl"),
                              query.simplified().section(QLatin1Char(' '), 0, 0));
            link.setQuery(mark);
            list += QStringLiteral("<li><a href=\"%1\">%2</a><br>%3</li>\n")
                        .arg(link.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                             (hit.title.isEmpty() ? hit.file : hit.title).toHtmlEscaped(),
                             hit.excerpt.toHtmlEscaped());
        }
        list += QStringLiteral("</ol>\n");
    }
    QString html = page;
    const QString marker = QStringLiteral("<!--results-->");
    if (html.contains(marker)) {
        html.replace(marker, list);
    } else {
        const qsizetype end = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
        html.insert(end < 0 ? html.size() : end, list);
    }
    return html;
}
