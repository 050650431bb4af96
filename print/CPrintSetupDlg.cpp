/*
 * Runs the printer setup dialog by keeping one of two maker adapters, or the plain CUPS settings
 * in m_plain, in step with the combo boxes. m_nMode says which of the three is in charge, and the
 * slots, the box filling and the result getters branch on it. A change of queue goes through
 * OnDeviceChange, which tries the adapters in turn and then calls FillBoxes; a change in a box
 * goes to a slot that writes it to the adapter and, where other lists may shift, calls FillBoxes
 * again. FillBoxes raises m_bFilling so that the signals it causes are not taken for the user's
 * choices. A caller with adapter state of its own calls Initialise after construction; until then
 * the standard boxes show.
 */
#include "CPrintSetupDlg.h"

#include "CCupsPrinterDriver.h"
#include "CPrinterOptionsDlg.h"

#include "platform/DialogHelp.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Holds the override cursor for a scope, so early returns restore it too. Qt stacks override
// cursors, so nested scopes, as when Initialise calls OnDeviceChange, unwind correctly.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void FillCombo(QComboBox* box, const CDriverChoiceList& list)
{
    for (const auto& c : list)
        box->addItem(c.name);
}

// Selects the name; false when the box does not list it.
bool SelectName(QComboBox* box, const QString& name)
{
    // An empty name counts as not listed without a search, so a caller's fallback also runs when
    // an adapter has no name to give. On false the box keeps its current entry.
    const int index = name.isEmpty() ? -1 : box->findText(name, Qt::MatchExactly);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}
} // namespace

// Builds the widgets, takes the starting queue and orientation from the printer, and connects the
// slots last. The printer may be null: the first listed queue and portrait are then the start.
CPrintSetupDlg::CPrintSetupDlg(QPrinter* printer, QWidget* parent, const QStringList& printerNames)
    : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("プリンタの設定"));
    auto* layout = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto* printerForm = new QFormLayout(printerGroup);
    auto* printerRow = new QHBoxLayout;
    m_printerBox = new QComboBox(printerGroup);
    m_printerBox->addItems(printerNames.isEmpty() ? CCupsPrinterDriver::QueueNames()
                                                  : printerNames);
    // The PDF entry comes after the queues and is told from them by its text alone, so the rest of
    // the class compares names with PdfPrinterName().
    m_printerBox->addItem(PdfPrinterName());
    printerRow->addWidget(m_printerBox, 1);
    m_properties = new QPushButton(QStringLiteral("プロパティ(&P)..."), printerGroup);
    printerRow->addWidget(m_properties);
    auto* printerLabel = new QLabel(QStringLiteral("プリンタ名(&N):"), printerGroup);
    printerLabel->setBuddy(m_printerBox);
    printerForm->addRow(printerLabel, printerRow);
    m_status = new QLabel(printerGroup);
    m_type = new QLabel(printerGroup);
    m_location = new QLabel(printerGroup);
    m_comment = new QLabel(printerGroup);
    printerForm->addRow(QStringLiteral("状態:"), m_status);
    printerForm->addRow(QStringLiteral("種類:"), m_type);
    printerForm->addRow(QStringLiteral("場所:"), m_location);
    printerForm->addRow(QStringLiteral("コメント:"), m_comment);
    layout->addWidget(printerGroup);

    auto* paperGroup = new QGroupBox(QStringLiteral("用紙"), this);
    auto* form = new QFormLayout(paperGroup);
    auto* sizeRow = new QHBoxLayout;
    m_stdSize = new QComboBox(paperGroup);
    m_size = new QComboBox(paperGroup);
    sizeRow->addWidget(m_stdSize);
    sizeRow->addWidget(m_size);
    m_sizeLabel = new QLabel(QStringLiteral("サイズ(&Z):"), paperGroup);
    form->addRow(m_sizeLabel, sizeRow);
    auto* sourceRow = new QHBoxLayout;
    m_stdSource = new QComboBox(paperGroup);
    m_source = new QComboBox(paperGroup);
    sourceRow->addWidget(m_stdSource);
    sourceRow->addWidget(m_source);
    m_sourceLabel = new QLabel(QStringLiteral("給紙方法(&S):"), paperGroup);
    form->addRow(m_sourceLabel, sourceRow);
    m_cartridge = new QComboBox(paperGroup);
    form->addRow(QStringLiteral("カートリッジ(&K):"), m_cartridge);
    m_media = new QComboBox(paperGroup);
    form->addRow(QStringLiteral("用紙種類(&M):"), m_media);
    m_quality = new QComboBox(paperGroup);
    m_qualityLabel = new QLabel(QStringLiteral("印刷品質(&Q):"), paperGroup);
    m_qualityLabel->setBuddy(m_quality);
    form->addRow(m_qualityLabel, m_quality);
    layout->addWidget(paperGroup);

    auto* orientationGroup = new QGroupBox(QStringLiteral("印刷の向き"), this);
    auto* orientationRow = new QHBoxLayout(orientationGroup);
    m_portrait = new QRadioButton(QStringLiteral("縦(&O)"), orientationGroup);
    m_landscape = new QRadioButton(QStringLiteral("横(&A)"), orientationGroup);
    orientationRow->addWidget(m_portrait);
    orientationRow->addWidget(m_landscape);
    layout->addWidget(orientationGroup);

    m_borderless = new QGroupBox(QStringLiteral("フチなし印刷設定"), this);
    auto* borderlessRow = new QHBoxLayout(m_borderless);
    borderlessRow->addWidget(new QLabel(QStringLiteral("フチなし全面印刷"), m_borderless));
    layout->addWidget(m_borderless);
    m_borderless->hide();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_help = buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole);
    AttachDialogHelp(this, m_help, IDD);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // PDF output is tested first because it selects the dialog's own entry, whatever printer name
    // the object carries. A queue that is not listed leaves the first entry selected.
    if (m_printer && m_printer->outputFormat() == QPrinter::PdfFormat)
        SelectName(m_printerBox, PdfPrinterName());
    else if (m_printer && !m_printer->printerName().isEmpty())
        SelectName(m_printerBox, m_printer->printerName());
    if (m_printer)
        (m_printer->pageLayout().orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)
            ->setChecked(true);
    else
        m_portrait->setChecked(true);

    // Connected only after the starting queue is selected, so that selection does not run
    // OnDeviceChange and attach an adapter during construction.
    connect(m_printerBox, &QComboBox::currentTextChanged, this, [this] { OnDeviceChange(); });
    connect(m_size, &QComboBox::currentTextChanged, this, [this] { OnSizeChange(); });
    connect(m_source, &QComboBox::currentTextChanged, this, [this] { OnSourceChange(); });
    connect(m_cartridge, &QComboBox::currentTextChanged, this, [this] { OnCartridgeChange(); });
    connect(m_media, &QComboBox::currentTextChanged, this, [this] { OnMediaChange(); });
    connect(m_quality, &QComboBox::currentTextChanged, this, [this] { OnQualityChange(); });
    connect(m_stdSource, &QComboBox::currentIndexChanged, this,
            [this] { OnStandardSourceChange(); });
    connect(m_properties, &QPushButton::clicked, this, [this] { OnProperties(); });
    // The clicked signal comes from the user and not from setChecked, so FillBoxes can set the
    // buttons without writing the orientation back to the adapter.
    connect(m_portrait, &QRadioButton::clicked, this, [this] { OnOrientation(1); });
    connect(m_landscape, &QRadioButton::clicked, this, [this] { OnOrientation(2); });
    // m_nMode is still kModeNone here, so this fills and shows the standard boxes.
    FillBoxes();
}

CPrintSetupDlg::~CPrintSetupDlg() = default;

QString CPrintSetupDlg::PdfPrinterName()
{
    return QStringLiteral("PDF ファイルに出力");
}

// Rebuilds the size from the page size id that FillStandardBoxes stored as item data. The result
// is invalid when an adapter is in charge, when the box is empty, and for the PDF printer, whose
// box is disabled.
QPageSize CPrintSetupDlg::StandardPageSize() const
{
    if (m_nMode != kModeNone || !m_stdSize->isEnabled() || m_stdSize->currentIndex() < 0)
        return QPageSize();
    return QPageSize(QPageSize::PageSizeId(m_stdSize->currentData().toInt()));
}

// The PDF printer gets fixed texts because no queue stands behind it. A queue that cannot be
// described shows an unknown state, and an empty name leaves the texts blank. The properties
// button is usable only for a real queue.
void CPrintSetupDlg::UpdateDescription()
{
    const QString device = PrinterName();
    CCupsPrinterDriver::Description d;
    if (device == PdfPrinterName()) {
        d.state = QStringLiteral("準備完了");
        d.type = QStringLiteral("PDF ファイル");
        d.location = QStringLiteral("印刷するときに指定するファイル");
    } else if (!device.isEmpty() && !CCupsPrinterDriver::Describe(device, d)) {
        d.state = QStringLiteral("不明");
    }
    m_status->setText(d.state);
    m_type->setText(d.type);
    m_location->setText(d.location);
    m_comment->setText(d.comment);
    m_properties->setEnabled(!device.isEmpty() && device != PdfPrinterName());
}

// Keeps the settings of one queue, named by m_plainDevice, in m_plain. Asking again for the same
// queue returns at once and so preserves the user's edits; asking for another queue replaces them.
// Going from queue A to plain queue B and back therefore starts A from its defaults, while a
// detour over the PDF printer does not, since FillStandardBoxes returns before loading.
bool CPrintSetupDlg::LoadPlain(const QString& device)
{
    if (m_plainDevice == device)
        return true;
    // Both fields are cleared before the read, so a failure cannot leave the old queue's name
    // beside blank settings. An empty m_plainDevice means that m_plain belongs to no queue.
    m_plain = CPrinterDriverState();
    m_plainDevice.clear();
    if (device.isEmpty() || device == PdfPrinterName() ||
        !CPrinterDriver::Default()->GetDefaults(device, m_plain))
        return false;
    m_plainDevice = device;
    return true;
}

void CPrintSetupDlg::OnStandardSourceChange()
{
    if (m_bFilling || m_nMode != kModeNone || !LoadPlain(PrinterName()))
        return;
    const QVariant code = m_stdSource->currentData();
    // The automatic entry that FillStandardBoxes adds when there are no sources carries no code;
    // choosing it leaves the source as it was.
    if (code.isValid())
        m_plain.source = code.toInt();
}

QString CPrintSetupDlg::PrinterName() const
{
    return m_printerBox->currentText();
}

// Uses the same values as CPrinterDriverState::orientation: 1 portrait, 2 landscape.
int CPrintSetupDlg::Orientation() const
{
    return m_landscape->isChecked() ? 2 : 1;
}

// Goes through the box's change signal, so OnDeviceChange attaches the adapter and refills as for
// a user's choice. An unlisted name, or the one already selected, changes nothing.
void CPrintSetupDlg::SelectPrinter(const QString& name)
{
    SelectName(m_printerBox, name);
}

// Takes over the caller's adapter when it belongs to the selected queue. The tray flag and media
// codes are stored in either case, because OnDeviceChange applies them to each adapter it attaches
// later.
void CPrintSetupDlg::Initialise(int mode, int tray, const std::string& epsonMedia,
                                const std::string& bjMedia, const CEPPrinterSetting* epson,
                                const CBJPrinterSetting* bj)
{
    WaitCursor wait;
    m_nMode = mode;
    m_nTray = tray;
    m_strEpsonMedia = epsonMedia;
    m_strBjMedia = bjMedia;
    m_strDevice = PrinterName();
    // The copy keeps the settings the caller's adapter holds, where a fresh attach would start
    // without them. The name must match because the box may have started on another queue than the
    // adapter's.
    if (m_nMode == kModeEpson && epson && epson->PrinterName() == m_strDevice) {
        m_epson.CopyFrom(epson);
        m_epson.RefreshAll();
    } else if (m_nMode == kModeBj && bj && bj->PrinterName() == m_strDevice) {
        m_bj.CopyFrom(bj);
    } else {
        // The application's adapter is for another queue: take this one afresh.
        m_strDevice.clear();
        OnDeviceChange();
        return;
    }
    // A copy that ended up unattached cannot serve the boxes, so the dialog falls back to the
    // standard ones.
    if ((m_nMode == kModeEpson && !m_epson.IsAttached()) ||
        (m_nMode == kModeBj && !m_bj.IsAttached()))
        m_nMode = kModeNone;
    FillBoxes();
}

// Decides the mode by trying to attach: first the EPSON adapter, then the BJ one, else none. Both
// adapters are reset beforehand, so the one not in use holds nothing from the former queue.
void CPrintSetupDlg::OnDeviceChange()
{
    const QString device = PrinterName();
    // Skips the work when the queue is the one already taken, since attaching again would discard
    // the settings made for it.
    if (device == m_strDevice)
        return;
    WaitCursor wait;
    m_strDevice = device;
    m_epson.Reset();
    m_bj.Reset();
    if (m_epson.AttachPrinter(device, 0)) {
        m_nMode = kModeEpson;
        m_epson.ApplyMediaSettings(m_nTray, m_strEpsonMedia, 0);
        m_epson.RefreshAll();
    } else if (m_bj.AttachPrinter(device, 0)) {
        m_nMode = kModeBj;
        m_bj.ApplyMediaSettings(m_nTray, m_strBjMedia, 0);
    } else {
        m_nMode = kModeNone;
    }
    FillBoxes();
}

// Called from FillBoxes while m_bFilling is set; without the flag, selecting a source below would
// be written back to m_plain by OnStandardSourceChange.
void CPrintSetupDlg::FillStandardBoxes()
{
    m_stdSize->clear();
    m_stdSource->clear();
    const QString device = PrinterName();
    if (device == PdfPrinterName()) {
        // A PDF page is the sheet of the document.
        m_stdSize->addItem(QStringLiteral("用紙に合わせる"));
        m_stdSource->addItem(QStringLiteral("自動選択"));
        // The disabled size box is also what makes StandardPageSize() return an invalid size for
        // PDF.
        m_stdSize->setEnabled(false);
        m_stdSource->setEnabled(false);
        return;
    }
    m_stdSize->setEnabled(true);
    m_stdSource->setEnabled(true);
    const QPrinterInfo info = QPrinterInfo::printerInfo(device);
    for (const QPageSize& size : info.supportedPageSizes())
        m_stdSize->addItem(size.name(), int(size.id()));
    // Starts from the printer's present page size; if the queue does not list it, the first size
    // stays selected.
    if (m_printer)
        SelectName(m_stdSize, m_printer->pageLayout().pageSize().name());
    CDriverChoiceList sources;
    if (LoadPlain(device) &&
        CPrinterDriver::Default()->GetChoices(device, DriverList::PaperSource, sources) &&
        !sources.empty()) {
        for (const CDriverChoice& c : sources)
            m_stdSource->addItem(c.name, c.code);
        // m_plain.source holds the user's earlier choice for this queue or the queue's default, so
        // a refill keeps the choice.
        const int index = m_stdSource->findData(m_plain.source);
        if (index >= 0)
            m_stdSource->setCurrentIndex(index);
    } else {
        m_stdSource->addItem(QStringLiteral("自動選択"));
    }
}

// Rebuilds the boxes from the adapter in charge, or from the plain settings, and then shows, hides
// and enables them for the mode. Where an adapter's value is not in its list, a fallback is chosen
// and written to the adapter as well.
void CPrintSetupDlg::FillBoxes()
{
    // Must be set before the first clear(): emptying and filling a box emits change signals, and
    // the slots would write half-filled choices into the adapter.
    m_bFilling = true;
    for (QComboBox* box : {m_size, m_source, m_cartridge, m_media, m_quality})
        box->clear();
    // 0 means that no adapter gave an orientation, so the radio buttons stay as they are.
    int orientation = 0;
    if (m_nMode == kModeEpson) {
        // The EPSON lists are read as they stand, so whoever attaches or copies that adapter runs
        // RefreshAll() first. The BJ lists are loaded here instead.
        FillCombo(m_size, m_epson.PaperSizes());
        FillCombo(m_source, m_epson.PaperSources());
        FillCombo(m_media, m_epson.MediaTypes());
        // If the adapter's paper is not listed, for instance after a change of source, A4 (code 9)
        // is taken. The adapter must be told directly, because OnSizeChange ignores the box while
        // it is being filled.
        if (!SelectName(m_size, m_epson.GetPaperSizeName())) {
            const QString a4 = DriverChoiceName(m_epson.PaperSizes(), 9);
            SelectName(m_size, a4);
            m_epson.SelectPaperByName(a4);
        }
        SelectName(m_source, m_epson.GetPaperSourceName());
        // The same rule for the media type, with code 1 as the fallback.
        if (!SelectName(m_media, m_epson.GetMediaTypeName())) {
            const QString first = DriverChoiceName(m_epson.MediaTypes(), 1);
            SelectName(m_media, first);
            m_epson.SetMediaTypeByName(first);
        }
        // Without the fast mode the box stays empty and is disabled below.
        if (m_epson.IsFastMode()) {
            m_quality->addItem(QStringLiteral("きれい"));
            m_quality->addItem(QStringLiteral("速い"));
            SelectName(m_quality, m_epson.GetPrintModeName());
        }
        orientation = m_epson.GetOrientation();
    } else if (m_nMode == kModeBj) {
        m_bj.LoadPaperSizes();
        m_bj.LoadPaperSources();
        m_bj.LoadCartridges();
        m_bj.LoadMediaTypes();
        m_bj.FillQualities();
        FillCombo(m_size, m_bj.PaperSizes());
        FillCombo(m_source, m_bj.PaperSources());
        FillCombo(m_cartridge, m_bj.Cartridges());
        FillCombo(m_media, m_bj.MediaTypes());
        FillCombo(m_quality, m_bj.Qualities());
        // A4 and media code 1 serve as fallbacks here as for EPSON, and are likewise written to
        // the adapter.
        if (!SelectName(m_size, m_bj.GetPaperSizeName())) {
            const QString a4 = DriverChoiceName(m_bj.PaperSizes(), 9);
            SelectName(m_size, a4);
            m_bj.SetPaperSizeByName(a4);
        }
        SelectName(m_source, m_bj.GetPaperSourceName());
        SelectName(m_cartridge, m_bj.GetCartridgeName());
        if (!SelectName(m_media, m_bj.GetMediaTypeName())) {
            const QString first = DriverChoiceName(m_bj.MediaTypes(), 1);
            SelectName(m_media, first);
            m_bj.SetMediaTypeByName(first);
        }
        SelectName(m_quality, m_bj.GetQualityName());
        orientation = m_bj.GetOrientation();
    } else {
        FillStandardBoxes();
    }
    if (orientation)
        (orientation == 2 ? m_landscape : m_portrait)->setChecked(true);

    // The adapter boxes and the standard boxes share rows, so one pair is hidden and the labels'
    // shortcut keys are pointed at the visible pair.
    const bool own = m_nMode != kModeNone;
    m_sizeLabel->setBuddy(own ? m_size : m_stdSize);
    m_sourceLabel->setBuddy(own ? m_source : m_stdSource);
    UpdateDescription();
    m_stdSize->setVisible(!own);
    m_stdSource->setVisible(!own);
    m_size->setVisible(own);
    m_source->setVisible(own);
    // With a single cartridge there is nothing to choose, so the box shows it but stays disabled.
    m_cartridge->setEnabled(m_nMode == kModeBj && m_bj.Cartridges().size() > 1);
    m_media->setEnabled(own);
    m_quality->setEnabled(m_nMode == kModeBj || (m_nMode == kModeEpson && m_epson.IsFastMode()));
    m_qualityLabel->setText(m_nMode == kModeEpson ? QStringLiteral("モード設定(&Q):")
                                                  : QStringLiteral("印刷品質(&Q):"));
    m_borderless->hide();
    m_bFilling = false;
}

void CPrintSetupDlg::OnSizeChange()
{
    // isVisibleTo() ignores whether the dialog itself is on screen, so a size set before the
    // dialog is shown still reaches the adapter.
    if (m_bFilling || !m_size->isVisibleTo(this))
        return;
    if (m_nMode == kModeEpson)
        m_epson.SelectPaperByName(m_size->currentText());
    else if (m_nMode == kModeBj)
        m_bj.SetPaperSizeByName(m_size->currentText());
}

void CPrintSetupDlg::OnSourceChange()
{
    if (m_bFilling || !m_source->isVisibleTo(this))
        return;
    WaitCursor wait;
    // For EPSON the new source is set first, then the paper in the box is selected again under it,
    // and the refill shows what the adapter made of both. For BJ the source is just stored.
    if (m_nMode == kModeEpson) {
        m_epson.SetPaperSourceByName(m_source->currentText());
        m_epson.SelectPaperByName(m_size->currentText());
        FillBoxes();
    } else if (m_nMode == kModeBj) {
        m_bj.SetPaperSourceByName(m_source->currentText());
        m_borderless->hide();
    }
}

void CPrintSetupDlg::OnCartridgeChange()
{
    if (!m_bFilling && m_nMode == kModeBj)
        m_bj.SetCartridgeByName(m_cartridge->currentText());
}

void CPrintSetupDlg::OnMediaChange()
{
    if (m_bFilling || m_nMode == kModeNone)
        return;
    WaitCursor wait;
    if (m_nMode == kModeEpson)
        m_epson.SetMediaTypeByName(m_media->currentText());
    else
        m_bj.SetMediaTypeByName(m_media->currentText());
    // The whole set is refilled because the adapter's other values may follow the media type, for
    // example whether EPSON offers the fast mode.
    FillBoxes();
}

void CPrintSetupDlg::OnQualityChange()
{
    if (m_bFilling)
        return;
    if (m_nMode == kModeEpson)
        m_epson.SetPrintModeByName(m_quality->currentText());
    else if (m_nMode == kModeBj)
        m_bj.SetQualityByName(m_quality->currentText());
}

// With no adapter nothing is stored; the caller reads the radio buttons through Orientation().
void CPrintSetupDlg::OnOrientation(int orientation)
{
    if (m_nMode == kModeEpson)
        m_epson.SetOrientation(orientation);
    else if (m_nMode == kModeBj)
        m_bj.SetOrientation(orientation);
}

// Opens the option editor on the settings in charge and takes them back when it is accepted. With
// an adapter the result goes through a trial copy; for a plain queue it replaces m_plain.
void CPrintSetupDlg::OnProperties()
{
    const QString device = PrinterName();
    if (device.isEmpty())
        return;
    if (m_nMode == kModeEpson || m_nMode == kModeBj) {
        const bool epson = m_nMode == kModeEpson;
        // Held here for the whole call because the editor takes the driver by reference.
        const std::shared_ptr<CPrinterDriver> driver = epson ? m_epson.Driver() : m_bj.Driver();
        CPrinterOptionsDlg editor(*driver, m_strDevice, epson ? m_epson.State() : m_bj.State(),
                                  this);
        if (editor.exec() != QDialog::Accepted)
            return;
        // Set after the editor has closed, so the editor itself runs with the normal cursor.
        WaitCursor wait;
        // The adapter takes the edited settings only when it attaches again with them;
        // otherwise the former settings stay.
        if (epson) {
            CEPPrinterSetting trial(driver);
            if (!trial.CopyFrom(&m_epson, &editor.State()))
                return;
            m_epson.CopyFrom(&trial);
            m_epson.RefreshAll();
        } else {
            CBJPrinterSetting trial(driver);
            if (!trial.CopyFrom(&m_bj, &editor.State()))
                return;
            m_bj.CopyFrom(&trial);
        }
        FillBoxes();
        return;
    }
    if (device == PdfPrinterName())
        return;
    const std::shared_ptr<CPrinterDriver> driver = CPrinterDriver::Default();
    // If the defaults cannot be read, m_plainDevice stays empty; the editor still opens, but the
    // test after it drops the result.
    LoadPlain(device);
    CPrinterOptionsDlg editor(*driver, device, m_plain, this);
    if (editor.exec() == QDialog::Accepted && m_plainDevice == device) {
        m_plain = editor.State();
        FillBoxes();
    }
}

// Compares the job options of m_plain with those of the queue's defaults, read afresh, and returns
// the pairs that differ. Defaults of A 1, B 2 against chosen A 1, B 3, C 4 give B 3, C 4. A
// default that is absent from the chosen options is not reported.
QStringList CPrintSetupDlg::PlainJobOptions() const
{
    if (m_nMode != kModeNone || m_plainDevice.isEmpty() || m_plainDevice != PrinterName())
        return {};
    const std::shared_ptr<CPrinterDriver> driver = CPrinterDriver::Default();
    CPrinterDriverState defaults;
    if (!driver->GetDefaults(m_plainDevice, defaults))
        return {};
    const QStringList chosen = driver->JobOptions(m_plainDevice, m_plain);
    const QStringList given = driver->JobOptions(m_plainDevice, defaults);
    auto givenValue = [&](const QString& name) {
        // Names sit at even places with their values behind them. Testing i + 1 keeps the access
        // in range for an empty list or a name without a value.
        for (qsizetype i = 0; i + 1 < given.size(); i += 2)
            if (given[i] == name)
                return given[i + 1];
        // An option missing from the defaults yields an empty value, so it counts as changed
        // unless its chosen value is empty too.
        return QString();
    };
    QStringList changed;
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        if (givenValue(chosen[i]) != chosen[i + 1])
            changed << chosen[i] << chosen[i + 1];
    return changed;
}
