// The paper list the application uses, without a window, when a new card is made without asking
// for the paper (Config "NotSelectForm"): the main paper file restricted to one group, and the
// paper of a remembered maker and product looked up in it.
#pragma once

#include "model/CPaperInfo.h"

#include <QDialog>
#include <QString>
#include <string>

class CPaperByMakerDialog : public QDialog {
    Q_OBJECT

public:
    enum : int { IDD = 556 };

    explicit CPaperByMakerDialog(QWidget* parent = nullptr);
    ~CPaperByMakerDialog() override;

    // Deletes the listed papers, reads the file's twin or its text (any version; the twin is
    // written after a text read) and keeps copies of the papers whose group field contains
    // group (CP932). 1 when anything was read from the file, even when no paper was kept.
    int LoadPaperFile(const QString& name, const std::string& group);
    // The first listed paper whose company name equals maker exactly and whose product name
    // equals as many leading bytes of product as it has; null when none.
    CPaperInfo* FindPaper(const std::string& maker, const std::string& product) const;

    const CPaperInfoList& Papers() const { return m_papers; }
    const std::string& FilterText() const { return m_strFilter; }

    WORD m_wVersion = 0x500;
    std::string m_strMaker;
    CPaperInfo m_Result;
    int m_bResultPortrait = 1;
    int m_bResultSameDesign = 1;
    int m_nLabelReverse = 0;
    std::string m_strInfo;
    int m_nLayoutRadio = 0;
    int m_nOrientationRadio = 0;

private:
    CPaperInfoList m_papers;
    std::string m_strFilter;
};
