/*
 * Reduces a stored Windows path to its part below a catalogue folder and looks for that file, with
 * a placeholder picture to end on. Split gives the relative path that Search takes; Placeholder
 * serves a caller whose path Split refused or whose Search came back empty. The functions keep no
 * state between calls.
 */
#include "CataloguePicture.h"

#include "CTxBackGround.h"

#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QStringList>

namespace cataloguepicture {

namespace {
constexpr UINT kIdsIllust = 42199;
constexpr UINT kIdsImageMissing = 42211;
constexpr UINT kIdsPlaceholder = 42212;
} // namespace

bool Split(const QString& stored, Location& out)
{
    out = Location{};
    const int cut = stored.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        return false;
    const QString folder = stored.left(cut);
    const QString name = stored.mid(cut + 1);
    const int cut2 = folder.lastIndexOf(QLatin1Char('\\'));
    const QString last = folder.mid(cut2 + 1).toUpper();
    // Whatever lies above this folder is dropped: "C:\X\bkg\a.bmp" gives the relative path
    // "BKG\a.bmp" with an empty category.
    if (last == QStringLiteral("BKG")) {
        out.relative = last + QLatin1Char('\\') + name;
        out.folder = last;
        out.name = name;
        return true;
    }
    if (cut2 < 0)
        return false;
    const QString above = folder.left(cut2);
    // When above holds no backslash, lastIndexOf gives -1 and mid(0) takes the whole text, so a
    // path without a drive is matched too.
    const QString category = above.mid(above.lastIndexOf(QLatin1Char('\\')) + 1).toUpper();
    if (category != ResString(kIdsIllust).toUpper())
        return false;
    out.relative = category + QLatin1Char('\\') + last + QLatin1Char('\\') + name;
    out.category = category;
    out.folder = last;
    out.name = name;
    return true;
}

QString ProgramDirWithSlash()
{
    QString dir = CProgramFolder::ProgramDir();
    if (!dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')) && dir.size() > 3)
        dir += QLatin1Char('/');
    return dir;
}

QString Search(const QString& relative, const QString& askText)
{
    QString found = CProgramFolder::ResolveIn(ProgramDirWithSlash(), relative);
    // The program folder was tried once above; each Yes reads the disc roots anew, so a disc put
    // in while the question is shown is searched.
    while (found.isEmpty()) {
        QStringList roots = CTxBackGround::CdRomRoots();
        if (roots.isEmpty())
            roots << QStringLiteral("/");
        for (const QString& root : roots) {
            found = CProgramFolder::ResolveIn(root, relative);
            if (!found.isEmpty())
                return found;
        }
        if (AfxMessageBox(askText, MB_YESNO) != IDYES)
            break;
    }
    return found;
}

QString Placeholder(const QString& stored)
{
    AfxMessageBox(ResString(kIdsImageMissing).replace(QStringLiteral("%s"), stored), MB_OK);
    const QString placeholder =
        CProgramFolder::ResolveIn(CProgramFolder::ProgramDir(), ResString(kIdsPlaceholder));
    // When the placeholder does not resolve either, its expected path is answered, so the caller
    // still has a file name to work with.
    return placeholder.isEmpty() ? ProgramDirWithSlash() + ResString(kIdsPlaceholder) : placeholder;
}

} // namespace cataloguepicture
