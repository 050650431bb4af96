// The scanner client: whether a scanner is there, the choice of the scanner, and the acquisition
// of one picture as a packed DIB. Scanners are reached through the platform's scanner layer
// (CSaneScanner); the source's own dialog is the scan settings dialog (resolution, colour mode,
// area), the transfer runs under a progress dialog with a cancel button.
//
// A client object holds nothing: users make one on the stack for each task. The state (manager
// and source open, source enabled, the chosen source, the kept image) is process-wide, so a
// client made by another user sees the same state; the program's exit calls CloseAll.
#pragma once

#include "platform/GlobalMem.h"

#include <QString>
#include <functional>

class QDialog;
class QProgressDialog;
class QWidget;

class CTwainClient {
public:
    // Return codes of SelectSource.
    static constexpr int kSuccess = 0;
    static constexpr int kFailure = 1;
    static constexpr int kCancel = 3;

    CTwainClient();
    ~CTwainClient();

    // 1 when a scanner is connected to this machine (network scanners are looked for only when
    // the user chooses the scanner, as that search can take seconds).
    static int IsTwainAvailable();
    // 1 when any scanner answers, network scanners included (may take seconds).
    static int FindAnySource();
    void SetAppIdentity(const QString& productName, QWidget* parent);

    int OpenSourceManager();
    int CloseSourceManager();
    int OpenSource();
    int CloseSource();
    // Shows the source's dialog; 1 when the user asked for a scan, 0 when not (or no source).
    int EnableSource();
    int DisableSource();
    int IsSourceOpen() const;
    int IsSourceEnabled() const;
    // The list of scanners; the chosen one becomes the source (and stays the default source).
    int SelectSource();
    // One picture: 1 with the image handed to the caller, 0 without (a message for each
    // failing step except a cancelled dialog or scan).
    int Acquire(CGlobalMem& image);
    void CloseAll();
    // Forgets the source of an earlier choice of this run: the next opening takes the default
    // source (the user's last choice, else the first scanner).
    void ResetSourceIdentity();

    // The device name of the default source ("" when none was chosen).
    static QString DefaultSource();

    // Tests: how modal dialogs run (default exec), and a look at the progress after each block.
    static void SetDialogRunner(std::function<int(QDialog&)> runner);
    static void SetProgressHook(std::function<void(QProgressDialog&)> hook);

private:
    static int RunDialog(QDialog& dialog);
    // The transfer of one scan into the kept image; 1 done, 0 cancelled or failed.
    int Transfer();
};
