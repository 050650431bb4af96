// The card-record editor "名刺データ": the user types the people whose cards are printed, one
// record at a time in the fields, with all records as rows of a list. The opener copies its
// records into m_list and sets m_multiPerson; after OK it takes m_list back and saves it.
//
// Keyboard: Enter moves the focus to the next control; only on the OK button does it end the
// dialog (on another button it presses that button).
#pragma once

#include "IPersonRowOwner.h"
#include "KindLabels.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"

#include <QDialog>
#include <QImage>
#include <map>
#include <memory>
#include <string>

class CImeHelper;
class CPostalDictionary;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class CPersonDataDialog : public QDialog, public IPersonRowOwner {
    Q_OBJECT

public:
    static constexpr int IDD = 636; // dialog id (its help page)
    // Control ids.
    enum : int {
        IDC_NAME = 1814,
        IDC_READING = 1815,
        IDC_NAME_EN = 1817,
        IDC_NICKNAME = 1819,
        IDC_PERSONAL = 1898,
        IDC_COMPANY = 1901,
        IDC_JAPANESE = 1921,
        IDC_ENGLISH = 1922,
        IDC_POSTAL = 1816,
        IDC_ADDRESS1 = 1820,
        IDC_ADDRESS2 = 1822,
        IDC_TEL_KIND = 902,
        IDC_TEL = 1823,
        IDC_MOBILE_KIND = 1002,
        IDC_MOBILE = 1826,
        IDC_FAX_KIND = 912,
        IDC_FAX = 1824,
        IDC_MAIL_KIND = 961,
        IDC_MAIL = 1825,
        IDC_HOMEPAGE_KIND = 911,
        IDC_HOMEPAGE = 1845,
        IDC_COMPANY1 = 1828,
        IDC_COMPANY2 = 1831,
        IDC_SECTION1 = 1832,
        IDC_SECTION2 = 1833,
        IDC_POSITION = 1834,
        IDC_PREVIEW = 2007,
        IDC_IMAGE_DELETE = 3,
        IDC_ADDRESS_SEARCH = 2059,
        IDC_LIST = 1830,
        IDC_ADD = 952,
        IDC_NEW = 951,
        IDC_DELETE = 950,
        IDC_IMPORT = 953,
        IDC_EXPORT = 956,
        IDC_UP = 1927,
        IDC_DOWN = 1928,
        IDC_SEARCH = 2008,
        IDC_SORT = 2009,
        IDC_DEFAULT = 2060,
        IDC_OK = 1,
        IDC_CANCEL = 2,
        // Labels.
        IDC_NAME_LABEL = 1835,
        IDC_READING_LABEL = 1836,
        IDC_NAME_EN_LABEL = 1847,
        IDC_NICKNAME_LABEL = 1849,
        IDC_POSTAL_LABEL = 1837,
        IDC_ADDRESS1_LABEL = 1838,
        IDC_ADDRESS2_LABEL = 1839,
        IDC_COMPANY1_LABEL = 1840,
        IDC_COMPANY2_LABEL = 1841,
        IDC_SECTION1_LABEL = 1842,
        IDC_SECTION2_LABEL = 1843,
        IDC_POSITION_LABEL = 1844,
    };

    explicit CPersonDataDialog(QWidget* parent = nullptr);
    ~CPersonDataDialog() override;

    int exec() override;
    // Fills the controls from m_list; done once, by exec or when the dialog is first shown.
    void OnInitDialog();

    // The owner interface of the search dialog.
    int GetCurrentRow() const override { return m_current; }
    void SelectRow(int row) override;

    // -2 empties the working record, an index copies that record into it, -1 keeps it; with
    // show the fields and the photo show it.
    void LoadRecord(int index, bool show);
    // Writes one field of the working record: category -2 names, -1 extra (index 0 the photo),
    // 0 personal and 1 company by display index.
    void SetWorkField(int index, const std::string& text, int category, int language);
    // Writes the working record into m_list: over record m_current, or appended when there is
    // no current record, appending is allowed and the fields hold a person typed since they
    // were last emptied or loaded. True when m_list changed.
    bool CommitWorkRecord(bool appendAllowed);
    // The stored form of a kind field: the combo's label directly before text; empty for an
    // empty text; no label for the no-label entry.
    std::string ComposeKindText(int kind, const std::string& text) const;
    // Splits a stored kind value into its text and the combo entry of its label; an empty
    // value leaves selection unchanged.
    void SplitKindText(int kind, const std::string& value, std::string& text, int& selection) const;
    // Loads path into the photo preview: 0 empty path, -1 no such file, 1 a bitmap, 2 a
    // metafile, -2 the file could not be read (the preview is then left as it was).
    int LoadPreviewImage(const QString& path);
    // The button commands.
    void OnAdd();
    void OnNew();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnDefaultPerson();
    void OnChooseImage();
    void OnDeleteImage();
    void OnAddressSearch();
    void OnImport();
    void OnExport();
    void OnSearch();
    void OnSort();
    // Reads the records of a comma- or tab-separated file through the field assignment:
    // 1 when lines were read into records (m_list then holds them), else 0 and m_list is as it
    // was.
    int ImportFile(const QString& path);
    // Writes m_list as CSV: 1 written or nothing to write, 0 the file cannot be written. Fields
    // cut to the file's length are told after the file is written.
    int ExportCsv(const QString& path);
    void OnOkButton();
    void reject() override;

    // A control by id (null for an unknown id), for the owner and tests.
    QWidget* Control(int id) const;
    const QImage& PreviewImage() const { return m_preview; }

    CPersonDataList m_list;
    CPersonRecord m_work;
    int m_current = -1;
    int m_modified = 0;
    int m_category = 0;
    int m_language = 0;
    int m_multiPerson = 0;
    // The dictionary the address search uses: the one the application opened.
    CPostalDictionary* m_pPostalDict = nullptr;

protected:
    // The image file the user chooses, starting in folder; empty when cancelled.
    virtual QString ChooseImageFile(const QString& folder);
    // The file to import or to export to, starting in folder; empty when cancelled.
    virtual QString ChooseImportFile(const QString& folder);
    virtual QString ChooseExportFile(const QString& folder);
    // Runs a dialog this one opens (assignment, sort, search); tests drive them here.
    virtual int RunModal(QDialog& dialog);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void Register(int id, QWidget* w);
    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    void SetCategoryLanguage(int category, int language);
    void UpdateLabels();
    void FillKindCombos();
    void UpdateVisibility();
    void PushValues();
    void OnFieldChanged(int id);
    void UpdateButtons();
    void FillList();
    void FillRow(int row);
    void ScrollToRow(int row);
    void MarkRow(int row);
    void OnListSelection();
    void OnListClickEmpty();
    std::string DisplayField(int display) const;
    // The label of an edit's field in the current category and language.
    QString FieldName(int id) const;
    void ShowPhotoOfWork();
    void ClearPreview();

    bool m_initialized = false;
    int m_loading = 0;            // controls being filled by the program
    int m_selectionSuspended = 0; // list selection being changed by the program
    // The fields hold a person typed since they were last emptied or loaded from a record.
    bool m_unsavedNew = false;
    std::map<int, QWidget*> m_controls;
    // The text of each edit as last seen, so that only characters newly typed are told about.
    std::map<int, QString> m_fieldTexts;
    QTableWidget* m_table = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QImage m_preview;
    // Switches the input method to Japanese for the name, address and company fields while
    // they have the focus; its end gives the user's input state back.
    std::unique_ptr<CImeHelper> m_ime;
};
