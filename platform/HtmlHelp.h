// The program's help: HTML pages in the program folder's help folder, shown in the program's
// own help viewer (CHelpWindow). The help file is the contents page (help/index.html); the pages beside it are
// topic_XXXXX.html for a context id (hexadecimal, upper case: dialog help is 0x20000 plus the
// dialog id), keywords.html for the index and search.html for the search, each falling back to
// the contents page when it is missing.
#pragma once

#include "WinTypes.h"

#include <QString>
#include <QUrl>
#include <functional>

// Help commands.
constexpr UINT HELP_CONTEXT = 1;  // data: the context id
constexpr UINT HELP_CONTENTS = 3; // table of contents
constexpr UINT HELP_SEARCH = 4;   // full-text search with an empty query
constexpr UINT HELP_FINDER = 11;  // the index
constexpr DWORD HID_BASE_DIALOG = 0x20000;

// ProgramDir()/help/index.html.
QString DefaultHelpFilePath();
// The page a help command shows, for the help file helpFile.
QString HtmlHelpPage(const QString& helpFile, UINT cmd, DWORD data);
// String id of the message shown when no page could be shown.
constexpr UINT kBrowserFailedMessage = 42207;

// Opens the help: when helpFile is missing, the message "Not Exist Html Help File\n\n   File
// Path [ <helpFile> ]" (OK) and false; else the page of the command in the help viewer, or the
// contents when that page cannot be shown; when neither can, message 42207 and false.
bool HtmlHelp(const QString& helpFile, UINT cmd, DWORD data);

// Who opens a page: by default the help viewer. Tests put their own (null restores the
// default).
void SetHtmlHelpOpener(std::function<bool(const QUrl&)> opener);
