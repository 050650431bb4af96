#include "XlsConverter.h"

#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QFile>
#include <freexl.h>
#include <string>

namespace {

constexpr unsigned kMaxRows = 100000;

std::string CellText(const void* handle, unsigned row, unsigned short column)
{
    FreeXL_CellValue value;
    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK)
        return std::string();
    switch (value.type) {
    case FREEXL_CELL_INT: return std::to_string(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return QString::number(value.value.double_value, 'g', 15).toStdString();
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? cp932::FromUtf8(value.value.text_value) : std::string();
    default: return std::string();
    }
}

void AppendField(std::string& line, const std::string& text)
{
    if (text.find_first_of("\",\r\n") == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

} // namespace

int ConvertXlsToCsv(const QString& source, const QString& dest)
{
    const void* handle = nullptr;
    const QByteArray path = QFile::encodeName(source);
    if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        AfxMessageBox(42193u, MB_OK);
        return 0;
    }
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        AfxMessageBox(42193u, MB_OK);
        return 0;
    }
    CAtomicFile out(dest);
    bool written = out.Open();
    for (unsigned r = 0; written && r < rows && r < kMaxRows; ++r) {
        std::string line;
        for (unsigned short c = 0; c < columns; ++c) {
            if (c)
                line += ',';
            AppendField(line, CellText(handle, r, c));
        }
        line += "\r\n";
        written = out.Write(line.data(), qint64(line.size()));
    }
    freexl_close(handle);
    if (written && out.Commit())
        return 1;
    out.Cancel();
    ShowMessageBox(
        QStringLiteral("表計算ファイルを読み込めませんでした\n%1").arg(out.ErrorString()),
        MB_OK | MB_ICONEXCLAMATION);
    return 0;
}
