#include "CPaperByMakerDialog.h"

#include "CPaperFileLoader.h"

#include "model/CPaperDefFile.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"

CPaperByMakerDialog::CPaperByMakerDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙の設定"));
    m_nLabelReverse =
        CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("LabelReverse"), 0);
}

CPaperByMakerDialog::~CPaperByMakerDialog() = default;

int CPaperByMakerDialog::LoadPaperFile(const QString& name, const std::string& group)
{
    CWaitCursor wait;
    m_papers.clear();

    CPaperInfoList records;
    CPaperDefFile twin;
    bool read = twin.Load(name, records, 0) != 0;
    if (!read) {
        CPaperFileLoader::Rules rules;
        rules.wordOnIdLine = 0x500;
        rules.minVersion = 0;
        rules.maxVersion = 0xFFFF;
        rules.storeAs = 0; // any version, kept as read
        read = CPaperFileLoader::ReadText(name, records, m_wVersion, rules) > 0;
        if (read)
            twin.Save(name, records, m_wVersion);
    }
    if (!read)
        return 0;

    bool matched = false;
    for (const auto& p : records) {
        if (p->m_strGroupName.find(group) == std::string::npos)
            continue;
        auto copy = std::make_unique<CPaperInfo>();
        copy->Copy(*p);
        m_papers.push_back(std::move(copy));
        matched = true;
    }
    if (matched)
        m_strFilter = group;
    return 1;
}

CPaperInfo* CPaperByMakerDialog::FindPaper(const std::string& maker,
                                           const std::string& product) const
{
    for (const auto& p : m_papers) {
        if (p->m_strCompanyName != maker)
            continue;
        const std::string& own = p->m_strProductName;
        if (product.size() >= own.size() && product.compare(0, own.size(), own) == 0)
            return p.get();
    }
    return nullptr;
}
