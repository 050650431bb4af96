// One page (tab) of a property sheet.
//
// How to write a page:
//   1. Derive from CTxPropertyPage, build the controls in the constructor (any layout).
//   2. For each value the page edits, declare a field with AddField:
//        read  (part) -> QVariant   the part's value; an invalid QVariant when the part has none
//        write (part, value)        puts a value into the part
//        show  (value)              puts a value into the control; an invalid QVariant means
//                                   "no value" (the selected parts differ) and the control shows
//                                   an empty state
//        take  () -> QVariant       the control's value; invalid when the user chose none
//      and a default value (what the page shows with nothing selected).
//   3. In each control's change signal call ControlChanged(): the owner sheet then takes an undo
//      snapshot, stores every field that has a value into every edited part and updates them.
// Loading is done by the sheet (CTxPropertySheet): it reads the fields from the selected parts
// and shows them; a page never touches a part itself. Fields whose parts disagree stay
// "no value" and are not written back until the user sets them.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class CTxParts;
class CTxPropertySheet;

class CTxPropertyPage : public QWidget {
    Q_OBJECT
public:
    struct Field {
        std::function<QVariant(CTxParts*)> read;
        std::function<void(CTxParts*, const QVariant&)> write;
        std::function<void(const QVariant&)> show;
        std::function<QVariant()> take;
        QVariant defaultValue;
    };

    explicit CTxPropertyPage(const QString& title, QWidget* parent = nullptr);
    ~CTxPropertyPage() override;

    QString Title() const { return m_title; }
    CTxPropertySheet* Owner() const { return m_owner; }
    // The page has been shown once (its controls hold the working values).
    bool IsCreated() const { return m_created; }
    // 1 when one of the page's edit controls has the focus.
    virtual int IsEditFocused() const;

    int FieldCount() const { return int(m_fields.size()); }
    // The working value of a field (invalid: "no value").
    QVariant Working(int field) const { return m_fields[size_t(field)].working; }

protected:
    // Declares a field; answers its index.
    int AddField(Field field);
    // A control changed: read the controls, apply to the selection with code.
    void ControlChanged(int code = 0);
    void showEvent(QShowEvent* event) override;

private:
    friend class CTxPropertySheet;
    struct Slot {
        Field field;
        QVariant working;
    };
    // Working values to controls (nothing before the page was shown).
    void ShowWorking();
    // Controls to working values (nothing before the page was shown).
    void TakeControls();

    QString m_title;
    CTxPropertySheet* m_owner = nullptr;
    std::vector<Slot> m_fields;
    bool m_created = false;
};
