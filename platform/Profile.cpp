#include "Profile.h"

#include "Cp932.h"

#include <QSettings>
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

QSettings& Settings()
{
    auto& s = Instance();
    if (!s) {
        if (OverridePath().isEmpty())
            s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("TOVAN SYSTEMS"),
                                            QStringLiteral("カルセトニア３"));
        else
            s = std::make_unique<QSettings>(OverridePath(), QSettings::IniFormat);
    }
    return *s;
}

QString Key(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

} // namespace

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue)
{
    const auto lock = Lock();
    QVariant v = Settings().value(Key(section, entry));
    bool ok = false;
    int value = v.toInt(&ok);
    return ok ? value : defaultValue;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    const auto lock = Lock();
    Settings().setValue(Key(section, entry), value);
    return Settings().status() == QSettings::NoError;
}

std::string CProfile::GetProfileString(const QString& section, const QString& entry,
                                       const std::string& defaultValue)
{
    const auto lock = Lock();
    QVariant v = Settings().value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    return cp932::FromQString(v.toString());
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry,
                                  const std::string& value)
{
    const auto lock = Lock();
    Settings().setValue(Key(section, entry), cp932::ToQString(value));
    return Settings().status() == QSettings::NoError;
}

QString CProfile::GetProfileText(const QString& section, const QString& entry)
{
    const auto lock = Lock();
    return Settings().value(Key(section, entry)).toString();
}

bool CProfile::WriteProfileText(const QString& section, const QString& entry, const QString& value)
{
    const auto lock = Lock();
    Settings().setValue(Key(section, entry), value);
    return Settings().status() == QSettings::NoError;
}

void CProfile::RemoveSection(const QString& section)
{
    const auto lock = Lock();
    Settings().remove(section);
}

bool CProfile::GetProfileBinary(const QString& section, const QString& entry,
                                std::vector<unsigned char>& data)
{
    const auto lock = Lock();
    data.clear();
    QVariant v = Settings().value(Key(section, entry));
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
    Settings().setValue(
        Key(section, entry),
        QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    return Settings().status() == QSettings::NoError;
}

QString CProfile::FileName()
{
    const auto lock = Lock();
    return Settings().fileName();
}

void CProfile::SetFileName(const QString& path)
{
    const auto lock = Lock();
    if (Instance())
        Instance()->sync();
    Instance().reset();
    OverridePath() = path;
}

void CProfile::Sync()
{
    const auto lock = Lock();
    Settings().sync();
}
