#include "CataloguePanelBody.h"

#include <QFrame>
#include <QLayout>
#include <QVBoxLayout>

namespace catalogue {

void PlaceInPanelBody(QWidget* panel, QWidget* content)
{
    // The panel base shows an empty body frame under its caption: the content fills it.
    QWidget* host = panel;
    for (QFrame* frame : panel->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (frame->metaObject() == &QFrame::staticMetaObject) {
            host = frame;
            break;
        }
    QLayout* layout = host->layout();
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(content);
}

} // namespace catalogue
