// Side panel choosing the card records to print.
// Placeholder until the panel is built: an empty panel with its caption.
#pragma once

#include "CSidePanelView.h"

class CViewSelectPerson : public CSidePanelView {
public:
    explicit CViewSelectPerson(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("印刷するデータを指定"), parent)
    { }
};
