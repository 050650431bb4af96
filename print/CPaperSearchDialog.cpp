#include "CPaperSearchDialog.h"

#include "platform/CWaitDialog.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

constexpr int kSizeCodes[11] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 9, 10};

bool Contains(const std::string& field, const std::string& text)
{
    return text.empty() || field.find(text) != std::string::npos;
}

QStringList Items(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}

bool LabelSizeMatches(const CPaperSearchDialog::Conditions& c, double factor, double w, double h)
{
    const bool widthOk = std::fabs(factor * w - c.labelWidth) < 1.0;
    const bool heightOk = std::fabs(factor * h - c.labelHeight) < 1.0;
    switch (c.labelAxes) {
    case 1: return heightOk;
    case 2: return widthOk;
    default: return widthOk && heightOk;
    }
}

} // namespace

bool CPaperSearchDialog::Conditions::HasCondition() const
{
    return !group.empty() || !maker.empty() || !product.empty() || !use.empty() || countMode != 0 ||
        sizeMode != 0 || shape != 0;
}

int CPaperSearchDialog::SizeCodeOfIndex(int index)
{
    return index >= 0 && index < int(std::size(kSizeCodes)) ? kSizeCodes[index] : 0;
}

double CPaperSearchDialog::UnitFactor(int unit)
{
    return unit == 0 ? 1.0 : unit == 1 ? 25.4 : 0.1;
}

bool CPaperSearchDialog::Matches(const Conditions& c, const CPaperInfo& p)
{
    if (!Contains(p.m_strGroupName, c.group) || !Contains(p.m_strCompanyName, c.maker) ||
        !Contains(p.m_strProductName, c.product))
        return false;
    if (c.countMode == 1) {
        int columns = 0, rows = 0;
        p.GetLabelCount(&columns, &rows);
        const bool ok = c.countAxes == 1 ? rows == c.rows
            : c.countAxes == 2           ? columns == c.columns
                                         : rows == c.rows && columns == c.columns;
        if (!ok)
            return false;
    } else if (c.countMode == 2 && p.GetLabelCount() != c.total) {
        return false;
    }
    if ((c.sizeMode == 1 || c.sizeMode == 3) && p.m_nSizeCode != SizeCodeOfIndex(c.paperSize))
        return false;
    if (c.sizeMode == 2 || c.sizeMode == 3) {
        const double f = UnitFactor(p.m_nUnit);
        bool ok = false;
        if (p.m_nLayoutKind == kPaperLayoutFixed) {
            for (const CPaperFixedBlock& b : p.m_Front.m_Blocks)
                ok = ok ||
                    (!b.m_HorzPos.empty() && !b.m_VertPos.empty() &&
                     LabelSizeMatches(c, f, b.m_dWidth, b.m_dHeight));
        } else if (p.m_nLayoutKind == kPaperLayoutFree) {
            for (const CPaperFreeLabel& l : p.m_Front.m_Labels)
                ok = ok || LabelSizeMatches(c, f, l.m_dWidth, l.m_dHeight);
        } else {
            ok = LabelSizeMatches(c, f, p.m_dWidth, p.m_dHeight);
        }
        if (!ok)
            return false;
    }
    if (!Contains(p.m_strSheetUse, c.use))
        return false;
    if (c.shape == 1 || c.shape == 2) {
        auto wanted = [&c](int kind) {
            return c.shape == 1 ? kind == kPaperShapeRect
                                : kind == kPaperShapeEllipse || kind == kPaperShapeCD;
        };
        bool ok = false;
        if (p.m_nLayoutKind == kPaperLayoutFixed) {
            for (const CPaperFixedBlock& b : p.m_Front.m_Blocks)
                ok = ok || wanted(b.m_nShape);
        } else if (p.m_nLayoutKind == kPaperLayoutFree) {
            for (const CPaperFreeLabel& l : p.m_Front.m_Labels)
                ok = ok || wanted(l.m_nShape);
        } else {
            ok = c.shape == 1;
        }
        if (!ok)
            return false;
    }
    return true;
}

int CPaperSearchDialog::FilterPapers(std::vector<CPaperInfo*>& result,
                                     const std::vector<CPaperInfo*>& source) const
{
    CWaitCursor wait;
    result.clear();
    for (CPaperInfo* p : source)
        if (p && Matches(m_cond, *p))
            result.push_back(p);
    return result.empty() ? 0 : 1;
}

CPaperSearchDialog::CPaperSearchDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙情報の検索"));
    setObjectName(QString::number(IDD));

    auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    auto editableCombo = [&](int id) {
        auto* c = new QComboBox(this);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(24);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        named(c, id);
        return c;
    };
    m_group = editableCombo(IDC_GROUP);
    m_maker = editableCombo(IDC_MAKER);
    m_product = editableCombo(IDC_PRODUCT);
    auto listCombo = [&](int id, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->addItems(items);
        named(c, id);
        return c;
    };
    const QStringList axes = Items({"縦と横を使う", "縦だけ使う", "横だけ使う"});
    m_countAxes = listCombo(IDC_COUNT_AXES, axes);
    m_labelAxes = listCombo(IDC_LABEL_AXES, axes);
    m_paperSize = listCombo(
        IDC_PAPER_SIZE,
        Items({"ﾌﾘｰ", "A2", "A3", "A4", "A5", "B4", "B5", "葉書", "往復葉書", "ﾚﾀｰ", "ﾘｰｶﾞﾙ"}));
    m_shape = listCombo(IDC_SHAPE, Items({"検索しない", "四角形のﾗﾍﾞﾙ", "円形のﾗﾍﾞﾙ"}));
    auto intField = [&](int id) {
        auto* s = new QSpinBox(this);
        s->setRange(1, 99);
        named(s, id);
        return s;
    };
    m_rows = intField(IDC_ROWS);
    m_columns = intField(IDC_COLUMNS);
    m_total = intField(IDC_TOTAL);
    auto sizeField = [&](int id) {
        auto* s = new QDoubleSpinBox(this);
        s->setRange(1.0, 999.0);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        named(s, id);
        return s;
    };
    m_labelHeight = sizeField(IDC_LABEL_HEIGHT);
    m_labelWidth = sizeField(IDC_LABEL_WIDTH);
    m_use = new QLineEdit(this);
    named(m_use, IDC_USE);

    auto radios = [&](QButtonGroup*& group,
                      std::initializer_list<std::pair<int, const char*>> rows) {
        group = new QButtonGroup(this);
        std::vector<QRadioButton*> out;
        int value = 0;
        for (const auto& [id, text] : rows) {
            auto* r = new QRadioButton(QString::fromUtf8(text), this);
            named(r, id);
            group->addButton(r, value++);
            out.push_back(r);
        }
        return out;
    };
    const auto countRadios = radios(
        m_countModes, {{1287, "検索しない"}, {1324, "縦横の枚数で検索"}, {1325, "合計枚数で検索"}});
    const auto sizeRadios = radios(m_sizeModes,
                                   {{1292, "検索しない"},
                                    {1327, "用紙ｻｲｽﾞで検索"},
                                    {1242, "ﾗﾍﾞﾙｻｲｽﾞで検索"},
                                    {1042, "用紙ｻｲｽﾞとﾗﾍﾞﾙｻｲｽﾞで検索"}});

    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };

    auto* names = new QGridLayout;
    names->addWidget(label("ｸﾞﾙｰﾌﾟ名(&G)", m_group), 0, 0);
    names->addWidget(m_group, 0, 1);
    names->addWidget(label("ﾒｰｶｰ(&M)", m_maker), 1, 0);
    names->addWidget(m_maker, 1, 1);
    names->addWidget(label("型番(&N)", m_product), 2, 0);
    names->addWidget(m_product, 2, 1);
    names->setColumnStretch(1, 1);

    auto* countBox = new QGroupBox(QStringLiteral("面付け(&K)"), this);
    auto* cg = new QGridLayout(countBox);
    cg->addWidget(countRadios[0], 0, 0);
    cg->addWidget(countRadios[1], 1, 0);
    cg->addWidget(m_countAxes, 1, 1, 1, 4);
    cg->addWidget(label("縦(&V)", m_rows), 2, 1);
    cg->addWidget(m_rows, 2, 2);
    cg->addWidget(label("横(&H)", m_columns), 2, 3);
    cg->addWidget(m_columns, 2, 4);
    cg->addWidget(label("合計(&X)", m_total), 3, 1);
    cg->addWidget(m_total, 3, 2);
    cg->addWidget(countRadios[2], 3, 0);

    auto* sizeBox = new QGroupBox(QStringLiteral("ｻｲｽﾞ(&Z)"), this);
    auto* sg = new QGridLayout(sizeBox);
    for (int i = 0; i < 4; ++i)
        sg->addWidget(sizeRadios[std::size_t(i)], i, 0);
    sg->addWidget(label("用紙ｻｲｽﾞ(&P)", m_paperSize), 0, 1);
    sg->addWidget(m_paperSize, 0, 2, 1, 3);
    sg->addWidget(label("ﾗﾍﾞﾙｻｲｽﾞ(&L)", m_labelAxes), 1, 1);
    sg->addWidget(m_labelAxes, 1, 2, 1, 3);
    sg->addWidget(label("縦(&T)", m_labelHeight), 2, 1);
    sg->addWidget(m_labelHeight, 2, 2);
    sg->addWidget(label("横(&Y)", m_labelWidth), 2, 3);
    sg->addWidget(m_labelWidth, 2, 4);

    auto* otherBox = new QGroupBox(QStringLiteral("その他"), this);
    auto* og = new QGridLayout(otherBox);
    og->addWidget(label("用途(&U)", m_use), 0, 0);
    og->addWidget(m_use, 0, 1);
    og->addWidget(label("ﾗﾍﾞﾙ形状(&S)", m_shape), 1, 0);
    og->addWidget(m_shape, 1, 1);
    og->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("検索(&S)"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QString::number(IDOK));
    m_ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    QPushButton* help = buttons->addButton(QStringLiteral("ﾍﾙﾌﾟ"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("help"));
    help->setAutoDefault(false);
    AttachDialogHelp(this, help, IDD);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPaperSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPaperSearchDialog::reject);

    auto* all = new QVBoxLayout(this);
    all->addLayout(names);
    all->addWidget(countBox);
    all->addWidget(sizeBox);
    all->addWidget(otherBox);
    all->addWidget(buttons);

    connect(m_countModes, &QButtonGroup::idClicked, this, [this] { UpdateCountControls(); });
    connect(m_sizeModes, &QButtonGroup::idClicked, this, [this] { UpdateSizeControls(); });
    connect(m_countAxes, &QComboBox::currentIndexChanged, this, [this] { UpdateCountControls(); });
    connect(m_labelAxes, &QComboBox::currentIndexChanged, this, [this] { UpdateSizeControls(); });
}

QComboBox* CPaperSearchDialog::Combo(int id) const
{
    for (QComboBox* c :
         {m_group, m_maker, m_product, m_countAxes, m_paperSize, m_labelAxes, m_shape})
        if (c->objectName().toInt() == id)
            return c;
    return nullptr;
}

QSpinBox* CPaperSearchDialog::IntField(int id) const
{
    for (QSpinBox* s : {m_rows, m_columns, m_total})
        if (s->objectName().toInt() == id)
            return s;
    return nullptr;
}

QDoubleSpinBox* CPaperSearchDialog::SizeField(int id) const
{
    return id == IDC_LABEL_HEIGHT ? m_labelHeight : id == IDC_LABEL_WIDTH ? m_labelWidth : nullptr;
}

void CPaperSearchDialog::AddUnique(QComboBox* combo, const std::string& cp932Text)
{
    // An exact test: a maker that is the beginning of a listed one is still offered.
    const QString text = cp932::ToQString(cp932Text);
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    // Sorted as the list shows it.
    int at = 0;
    while (at < combo->count() && combo->itemText(at) < text)
        ++at;
    combo->insertItem(at, text);
}

void CPaperSearchDialog::OnInitDialog()
{
    CWaitCursor wait;
    m_group->clear();
    m_maker->clear();
    m_product->clear();
    if (m_pGroups)
        for (const std::string& g : *m_pGroups)
            AddUnique(m_group, g);
    if (m_pPapers) {
        // A long list takes a while: a wait window that grows a dot every hundred papers.
        std::unique_ptr<CWaitDialog> waitWindow;
        if (m_pPapers->size() > 100) {
            waitWindow = std::make_unique<CWaitDialog>(this);
            waitWindow->m_strText = QStringLiteral("検索情報を整理中です.");
            waitWindow->UpdateData();
        }
        auto showStatus = [this](const QString& text) {
            if (m_showStatus)
                m_showStatus(text);
        };
        showStatus(QString());
        int n = 0;
        for (const CPaperInfo* p : *m_pPapers) {
            AddUnique(m_maker, p->m_strCompanyName);
            AddUnique(m_product, p->m_strProductName);
            showStatus(QStringLiteral("%1件目のﾃﾞｰﾀを処理中...").arg(++n));
            if (n % 100 == 0 && waitWindow) {
                waitWindow->m_strText += QStringLiteral(" .");
                waitWindow->UpdateData();
            }
        }
        showStatus(QString());
    }
    LoadToControls();
    m_initialised = true;
}

void CPaperSearchDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CPaperSearchDialog::LoadToControls()
{
    m_group->setEditText(cp932::ToQString(m_cond.group));
    m_maker->setEditText(cp932::ToQString(m_cond.maker));
    m_product->setEditText(cp932::ToQString(m_cond.product));
    m_use->setText(cp932::ToQString(m_cond.use));
    m_countModes->button(m_cond.countMode)->setChecked(true);
    m_sizeModes->button(m_cond.sizeMode)->setChecked(true);
    m_countAxes->setCurrentIndex(m_cond.countAxes);
    m_labelAxes->setCurrentIndex(m_cond.labelAxes);
    m_paperSize->setCurrentIndex(m_cond.paperSize);
    m_shape->setCurrentIndex(m_cond.shape);
    m_rows->setValue(m_cond.rows);
    m_columns->setValue(m_cond.columns);
    m_total->setValue(m_cond.total);
    m_labelHeight->setValue(m_cond.labelHeight);
    m_labelWidth->setValue(m_cond.labelWidth);
    UpdateCountControls();
    UpdateSizeControls();
}

void CPaperSearchDialog::StoreFromControls()
{
    m_cond.group = cp932::FromQString(m_group->currentText());
    m_cond.maker = cp932::FromQString(m_maker->currentText());
    m_cond.product = cp932::FromQString(m_product->currentText());
    m_cond.use = cp932::FromQString(m_use->text());
    m_cond.countMode = std::max(0, m_countModes->checkedId());
    m_cond.sizeMode = std::max(0, m_sizeModes->checkedId());
    m_cond.countAxes = std::max(0, m_countAxes->currentIndex());
    m_cond.labelAxes = std::max(0, m_labelAxes->currentIndex());
    m_cond.paperSize = std::max(0, m_paperSize->currentIndex());
    m_cond.shape = std::max(0, m_shape->currentIndex());
    m_cond.rows = m_rows->value();
    m_cond.columns = m_columns->value();
    m_cond.total = m_total->value();
    m_cond.labelHeight = m_labelHeight->value();
    m_cond.labelWidth = m_labelWidth->value();
}

void CPaperSearchDialog::UpdateCountControls()
{
    const int mode = m_countModes->checkedId();
    const int axes = m_countAxes->currentIndex();
    m_countAxes->setEnabled(mode == 1);
    m_rows->setEnabled(mode == 1 && (axes == 0 || axes == 1));
    m_columns->setEnabled(mode == 1 && (axes == 0 || axes == 2));
    m_total->setEnabled(mode == 2);
}

void CPaperSearchDialog::UpdateSizeControls()
{
    const int mode = m_sizeModes->checkedId();
    const int axes = m_labelAxes->currentIndex();
    const bool label = mode == 2 || mode == 3;
    m_paperSize->setEnabled(mode == 1 || mode == 3);
    m_labelAxes->setEnabled(label);
    m_labelHeight->setEnabled(label && (axes == 0 || axes == 1));
    m_labelWidth->setEnabled(label && (axes == 0 || axes == 2));
}

void CPaperSearchDialog::accept()
{
    StoreFromControls();
    if (!m_cond.HasCondition()) {
        AfxMessageBox(42061, MB_OK);
        return;
    }
    QDialog::accept();
}
