// Base of the object property sheets hosted by the side panels: a tab control of pages and the
// sheet protocol through which panels, pages and the canvas move values between the sheet and
// the parts being edited.
//
// How to write a sheet:
//   - Derive, add the pages in the constructor in tab order (AddPage), override Accepts() with
//     the part classes the sheet edits, and UpdateMode() when UpdateParts needs another mode.
//   - Everything else is done here: OnSelectionChanged(null) shows the defaults; a part of an
//     accepted class is loaded with the other selected parts of accepted classes (fields on
//     which they differ show "no value"); any other part only stops the editing (the pages keep
//     their values). ApplyToSelection = SaveUndo, StoreToParts on each edited part, UpdateParts.
//   - A panel's insert button calls StoreToParts on a new part (every field with a value).
// Pages: see CTxPropertyPage.h.
#pragma once

#include "ISheetSite.h"

#include <QWidget>
#include <vector>

class CTxParts;
class CTxPropertyPage;
class QStyle;
class QTabWidget;

class CTxPropertySheet : public QWidget {
    Q_OBJECT
public:
    // Smallest size of the tab control.
    static constexpr int kTabWidth = 280;
    static constexpr int kTabHeight = 100;

    explicit CTxPropertySheet(QWidget* parent = nullptr);
    ~CTxPropertySheet() override;

    void SetSite(ISheetSite* site) { m_site = site; }
    ISheetSite* Site() const { return m_site; }
    QTabWidget* TabControl() const { return m_tabs; }
    const std::vector<CTxPropertyPage*>& Pages() const { return m_pages; }
    // The parts being edited (empty when none).
    const std::vector<CTxParts*>& EditedParts() const { return m_edited; }

    // After the panel placed the sheet: loads the site's selected part when accepted.
    virtual void OnInitDialog();

    // ---- The sheet protocol ----
    virtual void StoreToParts(CTxParts* part);
    virtual void LoadFromParts(CTxParts* part);
    virtual void OnSelectionChanged(CTxParts* part);
    virtual void ApplyToSelection(int code);
    virtual CTxParts* GetEditedParts() { return nullptr; }
    virtual void* CollectSettings() { return nullptr; }
    virtual int GetStateCode() { return 0; }
    virtual void Refresh(int) { }
    // The shown page's answer.
    virtual int IsEditFocused();

protected:
    // Adds a page as the next tab and sizes the tab control to hold every page.
    void AddPage(CTxPropertyPage* page);
    // Part classes the sheet edits (none in the base).
    virtual bool Accepts(CTxParts*) const { return false; }
    // UpdateParts mode after an apply with code.
    virtual int UpdateMode(int /*code*/) const { return 0; }
    // The working values of every page become the defaults (nothing edited).
    void ResetToDefaults();
    // For sheets that keep their own working records.
    void SetEditedParts(std::vector<CTxParts*> parts) { m_edited = std::move(parts); }
    // Loads the pages' declared fields from parts (the first is the one shown); sheets that keep
    // their own records call it for the pages they host that declare fields (the block effect).
    void LoadWorking(const std::vector<CTxParts*>& parts);

private:
    friend class CTxPropertyPage;
    void FitTabControl();

    ISheetSite* m_site = nullptr;
    QTabWidget* m_tabs = nullptr;
    QStyle* m_narrowTabs = nullptr; // the tab row's style once its titles need less margin; owned
    std::vector<CTxPropertyPage*> m_pages;
    std::vector<CTxParts*> m_edited;
    bool m_loading = false;
};
