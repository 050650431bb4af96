// What a window owes the eye: every control it shows can be reached on the screen (inside the
// available area, not covered: the widget under its centre is the control itself), no two
// controls lie over each other or over a group frame they are not inside, a control's parent
// holds it whole, and a control is wide enough for its own text. LayoutFaults walks a window
// and every page of its tab controls and answers what is wrong, one line a fault.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace layoutcheck {

inline QString Name(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    text = text.left(24).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text);
    return name;
}

// Qt's own compound widgets place their inner parts themselves.
inline bool IsCompound(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
        w->inherits("QFileDialog") || w->inherits("QCalendarWidget") ||
        w->inherits("QDialogButtonBox") || w->inherits("QScrollBar");
}

inline bool InsideCompound(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (IsCompound(p))
            return true;
    return false;
}

// Something the user works: it takes the focus or is a button.
inline bool IsControl(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
        qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w))
        return false;
    return qobject_cast<const QAbstractButton*>(w) || (w->focusPolicy() & Qt::TabFocus);
}

// Whether the text of a label or button fits the control's width.
inline bool TextFits(const QWidget* w, QString* why)
{
    auto needs = [&](int need) {
        if (w->width() >= need)
            return true;
        *why = QStringLiteral("%1 px wide, its text needs %2").arg(w->width()).arg(need);
        return false;
    };
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull() ||
            Qt::mightBeRichText(l->text()))
            return true;
        QString text = l->text();
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        int need = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            need = std::max(need, l->fontMetrics().horizontalAdvance(line));
        return needs(need + 2 * l->frameWidth() + std::max(0, l->margin()) * 2);
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* b = static_cast<const QAbstractButton*>(w);
        if (b->text().isEmpty())
            return true;
        return needs(b->sizeHint().width());
    }
    if (auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty())
            return true;
        QString text = b->text();
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return needs(b->fontMetrics().horizontalAdvance(text) + icon + 8);
    }
    return true;
}

// The area of a group box inside its frame, and the area of its title.
inline QRect GroupInside(const QGroupBox* g, QRect* title = nullptr)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect frame =
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g);
    QRect label;
    if (!g->title().isEmpty())
        label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        label |=
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
    if (title)
        *title = label;
    return frame.adjusted(1, 1, -1, -1);
}

// Whether r (in the group box's coordinates) lies inside its frame, clear of its title.
inline bool HeldByGroup(const QGroupBox* g, const QRect& r)
{
    QRect title;
    return GroupInside(g, &title).contains(r) && !title.intersects(r);
}

// Faults of the shown state of root (a window or a part of one; no tab pages turned).
inline QStringList ShownFaults(QWidget* root, const QString& where)
{
    QStringList faults;
    QWidget* window = root->window();
    const QRect avail = window->screen() ? window->screen()->availableGeometry() : QRect();
    if (root == window && !avail.contains(window->frameGeometry()))
        faults << QStringLiteral("%1: window %2x%3 at (%4,%5) leaves the screen area %6x%7")
                      .arg(where)
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height())
                      .arg(window->frameGeometry().x())
                      .arg(window->frameGeometry().y())
                      .arg(avail.width())
                      .arg(avail.height());
    // A window scrolls only where the screen is too small for it.
    if (root == window)
        if (auto* area = window->findChild<QScrollArea*>(QStringLiteral("screenFitArea"),
                                                         Qt::FindDirectChildrenOnly)) {
            const QRect frame = window->frameGeometry();
            if (area->verticalScrollBar()->isVisible() && frame.height() < avail.height() - 2)
                faults << QStringLiteral("%1: scrolls in a window %2 px high, not the screen's %3")
                              .arg(where)
                              .arg(frame.height())
                              .arg(avail.height());
            if (area->horizontalScrollBar()->isVisible() && frame.width() < avail.width() - 2)
                faults << QStringLiteral("%1: scrolls in a window %2 px wide, not the screen's %3")
                              .arg(where)
                              .arg(frame.width())
                              .arg(avail.width());
        }
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isWindow() || !w->isVisibleTo(window) || !w->isVisible())
            continue;
        if (InsideCompound(w, window))
            continue;
        const QString name = where + QStringLiteral(": ") + Name(w);
        QWidget* parent = w->parentWidget();
        // A parent holds its child whole (a scrolled form is held by its scrolling).
        const bool scrolled =
            parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport");
        if (!scrolled && !IsCompound(parent) && !qobject_cast<QAbstractScrollArea*>(parent) &&
            !parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1 sticks out of its %2").arg(name, Name(parent));
        if (auto* g = qobject_cast<QGroupBox*>(parent); g && !HeldByGroup(g, w->geometry()))
            faults << QStringLiteral("%1 is not inside the frame of %2").arg(name, Name(g));
        QString why;
        if (!TextFits(w, &why))
            faults << QStringLiteral("%1: %2").arg(name, why);
        if (!IsControl(w) || !w->isEnabled())
            continue;
        // In reach: a scrolled control is scrolled into view first, as the user would.
        for (QWidget* p = parent; p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p);
                area && area->widget() && area->widget()->isAncestorOf(w)) {
                // The whole control (ensureWidgetVisible shows an edit box's cursor only).
                const QRect r(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
                area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1,
                                    r.height() / 2 + 1);
                QApplication::processEvents();
            }
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!avail.contains(global))
            faults << QStringLiteral("%1 at (%2,%3) %4x%5 is off the screen area")
                          .arg(name)
                          .arg(global.x())
                          .arg(global.y())
                          .arg(global.width())
                          .arg(global.height());
        const QPoint centre = w->mapTo(window, w->rect().center());
        QWidget* hit = window->childAt(centre);
        if (hit != w && !w->isAncestorOf(hit))
            faults << QStringLiteral("%1: its centre shows %2")
                          .arg(name, hit ? Name(hit) : QStringLiteral("nothing"));
    }
    // No two siblings over each other, but for a control laid inside a group frame.
    QList<QWidget*> parents = all;
    parents << root;
    for (QWidget* parent : parents) {
        if (!parent->isVisible() || IsCompound(parent) || InsideCompound(parent, window) ||
            qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QStackedWidget*>(parent))
            continue;
        QList<QWidget*> kids;
        for (QObject* o : parent->children())
            if (auto* k = qobject_cast<QWidget*>(o); k && !k->isWindow() && k->isVisible())
                kids << k;
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect a = kids[i]->geometry(), b = kids[j]->geometry();
                if (!a.intersects(b))
                    continue;
                auto* ga = qobject_cast<QGroupBox*>(kids[i]);
                auto* gb = qobject_cast<QGroupBox*>(kids[j]);
                if ((ga && HeldByGroup(ga, b.translated(-a.topLeft()))) ||
                    (gb && HeldByGroup(gb, a.translated(-b.topLeft()))))
                    continue;
                faults << QStringLiteral("%1: %2 and %3 overlap in %4")
                              .arg(where, Name(kids[i]), Name(kids[j]), Name(parent));
            }
    }
    return faults;
}

// Faults of root as shown and with every page of the tab controls in it shown in turn (pages
// inside pages as well).
inline QStringList LayoutFaults(QWidget* root, const QString& where, QWidget* pages = nullptr)
{
    QApplication::processEvents();
    QStringList faults;
    if (!pages) {
        faults << ShownFaults(root, where);
        pages = root;
    }
    for (QTabWidget* tabs : pages->findChildren<QTabWidget*>()) {
        // Only the outermost shown tab controls here; the inner ones with their page.
        bool inner = false;
        for (QWidget* p = tabs->parentWidget(); p && p != pages; p = p->parentWidget())
            inner = inner || qobject_cast<QTabWidget*>(p);
        if (inner || !tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const QString page = where + QStringLiteral(" / ") + tabs->tabText(i);
            if (i != current)
                faults << ShownFaults(root, page);
            faults << LayoutFaults(root, page, tabs->widget(i));
        }
        tabs->setCurrentIndex(current);
        QApplication::processEvents();
    }
    faults.removeDuplicates();
    return faults;
}

} // namespace layoutcheck
