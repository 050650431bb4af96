// The help's full-text search: which pages a query finds, in which order, and the result list
// put into the search page.
#include "platform/HelpSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class HelpSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Every page has the header of links that all help pages share.
        Page("setup.html", "用紙の設定", "<p>ラベル用紙を選びます。A4 の用紙。</p>");
        Page("print.html", "印刷する", "<p>ＰＤＦ ファイルに印刷します。用紙は A4 です。</p>");
        Page("records.html", "名刺データ", "<p>ｶﾀｶﾅ の名前と、用紙に差し込む項目。</p>");
        // The contents and the index list every page's title: they are not searched.
        Page("index.html", "目次", "<p>印刷する、用紙の設定</p>");
        Page("keywords.html", "索引", "<p>印刷、用紙</p>");
    }
    void Page(const char* name, const char* title, const char* body)
    {
        QFile f(QDir(m_dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                               "<nav><a href=\"index.html\">目次</a> | <a href=\"keywords.html\">"
                               "索引</a></nav><h1>%1</h1>%2</body></html>")
                    .arg(QString::fromUtf8(title), QString::fromUtf8(body))
                    .toUtf8());
    }
    QStringList Found(const QString& query) const
    {
        QStringList files;
        for (const HelpSearchHit& hit : SearchHelpPages(m_dir.path(), query))
            files << hit.file;
        return files;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HelpSearch, FindsThePagesThatHoldEveryWordBestFirst)
{
    const struct {
        const char* query;
        QStringList pages;
    } cases[] = {
        {"印刷", {"print.html"}},
        // Letters of either width and case, katakana of either width.
        {"pdf", {"print.html"}},
        {"カタカナ", {"records.html"}},
        {"ａ４", {"print.html", "setup.html"}},
        // Every word must stand on the page.
        {"用紙　印刷", {"print.html"}},
        // A word of a page's title ranks it first.
        {"用紙", {"setup.html", "print.html", "records.html"}},
        // The header's links and the contents are not what a page says.
        {"目次", {}},
        {"索引", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Found(QString::fromUtf8(c.query)), c.pages) << c.query;
}

TEST_F(HelpSearch, TheResultListGoesIntoTheSearchPage)
{
    const QString page = QStringLiteral("<html><body><h1>検索</h1><!--results--><p>end</p></body>"
                                        "</html>");
    const QString query = QStringLiteral("印刷 <b>");
    QString html = HelpSearchResultsPage(page, QStringLiteral("印刷"),
                                         SearchHelpPages(m_dir.path(), QStringLiteral("印刷")));
    EXPECT_TRUE(html.contains(QStringLiteral("print.html?hl=%E5%8D%B0%E5%88%B7")))
        << html.toStdString();
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("1 件")));
    EXPECT_TRUE(text.contains(QStringLiteral("印刷する")));
    EXPECT_TRUE(text.contains(QStringLiteral("ファイルに印刷します")));
    EXPECT_LT(text.indexOf(QStringLiteral("印刷する")), text.indexOf(QStringLiteral("end")));

    // Nothing found; the words are shown as text, never as markup.
    html = HelpSearchResultsPage(page, query, SearchHelpPages(m_dir.path(), query));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    doc.setHtml(html);
    EXPECT_TRUE(doc.toPlainText().contains(
        QStringLiteral("「印刷 <b>」を含むページは見つかりませんでした")));
}
