#include "Profile.h"

#include "CWriteTarget.h"
#include "Cp932.h"
#include "RegularFile.h"

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <memory>
#include <mutex>

namespace {

// Print workers read settings while they draw: one settings object, one thread at a time.
std::unique_lock<std::recursive_mutex> Lock()
{
    static std::recursive_mutex mutex;
    return std::unique_lock<std::recursive_mutex>(mutex);
}

QString& OverridePath()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings>& Instance()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

// The values of this run alone, when the settings file cannot be used (below).
std::unique_ptr<QMap<QString, QVariant>>& Memory()
{
    static std::unique_ptr<QMap<QString, QVariant>> values;
    return values;
}

QString SettingsPath()
{
    if (!OverridePath().isEmpty())
        return OverridePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .absoluteFilePath(QStringLiteral("TOVAN SYSTEMS/カルセトニア３.ini"));
}

// The settings file, opened at the first value asked for. A named pipe, a device, a folder or
// a link leading nowhere in its place (or in the place of the lock beside it) would hold the
// program at the first look and be replaced by the first save: the settings are then kept for
// this run only, and nothing is written.
QSettings* Settings()
{
    auto& s = Instance();
    if (!s && !Memory()) {
        const QString path = SettingsPath();
        const auto unusable = [](const QString& file) {
            const int err = CWriteTarget::Check(file);
            return err == kErrNotRegularFile || err == EISDIR;
        };
        if (unusable(path) || unusable(path + QStringLiteral(".lock")))
            Memory() = std::make_unique<QMap<QString, QVariant>>();
        else
            s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return s.get();
}

QVariant Value(const QString& key)
{
    if (QSettings* s = Settings())
        return s->value(key);
    return Memory()->value(key);
}

// Whether the value is kept in the file.
bool SetValue(const QString& key, const QVariant& value)
{
    if (QSettings* s = Settings()) {
        s->setValue(key, value);
        return s->status() == QSettings::NoError;
    }
    Memory()->insert(key, value);
    return false;
}

QString Key(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

} // namespace

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const auto lock = Lock();
    QVariant v = Value(Key(section, entry));
    bool ok = false;
    int value = v.toInt(&ok);
    return ok ? value : defaultValue;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    const auto lock = Lock();
    return SetValue(Key(section, entry), value);
}

std::string CProfile::GetProfileString(const QString& section, const QString& entry,
                                       const std::string& defaultValue)
{
    const auto lock = Lock();
    QVariant v = Value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    return cp932::FromQString(v.toString());
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry,
                                  const std::string& value)
{
    const auto lock = Lock();
    return SetValue(Key(section, entry), cp932::ToQString(value));
}

QString CProfile::GetProfileText(const QString& section, const QString& entry,
                                 const QString& defaultValue)
{
    const auto lock = Lock();
    const QVariant v = Value(Key(section, entry));
    return v.isValid() ? v.toString() : defaultValue;
}

bool CProfile::WriteProfileText(const QString& section, const QString& entry, const QString& value)
{
    const auto lock = Lock();
    return SetValue(Key(section, entry), value);
}

void CProfile::RemoveSection(const QString& section)
{
    const auto lock = Lock();
    if (QSettings* s = Settings()) {
        s->remove(section);
        return;
    }
    const QString group = section + QLatin1Char('/');
    for (auto it = Memory()->begin(); it != Memory()->end();)
        it = it.key() == section || it.key().startsWith(group) ? Memory()->erase(it) : ++it;
}

bool CProfile::GetProfileBinary(const QString& section, const QString& entry,
                                std::vector<unsigned char>& data)
{
    const auto lock = Lock();
    data.clear();
    QVariant v = Value(Key(section, entry));
    if (!v.isValid())
        return false;
    QByteArray bytes = v.toByteArray();
    data.assign(bytes.begin(), bytes.end());
    return true;
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry,
                                  const std::vector<unsigned char>& data)
{
    const auto lock = Lock();
    return SetValue(Key(section, entry),
                    QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
}

QString CProfile::FileName()
{
    const auto lock = Lock();
    Settings();
    return Instance() ? Instance()->fileName() : SettingsPath();
}

void CProfile::SetFileName(const QString& path)
{
    const auto lock = Lock();
    if (Instance())
        Instance()->sync();
    Instance().reset();
    Memory().reset();
    OverridePath() = path;
}

void CProfile::Sync()
{
    const auto lock = Lock();
    if (QSettings* s = Settings())
        s->sync();
}
