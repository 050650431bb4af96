#include "PictureMessages.h"

#include "StringTable.h"

#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"

#include <cmath>

namespace {

// A number with a comma every three digits ("100,000,000").
QByteArray Grouped(long long n)
{
    QByteArray digits = QByteArray::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, ',');
    return digits;
}

} // namespace

QString PictureTooLargeText()
{
    // The square picture of the most pixels taken, as an example of the size.
    const int square = int(std::sqrt(double(kMaxPicturePixels)));
    return QString::asprintf(ResStringUtf8(42258), Grouped(kMaxPicturePixels).constData(), square,
                             square, int(kMaxPictureSide));
}

int ShowPictureTooLarge()
{
    return ShowMessageBox(PictureTooLargeText(), MB_OK, 42258);
}
