#include "ProgramFolder.h"

#include "Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <quorvi_paths.h>

namespace {

QString& ProgramOverride()
{
    static QString dir;
    return dir;
}

QString& UserOverride()
{
    static QString dir;
    return dir;
}

QStringList SplitName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString CProgramFolder::ProgramDir()
{
    if (!ProgramOverride().isEmpty())
        return ProgramOverride();
    const QByteArray env = qgetenv("QUORVI_DATA_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (QCoreApplication::instance()) {
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvi3");
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(QUORVI_DATA_DIR);
}

QString CProgramFolder::UserDir()
{
    if (!UserOverride().isEmpty())
        return UserOverride();
    const QByteArray env = qgetenv("QUORVI_USER_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/quorvi3");
}

void CProgramFolder::SetProgramDir(const QString& dir)
{
    ProgramOverride() = dir;
}

void CProgramFolder::SetUserDir(const QString& dir)
{
    UserOverride() = dir;
}

QString CProgramFolder::ResolveIn(const QString& base, const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QDir dir(n.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : base);
    if (!dir.exists())
        return {};
    const QStringList parts = SplitName(name);
    if (parts.isEmpty())
        return {};
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        QString found;
        if (part == QLatin1String(".."))
            return {}; // a stored name never leaves its folder
        if (QFileInfo::exists(dir.filePath(part))) {
            found = part;
        } else {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
            for (const QString& e : entries) {
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
            }
        }
        if (found.isEmpty())
            return {};
        const QString path = dir.filePath(found);
        if (i + 1 == parts.size())
            return QDir::cleanPath(path);
        if (!QFileInfo(path).isDir())
            return {};
        dir.setPath(path);
    }
    return {};
}

QString CProgramFolder::FindFile(const QString& name)
{
    QString path = ResolveIn(UserDir(), name);
    if (path.isEmpty())
        path = ResolveIn(ProgramDir(), name);
    return path;
}

QString CProgramFolder::FindFile(const std::string& cp932Name)
{
    return FindFile(cp932::ToQString(cp932Name));
}

QString CProgramFolder::UserFilePath(const QString& name)
{
    const QStringList parts = SplitName(name);
    QString path = UserDir();
    for (const QString& p : parts)
        path += QLatin1Char('/') + p;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString CProgramFolder::UserFilePath(const std::string& cp932Name)
{
    return UserFilePath(cp932::ToQString(cp932Name));
}
