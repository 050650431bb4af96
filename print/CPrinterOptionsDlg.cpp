/*
 * Builds a form with one combo box per option the driver lists and edits a copy of the settings. A
 * choice goes through OnChoice into m_edited, and only an accepted dialog copies the validated
 * result to m_state, so cancelling leaves the settings as they were passed in. m_boxes and
 * m_options run in parallel: the same index means the same option in both.
 */
#include "CPrinterOptionsDlg.h"
#include "CPrintSetupDlg.h"
#include "platform/DialogHelp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

CPrinterOptionsDlg::CPrinterOptionsDlg(CPrinterDriver& driver, const QString& device,
                                       const CPrinterDriverState& state, QWidget* parent)
    : QDialog(parent), m_driver(driver), m_device(device), m_state(state), m_edited(state)
{
    setWindowTitle(QStringLiteral("%1 のプロパティ").arg(device));
    // The print setup dialog's page tells about its properties too.
    AttachDialogHelp(this, nullptr, CPrintSetupDlg::IDD);
    auto* layout = new QVBoxLayout(this);

    m_driver.GetOptions(device, m_edited, m_options);
    if (m_options.empty()) {
        layout->addWidget(
            new QLabel(QStringLiteral("このプリンタには設定できる項目がありません。"), this));
    } else {
        auto* page = new QWidget(this);
        auto* form = new QFormLayout(page);
        form->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < m_options.size(); ++i) {
            const CDriverOption& option = m_options[i];
            auto* box = new QComboBox(page);
            box->setObjectName(option.keyword);
            for (const auto& [keyword, text] : option.choices)
                box->addItem(text, keyword);
            // Done before connecting, so the starting choice does not call SetOption. A current
            // choice missing from the list gives index -1, which leaves the box blank.
            box->setCurrentIndex(box->findData(option.current));
            form->addRow(option.text + QLatin1Char(':'), box);
            m_boxes.push_back(box);
            connect(box, &QComboBox::currentIndexChanged, this, [this, i] { OnChoice(i); });
        }
        // A queue with many options scrolls past a screenful.
        const QSize need = page->sizeHint();
        if (need.height() <= 480) {
            layout->addWidget(page, 1);
        } else {
            auto* area = new QScrollArea(this);
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setWidget(page);
            // The horizontal bar is off, so the vertical bar's width is added to keep it from
            // covering the boxes. A page 700 pixels high gets a 480 pixel area that scrolls; one
            // of exactly 480 is placed directly.
            area->setMinimumSize(need.width() + area->verticalScrollBar()->sizeHint().width(), 480);
            layout->addWidget(area, 1);
        }
    }
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CPrinterOptionsDlg::~CPrinterOptionsDlg() = default;

QComboBox* CPrinterOptionsDlg::OptionBox(const QString& keyword) const
{
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i].keyword == keyword)
            return m_boxes[i];
    return nullptr;
}

void CPrinterOptionsDlg::OnChoice(std::size_t option)
{
    // A refusal shown by accept() no longer fits once a choice changes.
    m_message->hide();
    const QString choice = m_boxes[option]->currentData().toString();
    if (!m_driver.SetOption(m_device, m_edited, m_options[option].keyword, choice)) {
        // The queue no longer offers the choice: show the one the state still holds.
        QSignalBlocker block(m_boxes[option]);
        m_boxes[option]->setCurrentIndex(m_boxes[option]->findData(m_options[option].current));
        return;
    }
    // Kept in step with m_edited, since a later refusal goes back to this value.
    m_options[option].current = choice;
}

void CPrinterOptionsDlg::accept()
{
    // With no options there is nothing to put to the queue, so m_state stays as given.
    if (m_options.empty()) {
        QDialog::accept();
        return;
    }
    // Validate may alter the state it gets. The copy keeps m_edited matching the boxes when the
    // queue refuses and the dialog stays open.
    CPrinterDriverState next = m_edited;
    if (!m_driver.Validate(m_device, next)) {
        m_message->setText(QStringLiteral(
            "プリンタがこの組み合わせの設定を受け付けません。設定を変えてください。"));
        m_message->show();
        return;
    }
    m_state = next;
    QDialog::accept();
}
