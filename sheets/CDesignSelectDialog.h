// The design selection page of the design panel: the ready-made designs of one category
// (personal, company or the user's own) and one orientation, shown as a grid of thumbnails.
// Pressing a design hands its path to the apply handler, which copies it into the current
// label.
//
// Designs come from <program folder>/Template/名刺/<category>/<orientation> and the user's own
// from <user folder>/TempUser/<orientation>. Each design file carries its thumbnail at its head;
// files without one, of another kind, or cut short are left out.
#pragma once

#include "graphics/CDIB.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QScrollBar;

class CDesignSelectDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 507; // dialog id (its help page)
    enum Category { kPersonal = 0, kCompany = 1, kUser = 2 };
    enum Orientation { kLandscape = 0, kPortrait = 1 };

    struct Entry {
        QString path;
        CDIB thumbnail;
    };
    // Applies the design file at path to the current label; answers 1 when it was applied.
    using ApplyHandler = std::function<int(const QString& path)>;

    explicit CDesignSelectDialog(QWidget* parent = nullptr);
    ~CDesignSelectDialog() override;

    void SetApplyHandler(ApplyHandler handler) { m_apply = std::move(handler); }

    // The folder of the paper kind (1 business cards), category and orientation.
    // The folder of the designs that come with the program: the program folder's Template, else
    // the Template folder of a mounted disc; with neither the user is asked to insert the disc
    // (No: the program folder's, missing, Template).
    static QString TemplateRoot();
    static QString GetDesignFolder(int kind, int category, int orientation);
    // Reads the thumbnail of a design file; null for a file that is not a design with one.
    static std::unique_ptr<Entry> ReadDesignFile(const QString& path);

    // Sets the folder for the current category and orientation and lists it.
    void GetDesignFolder();
    void LoadDesignList();
    // Rebuilds the list of the current folder and applies the selection again.
    void Refresh();

    // Category and orientation as the radio buttons would set them (the list is rebuilt, the
    // selection cleared, nothing applied).
    void SetCategory(int category);
    void SetOrientation(int orientation);
    void SetLargeView(int large);

    int GetCategory() const { return m_nCategory; }
    int GetOrientation() const { return m_nOrientation; }
    int GetLargeView() const { return m_bLarge; }
    const QString& GetFolder() const { return m_strFolder; }
    const std::vector<std::unique_ptr<Entry>>& GetEntries() const { return m_entries; }
    int GetSelection() const { return m_nSelection; }
    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    QScrollBar* ScrollBar() const { return m_scroll; }
    QWidget* GridArea() const { return m_area; }

    // Index of the entry under a point of the grid area, -1 when none.
    int EntryAt(const QPoint& areaPos) const;
    // A press in the grid area: selects the entry under it and applies it.
    void PressAt(const QPoint& areaPos);
    // Scrolls to a row (clamped) as the scroll bar does.
    void ScrollToRow(int row);
    // Draws the grid into an image of the area's size.
    QImage RenderGrid() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect CellRect(int index) const;
    void UpdateScrollBar(int position);
    void ApplySelection();

    int m_nCategory = kPersonal;
    int m_nOrientation = kLandscape;
    int m_bLarge = 0;
    QString m_strFolder;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_nFirstVisible = 0;
    int m_nSelection = -1;
    int m_nRows = 5, m_nColumns = 4;
    ApplyHandler m_apply;

    QButtonGroup* m_categories = nullptr;
    QButtonGroup* m_orientations = nullptr;
    QCheckBox* m_large = nullptr;
    QWidget* m_area = nullptr;
    QScrollBar* m_scroll = nullptr;
};
