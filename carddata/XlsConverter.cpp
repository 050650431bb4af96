#include "XlsConverter.h"

#include "platform/CAtomicFile.h"
#include "platform/CChildProcess.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"

#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned kMaxRows = 100000;
// freexl reads a whole workbook in well under a second; a child still busy after this long is
// caught in a damaged file.
constexpr int kTimeLimitMs = 60000;
// Longer than any cell text a workbook can hold (32767 characters).
constexpr quint32 kMaxCellBytes = 1u << 20;

// What the child sends: the row count (quint32, at most kMaxRows), the column count (quint16),
// then every cell row by row as a tag byte and its value in the machine's own byte order.
enum CellTag : unsigned char { kEmpty, kInt, kDouble, kText };

// The child's output, buffered; plain C only (see CChildProcess).
struct PipeWriter {
    int fd;
    bool ok = true;
    std::size_t used = 0;
    char buffer[16384];

    void Put(const void* data, std::size_t size)
    {
        if (used + size > sizeof buffer)
            Flush();
        if (size > sizeof buffer) {
            ok = ok && CChildProcess::WriteAll(fd, data, size);
            return;
        }
        std::memcpy(buffer + used, data, size);
        used += size;
    }
    bool Flush()
    {
        ok = ok && CChildProcess::WriteAll(fd, buffer, used);
        used = 0;
        return ok;
    }
};

void PutCell(PipeWriter& out, const void* handle, unsigned row, unsigned short column)
{
    FreeXL_CellValue value;
    unsigned char tag = kEmpty;
    if (freexl_get_cell_value(handle, row, column, &value) == FREEXL_OK) {
        switch (value.type) {
        case FREEXL_CELL_INT: tag = kInt; break;
        case FREEXL_CELL_DOUBLE: tag = kDouble; break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: tag = value.value.text_value ? kText : kEmpty; break;
        default: break;
        }
    }
    out.Put(&tag, 1);
    if (tag == kInt) {
        const qint32 n = value.value.int_value;
        out.Put(&n, sizeof n);
    } else if (tag == kDouble) {
        out.Put(&value.value.double_value, sizeof(double));
    } else if (tag == kText) {
        const quint32 length = quint32(std::strlen(value.value.text_value));
        out.Put(&length, sizeof length);
        out.Put(value.value.text_value, length);
    }
}

// Runs in the child: the first worksheet of the workbook at arg (a file name) to fd.
int ReadWorkbook(void* arg, int fd)
{
    const void* handle = nullptr;
    if (freexl_open(static_cast<const char*>(arg), &handle) != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        return 2;
    }
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        return 2;
    }
    PipeWriter out{fd};
    const quint32 kept = rows < kMaxRows ? rows : kMaxRows;
    out.Put(&kept, sizeof kept);
    out.Put(&columns, sizeof columns);
    for (unsigned r = 0; out.ok && r < kept; ++r)
        for (unsigned short c = 0; c < columns; ++c)
            PutCell(out, handle, r, c);
    freexl_close(handle);
    return out.Flush() ? 0 : 3;
}

// One cell as read back in the parent; false when the child's output is cut short or absurd.
bool ReadCell(CChildProcess& child, std::string& text)
{
    text.clear();
    unsigned char tag = kEmpty;
    if (!child.Read(&tag, 1))
        return false;
    switch (tag) {
    case kEmpty: return true;
    case kInt: {
        qint32 n = 0;
        if (!child.Read(&n, sizeof n))
            return false;
        text = std::to_string(n);
        return true;
    }
    case kDouble: {
        double d = 0;
        if (!child.Read(&d, sizeof d))
            return false;
        text = QString::number(d, 'g', 15).toStdString();
        return true;
    }
    case kText: {
        quint32 length = 0;
        if (!child.Read(&length, sizeof length) || length > kMaxCellBytes)
            return false;
        std::string utf8(length, '\0');
        if (!child.Read(utf8.data(), length))
            return false;
        // The text stays UTF-8 (up to a NUL, as the cell ends there): the import tells which
        // of its characters the records cannot keep.
        text = utf8.c_str();
        return true;
    }
    default: return false;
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
    // The workbook is opened here as every named file is (a named pipe would hold the child until
    // its time is up); the child reads the file that was opened, through its descriptor.
    const int fd = OpenRegularFile(source, O_RDONLY);
    if (fd < 0) {
        AfxMessageBox(42193u, MB_OK);
        return 0;
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    // freexl is not safe on a damaged workbook (it can read past its buffers): it runs in a
    // child, and only its cells come back.
    CChildProcess child(kTimeLimitMs);
    quint32 rows = 0;
    quint16 columns = 0;
    if (!child.Start(ReadWorkbook, path.data()) || !child.Read(&rows, sizeof rows) ||
        !child.Read(&columns, sizeof columns) || rows > kMaxRows) {
        child.Finish();
        AfxMessageBox(42193u, MB_OK);
        return 0;
    }
    CAtomicFile out(dest);
    // UTF-8, marked as such.
    bool written = out.Open() && out.Write("\xEF\xBB\xBF", 3);
    bool complete = true; // every cell the child announced came back
    for (quint32 r = 0; written && complete && r < rows; ++r) {
        std::string line, text;
        for (quint16 c = 0; complete && c < columns; ++c) {
            complete = ReadCell(child, text);
            if (c)
                line += ',';
            AppendField(line, text);
        }
        line += "\r\n";
        if (complete)
            written = out.Write(line.data(), qint64(line.size()));
    }
    if (written) {
        if (!complete || !child.AtEnd() || !child.Succeeded()) {
            out.Cancel();
            AfxMessageBox(42193u, MB_OK);
            return 0;
        }
        if (out.Commit())
            return 1;
    }
    out.Cancel();
    ShowMessageBox(
        QStringLiteral("表計算ファイルを読み込めませんでした\n%1").arg(out.ErrorString()),
        MB_OK | MB_ICONEXCLAMATION);
    return 0;
}
