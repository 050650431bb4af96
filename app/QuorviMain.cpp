#include "QuorviMain.h"

#include "graphics/StorableClasses.h"
#include "platform/ClipboardCopy.h"
#include "platform/LabelMnemonics.h"
#include "platform/ScreenFit.h"
#include "platform/WheelFocus.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's own catalogues whose texts this program shows: the standard buttons, message boxes and
// the file dialog and the print dialog (all in qtbase).
const char* const kToolkitCatalogues[] = {"qtbase"};

} // namespace

int LoadToolkitTranslations()
{
    static int loaded = -1;
    if (loaded >= 0 || !QCoreApplication::instance())
        return loaded < 0 ? 0 : loaded;
    loaded = 0;
    // The program's own texts are Japanese, so the toolkit speaks Japanese as well, whatever
    // the user's locale says.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    for (const char* name : kToolkitCatalogues) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(japanese, QString::fromLatin1(name), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            ++loaded;
        } else {
            delete translator;
        }
    }
    return loaded;
}

void InitApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TOVAN SYSTEMS"));
    QCoreApplication::setApplicationName(QStringLiteral("カルセトニア３"));
    LoadToolkitTranslations();
    InstallLabelMnemonics();
    InstallScreenFit();
    InstallWheelFocusRule();
    InstallTextPasteGuard();
    RegisterStorableClasses();
}
