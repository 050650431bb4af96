// The string table and message boxes by string id.
#pragma once

#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/WinTypes.h"

#include <QString>
#include <string>

// The text of a string id; empty when the table has no such id.
QString ResString(UINT id);
std::string LoadResString(UINT id); // in CP932
const char* ResStringUtf8(UINT id); // nullptr when missing
bool HasResString(UINT id);

// Shows the string of id in a message box; answers IDOK, IDYES, IDNO or IDCANCEL.
int AfxMessageBox(UINT id, UINT type = MB_OK);
