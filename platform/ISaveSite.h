// What a save of a file that running copies of the program share asks of the window it is made
// for: a question for the user, a message, and a wait for another copy's turn. The file's own
// code (the card records, the user sheets) knows no window; the window that saves gives it one
// of these (CWindowSaveSite).
#pragma once

#include <QString>

#include <functional>

class ISaveSite {
public:
    enum class Wait { kDone, kCancelled, kTimedOut };

    virtual ~ISaveSite() = default;

    // A question with はい and いいえ: true for はい.
    virtual bool Ask(const QString& text) = 0;
    // A message with OK.
    virtual void Tell(const QString& text) = 0;
    // Waits until ready answers true (it is asked at once and then every moment), the user
    // cancels, or boundMs pass; the window keeps turning meanwhile, and after a moment a box
    // says cause and offers キャンセル.
    virtual Wait WaitFor(const QString& cause, int boundMs, const std::function<bool()>& ready) = 0;
};
