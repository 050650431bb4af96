// The art-text and figure panels turn the typing accelerators on while one of their fields has
// the focus, as the text panel does, so that Delete and the clipboard keys reach the field.
#include "PanelSiteFake.h"

#include "sheets/CArtSheet.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CViewArtText.h"
#include "sheets/CViewFigure.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct AccelSite : PanelRecordingSite {
    std::vector<int> tables;
    void SelectAccelTable(int typing) override { tables.push_back(typing); }
};

// The fields a user types into, below root.
std::vector<QWidget*> Fields(QWidget* root)
{
    std::vector<QWidget*> fields;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (qobject_cast<QAbstractSpinBox*>(w) || (combo && combo->isEditable()) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
             !qobject_cast<QComboBox*>(w->parentWidget())))
            fields.push_back(w);
    }
    return fields;
}

void ExpectSwitching(CSidePanelView& panel, AccelSite& site, size_t atLeast)
{
    panel.SetSite(&site);
    const std::vector<QWidget*> fields = Fields(&panel);
    EXPECT_GE(fields.size(), atLeast);
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->metaObject()->className());
        site.tables.clear();
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QApplication::sendEvent(field, &in);
        QApplication::sendEvent(field, &out);
        EXPECT_EQ(site.tables, (std::vector<int>{1, 0}));
    }
    panel.SetSite(nullptr);
}

} // namespace

TEST(TypingAccelerators, ArtTextFieldsSwitchThemWhileFocused)
{
    AccelSite site;
    CViewArtText panel;
    ExpectSwitching(panel, site, 3); // text, size, outline width, the 3D numbers...
}

TEST(TypingAccelerators, FigureFieldsSwitchThemWhileFocused)
{
    AccelSite site;
    CViewFigure panel;
    ExpectSwitching(panel, site, 1);
}
