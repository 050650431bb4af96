#include "CEnvSheet.h"

#include "platform/Cp932.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// A button that shows a colour and lets the user choose another.
class ColorButton : public QPushButton {
public:
    explicit ColorButton(QWidget* parent) : QPushButton(parent)
    {
        setFixedWidth(64);
        connect(this, &QPushButton::clicked, this, [this] {
            QColor c = QColorDialog::getColor(m_color, this);
            if (c.isValid())
                SetColor(ToColorRef(c));
        });
    }
    void SetColor(COLORREF c)
    {
        m_color = ToQColor(c);
        setStyleSheet(QStringLiteral("background-color: %1").arg(m_color.name()));
    }
    COLORREF Color() const { return ToColorRef(m_color); }

private:
    QColor m_color;
};

QComboBox* Choices(QWidget* parent, std::initializer_list<const char*> items)
{
    auto* box = new QComboBox(parent);
    for (const char* s : items)
        box->addItem(QString::fromUtf8(s));
    return box;
}

void SetIndex(QComboBox* box, int value)
{
    box->setCurrentIndex(value >= 0 && value < box->count() ? value : 0);
}

} // namespace

struct CEnvSheet::Controls {
    ColorButton* desktop;
    ColorButton* backtop;
    ColorButton* grid;
    ColorButton* guide;
    QComboBox* guideType;
    QComboBox* gridType;
    QCheckBox* gridFront;
    QCheckBox* gridSkip;
    QSpinBox* undo;
    QCheckBox* useSmallImage;
    QCheckBox* printCheck;
    QCheckBox* printInvert;
    QCheckBox* printBitmap;
    QComboBox* printResolution;
    QCheckBox* labelReverse;
    QCheckBox* pcdSelect;
    QComboBox* pcdSize;
    QComboBox* pcdColor;
    QCheckBox* ime;
    QCheckBox* notSelectForm;
    QLineEdit* folder;
};

CEnvSheet::CEnvSheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_c(new Controls), m_nFirstPage(firstPage)
{
    setWindowTitle(caption);
    m_tabs = new QTabWidget(this);

    auto* view = new QWidget;
    auto* vf = new QFormLayout(view);
    m_c->desktop = new ColorButton(view);
    m_c->backtop = new ColorButton(view);
    m_c->grid = new ColorButton(view);
    m_c->guide = new ColorButton(view);
    m_c->guideType = Choices(view, {"実線", "破線", "点線"});
    m_c->gridType = Choices(view, {"点", "線"});
    m_c->gridFront = new QCheckBox(QStringLiteral("グリッドを前面に表示する"), view);
    m_c->gridSkip = new QCheckBox(QStringLiteral("縮小時はグリッドを間引いて表示する"), view);
    m_c->undo = new QSpinBox(view);
    m_c->undo->setRange(0, 99);
    m_c->useSmallImage = new QCheckBox(QStringLiteral("縮小イメージで表示する"), view);
    vf->addRow(QStringLiteral("机の色（表面）"), m_c->desktop);
    vf->addRow(QStringLiteral("机の色（裏面）"), m_c->backtop);
    vf->addRow(QStringLiteral("グリッドの色"), m_c->grid);
    vf->addRow(QStringLiteral("グリッドの種類"), m_c->gridType);
    vf->addRow(QString(), m_c->gridFront);
    vf->addRow(QString(), m_c->gridSkip);
    vf->addRow(QStringLiteral("補助線の色"), m_c->guide);
    vf->addRow(QStringLiteral("補助線の種類"), m_c->guideType);
    vf->addRow(QStringLiteral("元に戻す回数"), m_c->undo);
    vf->addRow(QString(), m_c->useSmallImage);
    m_tabs->addTab(view, QStringLiteral("表示"));

    auto* print = new QWidget;
    auto* pf = new QFormLayout(print);
    m_c->printCheck = new QCheckBox(QStringLiteral("印刷前にプリンタの用紙を確認する"), print);
    m_c->printInvert = new QCheckBox(QStringLiteral("上下を反転して印刷する"), print);
    m_c->printBitmap = new QCheckBox(QStringLiteral("イメージに変換して印刷する"), print);
    m_c->printResolution = Choices(print, {"標準 (400dpi)", "高精細 (2400dpi)"});
    m_c->labelReverse = new QCheckBox(QStringLiteral("横置きの用紙を逆向きに回転する"), print);
    pf->addRow(QString(), m_c->printCheck);
    pf->addRow(QString(), m_c->printInvert);
    pf->addRow(QString(), m_c->printBitmap);
    pf->addRow(QStringLiteral("印刷の解像度"), m_c->printResolution);
    pf->addRow(QString(), m_c->labelReverse);
    m_tabs->addTab(print, QStringLiteral("印刷"));

    auto* other = new QWidget;
    auto* of = new QFormLayout(other);
    m_c->pcdSelect = new QCheckBox(QStringLiteral("PhotoCDの読み込み方法を毎回指定する"), other);
    m_c->pcdSize = Choices(other, {" 128 x 192", " 256 x 384", " 512 x 768", "1024 x 1536"});
    m_c->pcdColor = Choices(other, {"256色", "ﾌﾙｶﾗｰ", "ｸﾞﾚｰｽｹｰﾙ"});
    m_c->ime = new QCheckBox(QStringLiteral("入力欄で日本語入力を自動的に切り替える"), other);
    m_c->notSelectForm = new QCheckBox(QStringLiteral("新規作成で用紙を選択しない"), other);
    m_c->folder = new QLineEdit(other);
    auto* browse = new QPushButton(QStringLiteral("参照..."), other);
    connect(browse, &QPushButton::clicked, this, [this] {
        QString d = QFileDialog::getExistingDirectory(this, QString(), m_c->folder->text());
        if (!d.isEmpty())
            m_c->folder->setText(d);
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_c->folder, 1);
    folderRow->addWidget(browse);
    of->addRow(QString(), m_c->pcdSelect);
    of->addRow(QStringLiteral("PhotoCDのサイズ"), m_c->pcdSize);
    of->addRow(QStringLiteral("PhotoCDの色"), m_c->pcdColor);
    of->addRow(QString(), m_c->ime);
    of->addRow(QString(), m_c->notSelectForm);
    of->addRow(QStringLiteral("標準のフォルダ"), folderRow);
    m_tabs->addTab(other, QStringLiteral("その他"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CEnvSheet::~CEnvSheet()
{
    delete m_c;
}

void CEnvSheet::LoadControls()
{
    m_c->desktop->SetColor(m_desktopColor);
    m_c->backtop->SetColor(m_backtopColor);
    m_c->grid->SetColor(m_gridColor);
    m_c->guide->SetColor(m_guidelineColor);
    SetIndex(m_c->guideType, m_nGuidelineType);
    SetIndex(m_c->gridType, m_nGridType);
    m_c->gridFront->setChecked(m_bGridFront != 0);
    m_c->gridSkip->setChecked(m_bGridSkip != 0);
    m_c->undo->setValue(m_nUndo);
    m_c->useSmallImage->setChecked(m_bUseSmallImage != 0);
    m_c->printCheck->setChecked(m_bPrintCheck != 0);
    m_c->printInvert->setChecked(m_bPrintInvert != 0);
    m_c->printBitmap->setChecked(m_bPrintBitmap != 0);
    SetIndex(m_c->printResolution, m_nPrintResolution == 1 ? 1 : 0);
    m_c->labelReverse->setChecked(m_bLabelReverse != 0);
    m_c->pcdSelect->setChecked(m_nPcdSelect != 0);
    SetIndex(m_c->pcdSize, m_nPcdImageSize);
    SetIndex(m_c->pcdColor, m_nPcdColor);
    m_c->ime->setChecked(m_bIme != 0);
    m_c->notSelectForm->setChecked(m_bNotSelectForm != 0);
    m_c->folder->setText(cp932::ToQString(m_strDefaultFolder));
}

void CEnvSheet::StoreControls()
{
    m_desktopColor = m_c->desktop->Color();
    m_backtopColor = m_c->backtop->Color();
    m_gridColor = m_c->grid->Color();
    m_guidelineColor = m_c->guide->Color();
    m_nGuidelineType = m_c->guideType->currentIndex();
    m_nGridType = m_c->gridType->currentIndex();
    m_bGridFront = m_c->gridFront->isChecked();
    m_bGridSkip = m_c->gridSkip->isChecked();
    m_nUndo = m_c->undo->value();
    m_bUseSmallImage = m_c->useSmallImage->isChecked();
    m_bPrintCheck = m_c->printCheck->isChecked();
    m_bPrintInvert = m_c->printInvert->isChecked();
    m_bPrintBitmap = m_c->printBitmap->isChecked();
    m_nPrintResolution = m_c->printResolution->currentIndex();
    m_bLabelReverse = m_c->labelReverse->isChecked();
    m_nPcdSelect = m_c->pcdSelect->isChecked();
    m_nPcdImageSize = m_c->pcdSize->currentIndex();
    m_nPcdColor = m_c->pcdColor->currentIndex();
    m_bIme = m_c->ime->isChecked();
    m_bNotSelectForm = m_c->notSelectForm->isChecked();
    m_strDefaultFolder = cp932::FromQString(m_c->folder->text());
}

int CEnvSheet::DoModal()
{
    LoadControls();
    m_tabs->setCurrentIndex(m_nFirstPage >= 0 && m_nFirstPage < m_tabs->count() ? m_nFirstPage : 0);
    if (exec() != QDialog::Accepted)
        return IDCANCEL;
    StoreControls();
    return IDOK;
}
