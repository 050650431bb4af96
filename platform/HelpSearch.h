// The help's full-text search: every page of the help folder is searched for the words of a
// query, and the pages found are listed on the search page (search.html) with a piece of their
// text around the first word found.
#pragma once

#include <QString>
#include <vector>

struct HelpSearchHit {
    QString file;    // the page's file name in the help folder
    QString title;   // its title
    QString excerpt; // plain text around the first word found
    int score = 0;   // how well it matches: words in the title count most, then each occurrence
};

// The pages of folder that hold every word of query (words are separated by blanks; letters of
// either case and of either width match), best first. The contents, the index and the search
// page are not searched. No words: nothing found.
std::vector<HelpSearchHit> SearchHelpPages(const QString& folder, const QString& query);

// The search page page (its HTML) with the result list of query put in place of the comment
// "<!--results-->" (at the end of the body when the page has none).
QString HelpSearchResultsPage(const QString& page, const QString& query,
                              const std::vector<HelpSearchHit>& hits);
