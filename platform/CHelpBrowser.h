// The text browser of the help viewer. It shows the help pages as any text browser does, and
// the search page with the address search.html?q=<words> as that page with the list of the
// pages that hold the words; a page opened with ?hl=<word> (from that list) is shown with the
// word selected.
#pragma once

#include <QTextBrowser>

class CHelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit CHelpBrowser(QWidget* parent = nullptr);

    // The address of the search page of the folder of page for query.
    static QUrl SearchUrl(const QUrl& page, const QString& query);
    // The words of the search shown (empty when the page shown is no search).
    QString SearchQuery() const;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void MarkWord();
};
