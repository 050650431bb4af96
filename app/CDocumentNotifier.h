// The document's announcements. CQuorvi3Doc has no Qt base; it owns one of these and emits
// through it, and whoever shows the document (the main frame) connects to it, so that the
// document never reaches into the windows.
#pragma once

#include <QObject>

class CDocumentNotifier : public QObject {
    Q_OBJECT
signals:
    // The print settings were changed (CQuorvi3Doc::SetPrintSettings).
    void PrintSettingsChanged();
    // An operation of the document asks for the main frame's accelerator table (0 the main
    // one, 1 the one of editing in a side panel).
    void AccelTableRequested(int table);
};
