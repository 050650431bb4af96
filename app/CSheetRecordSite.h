// The edit site of a sheet drawn without a view (offscreen renderings, previews, benchmarks):
// it gives the data-bound parts of each label the fields of the card record that belongs to
// that label, taken from the records and the pagination of the render options. The renderer
// moves it from label to label as it draws them.
#pragma once

#include "model/CTxEditSite.h"

#include <functional>

class CPersonDataList;
class CQuorvi3Doc;
struct CSheetRenderOptions;

class CSheetRecordSite : public CTxEditSite {
public:
    CSheetRecordSite(CQuorvi3Doc& doc, const CSheetRenderOptions& options);

    // The label being drawn (its index on the sheet).
    void SetLabel(int label) { m_label = label; }
    void NextLabel() { ++m_label; }
    int GetLabel() const { return m_label; }
    // The record of the label being drawn, -1 when none.
    int GetRecordIndex() const;

    std::string& GetMergeText(std::string& out, const CardDataRequest& request, int& kind,
                              int itemGroup, int options) override;
    int QueryCardData(int kind, int index) override;
    int IsCardDataLinked() override;

private:
    CQuorvi3Doc& m_doc;
    const CPersonDataList* m_records = nullptr;
    std::function<int(int sheet, int label)> m_recordIndexForLabel;
    int m_sheet = 0;
    int m_label = 0;
};
