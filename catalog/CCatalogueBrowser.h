// The body of a catalogue side panel: the catalogue page (albums of the supplied illustrations
// or backgrounds) and the file page (the user's drives and folders) on two tabs. For pictures
// it inserts the chosen file as a picture part (挿入, a double click, or a drag onto the card);
// for backgrounds every chosen file is handed at once to the owner's apply (the pages' m_applyFile).
#pragma once

#include "CatalogueTarget.h"

#include "platform/WinTypes.h"

#include <QWidget>

class CViewerFilePage;
class CViewerThumbPage;
class QPushButton;
class QTabWidget;

class CCatalogueBrowser : public QWidget {
    Q_OBJECT
public:
    enum EKind { kIllustration = 0, kBackground = 1 };

    CCatalogueBrowser(EKind kind, const CatalogueTarget& target, QWidget* parent = nullptr);
    ~CCatalogueBrowser() override;

    // The panel's message 0x402: the catalogue page starts browsing.
    void OnPanelMessage(UINT message);

    // The file chosen on the shown page (empty on any other page).
    QString GetChosenFile() const;
    // The 挿入 button: the chosen file as a new picture part.
    int OnInsert();
    int InsertFile(const QString& path);

    // The catalogue folders of a kind: the program folder's, and the one below the profile's
    // catalogue root (File/Image) or the first optical disc.
    static void GetCatalogFolders(EKind kind, QString& first, QString& second);

    CViewerThumbPage* ThumbPage() const { return m_pThumb; }
    CViewerFilePage* FilePage() const { return m_pFile; }
    QTabWidget* Tabs() const { return m_pTabs; }
    QPushButton* InsertButton() const { return m_pInsert; }
    // Puts a button of the panel in the row of 挿入, after the buttons already there.
    void AddToButtonRow(QWidget* button);

private:
    EKind m_kind;
    CatalogueTarget m_target;
    QTabWidget* m_pTabs = nullptr;
    CViewerThumbPage* m_pThumb = nullptr;
    CViewerFilePage* m_pFile = nullptr;
    QPushButton* m_pInsert = nullptr;
    class QHBoxLayout* m_pButtonRow = nullptr;
};
