// What the application tests share: an application whose file and folder choosers, web pages
// and modal dialogs are scripted, in temporary profile and user folders.
#pragma once

#include "CQuorvi3App.h"
#include "TestFolders.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

// How failing comparisons print Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '(' << list.join(QStringLiteral(", ")).toStdString() << ')';
}

// The dialog a scripted modal answer is given, as the kind expected and shown to the user as the
// program would show it; null (and a failure) when it is another kind.
template <class Dialog>
Dialog* ShownDialog(QDialog& d, const char* expected)
{
    auto* dialog = dynamic_cast<Dialog*>(&d);
    EXPECT_NE(dialog, nullptr) << "expected " << expected;
    if (dialog) {
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    return dialog;
}

class ScriptedApp : public CQuorvi3App {
public:
    ScriptedApp()
    {
        m_nSplashMs = 0;
        SetModalHook([this](QDialog& dlg) {
            if (modalAnswers.empty())
                return int(QDialog::Rejected); // nothing scripted: cancel
            auto answer = std::move(modalAnswers.front());
            modalAnswers.pop_front();
            return answer(dlg);
        });
    }

    QString PromptOpenFile() override
    {
        ++openPrompts;
        if (openPaths.empty())
            return QString();
        QString p = openPaths.front();
        openPaths.pop_front();
        return p;
    }
    int BrowseFolder(QString& path) override
    {
        if (folders.empty())
            return 0;
        path = folders.front();
        folders.pop_front();
        return 1;
    }
    bool OpenUrl(const QString& url) override
    {
        openedUrls << url;
        return urlOpens;
    }

    // Each modal dialog takes the next answer in turn: it may fill the dialog and answers its
    // result.
    std::deque<std::function<int(QDialog&)>> modalAnswers;
    std::deque<QString> openPaths;
    std::deque<QString> folders;
    QStringList openedUrls;
    bool urlOpens = true;
    int openPrompts = 0;
};

// Writes bytes to a file, its folders made.
inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
