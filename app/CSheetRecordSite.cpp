/*
 * Looks up card data for the parts of a label that is drawn without a view. The fixed sheet number
 * and the movable label index yield a record index, and the text query reads the requested field
 * of that record, so the label must be set before its parts are drawn.
 */
#include "CSheetRecordSite.h"

#include "CQuorvi3Doc.h"
#include "CSheetRenderer.h"

#include "carddata/CardItemField.h"
#include "model/CPersonDataList.h"

#include <algorithm>

CSheetRecordSite::CSheetRecordSite(CQuorvi3Doc& doc, const CSheetRenderOptions& options)
    : m_doc(doc), m_records(options.records), m_recordIndexForLabel(options.recordIndexForLabel),
      m_sheet(options.sheetNumber)
{ }

int CSheetRecordSite::GetRecordIndex() const
{
    if (!m_records)
        return -1;
    // The job's pagination, or the records in label order.
    const int record = m_recordIndexForLabel
        ? m_recordIndexForLabel(m_sheet, m_label)
        : m_sheet * std::max(m_doc.GetPaper().GetLabelCount(), 1) + m_label;
    // Labels past the last record have none: sheet 2 with 10 labels each and label 3 gives 23,
    // which is -1 when there are 20 records.
    return record >= 0 && record < m_records->GetCount() ? record : -1;
}

std::string& CSheetRecordSite::GetMergeText(std::string& out, const CardDataRequest& request,
                                            int& kind, int itemGroup, int options)
{
    out.clear();
    const int record = GetRecordIndex();
    // The kind keeps the caller's value here; it is written only along with a text.
    if (record < 0)
        return out;
    const CardItemField a = CardItemFieldOf(itemGroup, request.field);
    out = m_records->GetFieldText(record, a.category, a.language, a.index, options);
    kind = a.category == -1 ? 1 : request.field == CPersonDataList::kPhoneBookQrIndex ? 12 : 0;
    return out;
}

int CSheetRecordSite::QueryCardData(int kind, int index)
{
    if (index < 0)
        return 0;
    const CardItemField a = CardItemFieldOf(kind, index);
    return CPersonDataList::GetFieldKind(a.category, a.language, a.index);
}

int CSheetRecordSite::IsCardDataLinked()
{
    return m_doc.GetPrintSettings().GetUseCardData();
}
