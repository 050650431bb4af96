// The program's own help viewer: one window that shows the HTML pages of the help folder, with
// back, forward, the contents and the index, and a search: Enter in the search box lists every
// page that holds the words, 次を検索 (F3) finds them in the page shown. Links between help pages
// open in the window; links to web pages go to the desktop's browser.
//
// There is one viewer at a time. While a modal dialog is up (help asked for from a dialog), the
// viewer belongs to that dialog so that it can be used before the dialog closes.
#pragma once

#include <QUrl>
#include <QWidget>

class CHelpBrowser;
class QAction;
class QLineEdit;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the page (a local file) in the viewer, raising it; false when the page cannot be
    // read.
    static bool ShowPage(const QUrl& page);
    // The viewer while it is open (null otherwise).
    static CHelpWindow* Instance();

    CHelpBrowser* Browser() const { return m_pBrowser; }
    QLineEdit* SearchField() const { return m_pSearch; }
    QAction* BackAction() const { return m_pBack; }
    QAction* ForwardAction() const { return m_pForward; }
    QAction* ContentsAction() const { return m_pContents; }
    QAction* IndexAction() const { return m_pIndex; }
    QAction* FindNextAction() const { return m_pFindNext; }

private:
    explicit CHelpWindow(QWidget* parent);
    bool Load(const QUrl& page);
    void OpenSibling(const QString& name);
    // Lists the pages that hold the words of the search box.
    void SearchAllPages();
    // Selects the next occurrence of the search box's words in the page shown.
    void Find(bool backwards);
    void UpdateTitle();

    CHelpBrowser* m_pBrowser = nullptr;
    QLineEdit* m_pSearch = nullptr;
    QAction* m_pBack = nullptr;
    QAction* m_pForward = nullptr;
    QAction* m_pContents = nullptr;
    QAction* m_pIndex = nullptr;
    QAction* m_pFindNext = nullptr;
};
