#include "Profile.h"

#include "Cp932.h"

#include <QSettings>
#include <memory>

namespace {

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
    QVariant v = Settings().value(Key(section, entry));
    bool ok = false;
    int value = v.toInt(&ok);
    return ok ? value : defaultValue;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    Settings().setValue(Key(section, entry), value);
    return Settings().status() == QSettings::NoError;
}

std::string CProfile::GetProfileString(const QString& section, const QString& entry,
                                       const std::string& defaultValue)
{
    QVariant v = Settings().value(Key(section, entry));
    if (!v.isValid())
        return defaultValue;
    return cp932::FromQString(v.toString());
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry,
                                  const std::string& value)
{
    Settings().setValue(Key(section, entry), cp932::ToQString(value));
    return Settings().status() == QSettings::NoError;
}

bool CProfile::GetProfileBinary(const QString& section, const QString& entry,
                                std::vector<unsigned char>& data)
{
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
    Settings().setValue(
        Key(section, entry),
        QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    return Settings().status() == QSettings::NoError;
}

QString CProfile::FileName()
{
    return Settings().fileName();
}

void CProfile::SetFileName(const QString& path)
{
    if (Instance())
        Instance()->sync();
    Instance().reset();
    OverridePath() = path;
}

void CProfile::Sync()
{
    Settings().sync();
}
