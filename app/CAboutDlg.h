// The version box "カルセトニア３のバージョン情報": the program icon, the version text, the name of
// the open card's paper and a close button.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    enum : int { IDD = 490, IDC_PAPER_NAME = 1473 };

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // The paper line (empty without a document).
    void SetPaperLine(const QString& text);
    QString PaperLine() const;
    QString VersionText() const;

private:
    QLabel* m_version = nullptr;
    QLabel* m_paper = nullptr;
};
