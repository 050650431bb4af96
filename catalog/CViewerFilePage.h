// The page of the machine's drives and folders (folder mode); it browses at once. It follows
// mounted and unmounted volumes and folder changes in its expanded folders.
#pragma once

#include "CViewerPage.h"

class CViewerFilePage : public CViewerPage {
    Q_OBJECT
public:
    static constexpr int IDD = 538; // dialog id (its help page)
    explicit CViewerFilePage(QWidget* parent = nullptr);
    // Builds the drive tree (the dialog initialisation of the page).
    void Initialise();
};
