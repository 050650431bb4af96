// Every dialog, sheet and page the program builds shows its texts as the user should read them:
// no "(&X)" left in sight. A label's marked letter reaches a control (so Alt+letter works and
// the "&" is drawn as an underline); any other text that shows "&" literally is a fault.
#include "FrameTestSupport.h"

#include "app/CAboutDlg.h"
#include "app/CAlignDialog.h"
#include "app/CGridDialog.h"
#include "app/CStartChooserDialog.h"
#include "app/QuorviMain.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CPersonSortDialog.h"
#include "catalog/COverwriteDialog.h"
#include "catalog/CPhotoCDDialog.h"
#include "catalog/CScanSettingsDialog.h"
#include "catalog/CScanSourceDialog.h"
#include "platform/LabelMnemonics.h"
#include "print/CGuideLineDialog.h"
#include "print/CPaperByMakerDialog.h"
#include "print/CPaperInfoDialog.h"
#include "print/CPaperSearchDialog.h"
#include "print/CPaperSelectDialog.h"
#include "print/CPositionPage.h"
#include "print/CPositionSheet.h"
#include "print/CPrintSetupDlg.h"
#include "print/CUserSheetEditDialog.h"
#include "print/CUserSheetListDialog.h"
#include "sheets/CDesignSelectDialog.h"
#include "sheets/CEnvSheet.h"
#include "sheets/CGradientBarDialog.h"
#include "sheets/CGradientDetailDialog.h"
#include "sheets/CPaletteEditDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>

namespace {

// Looks for the two characters "(&" only: "幅(&W)" matches, while "A && B" or a bare "&File" does
// not.
bool ShowsAmpersand(const QString& text)
{
    return text.contains(QStringLiteral("(&"));
}

// Shows every tab page below root in turn and lists the texts that show "(&".
QStringList LiteralAmpersands(QWidget* root)
{
    QStringList faults;
    // One pass over what is on show at this moment. Widgets on a tab page that is not current are
    // not visible and are skipped, which is why the pass is repeated below for each tab.
    auto check = [&faults, root] {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // AutoText is decided by the same Qt guess the label itself uses. Rich text draws
                // no mnemonic, so there a buddy does not make the "&" disappear.
                const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                if (!ShowsAmpersand(label->text()))
                    continue;
                // QLabel turns "&W" into an underlined W only when it has a buddy. So "幅(&W)"
                // passes with a visible buddy, is reported as literal text without one, and is
                // reported as reaching a hidden control when Alt+W would lead to something the
                // user cannot see.
                QWidget* buddy = label->buddy();
                if (rich || !buddy)
                    faults << QStringLiteral("label \"%1\" shows the \"&\"").arg(label->text());
                else if (!buddy->isVisible())
                    faults << QStringLiteral("label \"%1\" reaches a hidden %2")
                                  .arg(label->text(),
                                       QString::fromLatin1(buddy->metaObject()->className()));
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // Item texts are drawn as they stand, with no mnemonic, so a "(&" in them is a
                // fault whatever else is set. All items are read, not just the current one.
                for (int i = 0; i < combo->count(); ++i)
                    if (ShowsAmpersand(combo->itemText(i)))
                        faults << QStringLiteral("list item \"%1\"").arg(combo->itemText(i));
            } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
                // horizontalHeaderItem is null for a column that was never given a header item;
                // such columns are passed over.
                for (int c = 0; c < table->columnCount(); ++c)
                    if (auto* item = table->horizontalHeaderItem(c);
                        item && ShowsAmpersand(item->text()))
                        faults << QStringLiteral("column \"%1\"").arg(item->text());
            }
        }
    };
    if (ShowsAmpersand(root->windowTitle()))
        faults << QStringLiteral("title \"%1\"").arg(root->windowTitle());
    // Covers a window without tabs, and the pages that are current when it opens.
    check();
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            check();
        }
        // Puts the first page back, so the next tab widget is walked with the window as it was
        // found.
        tabs->setCurrentIndex(current);
    }
    // A text outside the tabs is met on every pass: with one tab widget of three pages a faulty
    // label would be listed 1 + 3 = 4 times.
    faults.removeDuplicates();
    return faults;
}

// Runs the program's start-up naming on top of the frame fixture, since that is where the label
// rule has to be in place before any dialog is built. The first test checks the rule itself; the
// two walks depend on it for labels that are given no buddy elsewhere.
class MnemonicWalk : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        InitApplicationNames(); // what the program does when it starts
    }

    // The widget has to be shown and its events handled first, because LiteralAmpersands passes
    // over everything invisible. It is only hidden afterwards; deleting it stays with the caller.
    void ExpectNone(QWidget* w, const char* name)
    {
        w->show();
        ProcessEvents();
        const QStringList faults = LiteralAmpersands(w);
        EXPECT_TRUE(faults.isEmpty()) << name << ":\n" << faults.join('\n').toStdString();
        w->hide();
    }
};

} // namespace

TEST_F(MnemonicWalk, TheProgramStartInstallsTheLabelRule)
{
    EXPECT_EQ(LabelMnemonicsInstalled(), 1);
    QWidget form;
    auto* label = new QLabel(QStringLiteral("幅(&W)"), &form);
    // Stands between the marked label and the field to show that the rule steps over a label and
    // gives the buddy to the edit field.
    auto* skipped = new QLabel(QStringLiteral("mm"), &form);
    auto* field = new QLineEdit(&form);
    (void)skipped;
    form.show();
    ProcessEvents();
    EXPECT_EQ(label->buddy(), field);
    // A doubled "&&" is Qt's way to write one real ampersand, so it marks no letter.
    EXPECT_EQ(HasMnemonic(QStringLiteral("A && B")), 0);
    EXPECT_EQ(HasMnemonic(QStringLiteral("保存(&S)")), 1);
}

TEST_F(MnemonicWalk, NoDialogShowsALiteralAmpersand)
{
    // Declared before the list because the print setup entry keeps a reference to it, and the
    // dialog made from that entry is given its address.
    QPrinter printer;
    // Each entry holds a function rather than a dialog, so a dialog is built only when its turn
    // comes, after SetUp has run. The name is what a failure message shows.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> dialogs = {
        {"about", [] { return new CAboutDlg; }},
        {"align", [] { return new CAlignDialog; }},
        {"grid", [] { return new CGridDialog; }},
        {"start chooser", [] { return new CStartChooserDialog(1); }},
        {"card person", [] { return new CCardPersonDialog; }},
        {"person data", [] { return new CPersonDataDialog; }},
        {"person sort", [] { return new CPersonSortDialog; }},
        {"overwrite", [] { return new COverwriteDialog; }},
        {"photo cd", [] { return new CPhotoCDDialog; }},
        {"scan settings", [] { return new CScanSettingsDialog; }},
        {"scan source", [] { return new CScanSourceDialog; }},
        {"guide lines", [] { return new CGuideLineDialog; }},
        {"paper by maker", [] { return new CPaperByMakerDialog; }},
        {"paper info", [] { return new CPaperInfoDialog; }},
        {"paper search", [] { return new CPaperSearchDialog; }},
        {"paper select", [] { return new CPaperSelectDialog; }},
        {"print setup", [&printer] { return new CPrintSetupDlg(&printer, nullptr, {}); }},
        {"user sheet edit", [] { return new CUserSheetEditDialog; }},
        {"user sheet list", [] { return new CUserSheetListDialog; }},
        {"design select", [] { return new CDesignSelectDialog; }},
        {"environment", [] { return new CEnvSheet(QStringLiteral("環境設定")); }},
        {"gradient bar", [] { return new CGradientBarDialog; }},
        {"gradient detail", [] { return new CGradientDetailDialog; }},
        {"palette", [] { return new CPaletteEditDialog; }},
        {"position", [] { return new CPositionSheet(QStringLiteral("位置"), new CPositionPage); }},
    };
    for (const auto& [name, make] : dialogs) {
        // Owns the dialog for one round of the loop, so it is deleted before the next one is
        // built.
        std::unique_ptr<QWidget> dialog(make());
        ExpectNone(dialog.get(), name);
    }
}

TEST_F(MnemonicWalk, NoSidePanelShowsALiteralAmpersand)
{
    Frame().resize(1280, 880);
    Frame().show();
    // Walks the panels by the numeric values of the enumeration, both ends included. A kind placed
    // after SelectPerson or before Design would not be visited, and a failure names the panel by
    // this number.
    for (int kind = int(CMainFrame::EPanel::Design); kind <= int(CMainFrame::EPanel::SelectPerson);
         ++kind) {
        Frame().ShowPanel(CMainFrame::EPanel(kind));
        ProcessEvents();
        // Asked for after ShowPanel, so that it is the view of the kind just chosen; the rest of
        // the frame is not searched.
        const QStringList faults = LiteralAmpersands(Frame().GetPanelView());
        EXPECT_TRUE(faults.isEmpty()) << "panel " << kind << ":\n"
                                      << faults.join('\n').toStdString();
    }
}
