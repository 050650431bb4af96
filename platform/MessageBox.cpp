/*
 * Asks the user through a message box and answers with the id of the button, or answers without
 * any user. Every public call ends in Show, which prefers a scripted answer, then a real box, then
 * a fixed headless answer, and records the result. The scripted answers, the history and the
 * switch for showing without a screen are shared by the whole process until
 * CMessageBoxScript::Clear resets them.
 */
#include "MessageBox.h"

#include "Cp932.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

std::deque<int>& Answers()
{
    static std::deque<int> answers;
    return answers;
}

std::vector<CMessageBoxScript::Shown>& ShownBoxes()
{
    static std::vector<CMessageBoxScript::Shown> shown;
    return shown;
}

bool& ShownWithoutScreen()
{
    static bool shown = false;
    return shown;
}

bool CanShow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Tested only after the QApplication check, because no widget can be created without one,
    // whatever the switch says.
    if (ShownWithoutScreen())
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// With nobody to ask, a question gets the declining answer, No or Cancel; only a plain OK box
// answers IDOK.
int HeadlessAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    // Without an icon flag the buttons decide: a lone OK is a warning, anything else a question.
    default: return (type & MB_TYPEMASK) == MB_OK ? QMessageBox::Warning : QMessageBox::Question;
    }
}

int RunBox(const QString& text, const QString& caption, UINT type)
{
    QMessageBox box(IconOf(type), caption.isEmpty() ? QStringLiteral("カルセトニア３") : caption,
                    text);
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MB_RETRYCANCEL: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    // Cancel arrives here, as does any result without its own case; a box with only OK still
    // answers IDOK.
    default: return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
}

int Show(const QString& text, const QString& caption, UINT type, UINT id)
{
    // 0 means that nothing is queued, so a scripted answer must be nonzero to take effect. It is
    // not checked against the buttons of type.
    int answer = CMessageBoxScript::TakeAnswer();
    if (answer == 0)
        answer = CanShow() ? RunBox(text, caption, type) : HeadlessAnswer(type);
    // Recorded once the answer is known, so a box opened while this one is still up comes earlier
    // in the history.
    CMessageBoxScript::Record({text, type, id, answer, caption});
    return answer;
}

} // namespace

int ShowMessageBox(const QString& text, UINT type, UINT id)
{
    // The empty caption makes RunBox use its default title; the history keeps it empty.
    return Show(text, QString(), type, id);
}

int ShowCaptionedMessageBox(const QString& text, const QString& caption, UINT type)
{
    return Show(text, caption, type, 0);
}

int AfxMessageBox(const std::string& cp932Text, UINT type)
{
    return ShowMessageBox(cp932::ToQString(cp932Text), type);
}

int AfxMessageBox(const QString& text, UINT type)
{
    return ShowMessageBox(text, type);
}

int AfxMessageBox(const char* utf8Text, UINT type)
{
    return ShowMessageBox(QString::fromUtf8(utf8Text), type);
}

void CMessageBoxScript::Push(int answer)
{
    Answers().push_back(answer);
}

void CMessageBoxScript::ShowWithoutScreen(bool show)
{
    ShownWithoutScreen() = show;
}

void CMessageBoxScript::Clear()
{
    Answers().clear();
    ShownBoxes().clear();
    ShownWithoutScreen() = false;
}

const std::vector<CMessageBoxScript::Shown>& CMessageBoxScript::History()
{
    // This is the live list, not a copy: later boxes are added to it and Clear empties it.
    return ShownBoxes();
}

int CMessageBoxScript::PendingAnswers()
{
    return int(Answers().size());
}

int CMessageBoxScript::TakeAnswer()
{
    if (Answers().empty())
        return 0;
    // Answers leave in the order they were pushed: after IDYES and then IDNO, the first box gets
    // Yes and the second No.
    int a = Answers().front();
    Answers().pop_front();
    return a;
}

void CMessageBoxScript::Record(const Shown& shown)
{
    ShownBoxes().push_back(shown);
}
