// CPersonDataList: the records, their print and current flags, and the field accessors with their
// label and kind tables. The file QUORVI.PFD is in CPersonDataListFile.cpp.
#include "CPersonDataList.h"

#include "PhoneBookQr.h"
#include "platform/Cp932.h"

#include <array>

namespace {

using Labels = std::vector<std::string>;

Labels ToCp932(std::initializer_list<const char*> utf8)
{
    Labels labels;
    for (const char* s : utf8)
        labels.push_back(cp932::FromUtf8(s));
    return labels;
}

// [language]
const Labels& NameLabels(int language)
{
    static const std::array<Labels, 2> t{ToCp932({"名前", "フリガナ"}),
                                         ToCp932({"NAME", "NICKNAME"})};
    return t[language ? 1 : 0];
}
const Labels& ExtraLabels(int language)
{
    static const Labels t = ToCp932({"イメージ", "", "", ""});
    return t;
}
const Labels& PersonalLabels(int language)
{
    static const std::array<Labels, 2> t{
        ToCp932({"郵便番号", "住所1", "住所2", "TEL", "携帯電話", "FAX", "e-メール", "ホームページ",
                 "メモ1", "メモ2", "メモ3", "メモ4", "メモ5", "メモ6", "メモ7"}),
        ToCp932({"ZIP", "ADDRESS1", "ADDRESS2", "TEL", "MOBILE", "FAX", "E-MAIL", "HOME PAGE",
                 "MEMO1", "MEMO2", "MEMO3", "MEMO4", "MEMO5", "MEMO6", "MEMO7"})};
    return t[language ? 1 : 0];
}
const Labels& CompanyLabels(int language)
{
    static const std::array<Labels, 2> t{
        ToCp932({"会社名1", "会社名2", "部署名1", "部署名2", "役職", "郵便番号", "住所1", "住所2",
                 "TEL", "携帯電話", "FAX", "e-メール", "ホームページ", "メモ1", "メモ2"}),
        ToCp932({"COMPANY NAME1", "COMPANY NAME2", "SECTION1", "SECTION2", "POSITION", "ZIP",
                 "ADDRESS1", "ADDRESS2", "TEL", "MOBILE", "FAX", "E-MAIL", "HOME PAGE", "MEMO1",
                 "MEMO2"})};
    return t[language ? 1 : 0];
}

constexpr int kPersonalKinds[15] = {1, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0};
constexpr int kCompanyKinds[15] = {0, 0, 0, 0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 0, 0};
constexpr int kExtraKinds[4] = {10, 0, 0, 0};
constexpr int kCompanyDisplay[15] = {5, 6, 7, 8, 9, 10, 11, 12, 0, 1, 2, 3, 4, 13, 14};

// Stored index of the telephone, mobile, e-mail and first memo fields: [category][which].
constexpr int kContactIndex[2][4] = {{3, 4, 6, 8}, {8, 9, 11, 13}};

std::string ContactField(const CPersonRecord* record, int category, int language, int which)
{
    if (!record ||
        (category != CPersonDataList::kPersonal && category != CPersonDataList::kCompany))
        return {};
    return record->fields[category][language ? 1 : 0][kContactIndex[category][which]];
}

} // namespace

CPersonDataList::CPersonDataList() = default;
CPersonDataList::~CPersonDataList() = default;

CPersonDataList::CPersonDataList(const CPersonDataList& other)
{
    Copy(other);
}

CPersonDataList& CPersonDataList::operator=(const CPersonDataList& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void CPersonDataList::RemoveAll()
{
    m_records.clear();
}

void CPersonDataList::Copy(const CPersonDataList& other)
{
    std::vector<std::unique_ptr<CPersonRecord>> copy;
    copy.reserve(other.m_records.size());
    for (const auto& r : other.m_records)
        copy.push_back(std::make_unique<CPersonRecord>(*r));
    m_records = std::move(copy);
    m_version = other.m_version;
}

CPersonRecord* CPersonDataList::GetRecord(int number) const
{
    return InRange(number) ? m_records[std::size_t(number)].get() : nullptr;
}

void CPersonDataList::Add(CPersonRecord* record)
{
    Add(std::unique_ptr<CPersonRecord>(record));
}

void CPersonDataList::Add(std::unique_ptr<CPersonRecord> record)
{
    if (!record)
        return;
    record->identity = 0;
    m_records.push_back(std::move(record));
}

void CPersonDataList::Insert(std::size_t at, CPersonRecord* record)
{
    m_records.insert(m_records.begin() + std::ptrdiff_t(at),
                     std::unique_ptr<CPersonRecord>(record));
}

void CPersonDataList::InsertBefore(int number, CPersonRecord* record)
{
    if (!record)
        return;
    if (!InRange(number)) {
        delete record;
        return;
    }
    Insert(std::size_t(number), record);
}

void CPersonDataList::InsertAfter(int number, CPersonRecord* record)
{
    if (!record)
        return;
    if (!InRange(number)) {
        delete record;
        return;
    }
    Insert(std::size_t(number) + 1, record);
}

void CPersonDataList::SetAt(int number, CPersonRecord* record)
{
    if (!record)
        return;
    if (!InRange(number)) {
        delete record;
        return;
    }
    m_records[std::size_t(number)].reset(record);
}

void CPersonDataList::RemoveAt(int number)
{
    if (InRange(number))
        m_records.erase(m_records.begin() + number);
}

void CPersonDataList::Swap(int a, int b)
{
    if (InRange(a) && InRange(b))
        std::swap(m_records[std::size_t(a)], m_records[std::size_t(b)]);
}

void CPersonDataList::ClearRecord(CPersonRecord* record)
{
    if (record)
        record->Clear();
}

// ---------------------------------------------------------------------------------------------
// Flags

BOOL CPersonDataList::IsSelected(int number) const
{
    return InRange(number) && (m_records[std::size_t(number)]->flags & CPersonRecord::kSelected);
}

void CPersonDataList::SetSelected(int number, BOOL on, BOOL clearCurrent)
{
    if (number < 0) {
        for (auto& r : m_records) {
            if (on)
                r->flags |= CPersonRecord::kSelected;
            else
                r->flags &= WORD(~CPersonRecord::kSelected);
            if (clearCurrent)
                r->flags &= WORD(~CPersonRecord::kCurrent);
        }
        return;
    }
    if (!InRange(number))
        return;
    if (on && clearCurrent)
        for (auto& r : m_records)
            r->flags &= WORD(~CPersonRecord::kCurrent);
    CPersonRecord& r = *m_records[std::size_t(number)];
    if (on)
        r.flags |= CPersonRecord::kSelected;
    else
        r.flags &= WORD(~CPersonRecord::kSelected);
}

BOOL CPersonDataList::IsCurrent(int number) const
{
    return InRange(number) && (m_records[std::size_t(number)]->flags & CPersonRecord::kCurrent);
}

int CPersonDataList::GetCurrent() const
{
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->flags & CPersonRecord::kCurrent)
            return int(i);
    return -1;
}

void CPersonDataList::SetCurrent(int number, BOOL on)
{
    constexpr WORD both = CPersonRecord::kSelected | CPersonRecord::kCurrent;
    if (number < 0) {
        if (!on)
            for (auto& r : m_records)
                r->flags &= WORD(~CPersonRecord::kCurrent);
        return;
    }
    if (!InRange(number))
        return;
    if (on) {
        for (auto& r : m_records)
            r->flags &= WORD(~both);
        m_records[std::size_t(number)]->flags |= both;
    } else {
        m_records[std::size_t(number)]->flags &= WORD(~CPersonRecord::kCurrent);
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

std::string CPersonDataList::GetField(const CPersonRecord* record, int category, int language,
                                      int index, int qrForm)
{
    if (!record || index < 0)
        return {};
    if (index >= CPersonRecord::kFields)
        return BuildQrText(record, category, language, qrForm);
    const int l = language ? 1 : 0;
    switch (category) {
    case kNames: return index < 2 ? record->names[l][index] : std::string();
    case kExtra: return index < CPersonRecord::kExtras ? record->extra[index] : std::string();
    case kPersonal:
    case kCompany: return record->fields[category][l][index];
    default: return {};
    }
}

std::string CPersonDataList::GetFieldText(int number, int category, int language, int index,
                                          int qrForm) const
{
    return GetField(GetRecord(number), category, language, index, qrForm);
}

std::string CPersonDataList::GetFieldInDisplayOrder(const CPersonRecord* record, int category,
                                                    int language, int position)
{
    return GetField(record, category, language, GetDisplayIndex(category, position));
}

std::string CPersonDataList::GetName(const CPersonRecord* record, int language)
{
    return record ? record->names[language ? 1 : 0][0] : std::string();
}

std::string CPersonDataList::GetNameReading(const CPersonRecord* record, int language)
{
    return record ? record->names[language ? 1 : 0][1] : std::string();
}

std::string CPersonDataList::GetTel(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 0);
}

std::string CPersonDataList::GetMobile(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 1);
}

std::string CPersonDataList::GetEMail(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 2);
}

std::string CPersonDataList::GetMemo(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 3);
}

std::string CPersonDataList::BuildQrText(const CPersonRecord* record, int category, int language,
                                         int qrForm)
{
    if (!record)
        return {};
    std::string tel = GetTel(record, category, language);
    std::string mobile = GetMobile(record, category, language);
    std::string mail = GetEMail(record, category, language);
    StripLabelPrefix(tel, language, kLabelTel);
    StripLabelPrefix(mobile, language, kLabelMobile);
    StripLabelPrefix(mail, language, kLabelMail);
    if ((qrForm & 0xFF) == 1)
        return BuildMemoryText(GetName(record, language), GetNameReading(record, language), tel,
                               mobile, mail, std::string(), GetMemo(record, category, language));
    return BuildMecardText(GetName(record, language), GetNameReading(record, language), tel, mobile,
                           mail, std::string(), GetMemo(record, category, language));
}

const std::vector<std::string>* CPersonDataList::GetFieldLabel(int category, int language,
                                                               int* count)
{
    const Labels* labels = nullptr;
    switch (category) {
    case kNames: labels = &NameLabels(language); break;
    case kExtra: labels = &ExtraLabels(language); break;
    case kPersonal: labels = &PersonalLabels(language); break;
    case kCompany: labels = &CompanyLabels(language); break;
    default: break;
    }
    if (count)
        *count = labels ? GetFieldCount(category) : 0;
    return labels;
}

int CPersonDataList::GetFieldKind(int category, int language, int index)
{
    if (index < 0)
        return kindPlain;
    switch (category) {
    case kNames: return (index == 0 && !language) ? kindName : kindPlain;
    case kExtra: return index < CPersonRecord::kExtras ? kExtraKinds[index] : kindPlain;
    case kPersonal: return index < CPersonRecord::kFields ? kPersonalKinds[index] : kindPlain;
    case kCompany: return index < CPersonRecord::kFields ? kCompanyKinds[index] : kindPlain;
    default: return kindPlain;
    }
}

int CPersonDataList::GetFieldCount(int category)
{
    switch (category) {
    case kNames: return 2;
    case kExtra: return 1;
    case kCompany: return 13;
    default: return 8;
    }
}

int CPersonDataList::GetDisplayIndex(int category, int position)
{
    if (category == kCompany && position >= 0 && position < CPersonRecord::kFields)
        return kCompanyDisplay[position];
    return position;
}

BOOL CPersonDataList::IsFieldAvailable(int category, int language, int index)
{
    if (language && ((category == kPersonal && index == 0) || (category == kCompany && index == 5)))
        return FALSE;
    return TRUE;
}

BOOL CPersonDataList::IsSameRecord(int number, const CPersonRecord* record) const
{
    const CPersonRecord* mine = GetRecord(number);
    if (!mine || !record)
        return TRUE;
    return mine->SameStrings(*record) ? TRUE : FALSE;
}

BOOL CPersonDataList::IsEmptyRecord(const CPersonRecord* record)
{
    return (!record || record->IsEmpty()) ? TRUE : FALSE;
}
