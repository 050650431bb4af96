// Places a panel's content in the body frame of a side panel.
#pragma once

class QWidget;

namespace catalogue {

void PlaceInPanelBody(QWidget* panel, QWidget* content);

} // namespace catalogue
