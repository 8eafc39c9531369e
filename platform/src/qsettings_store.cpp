#include "qsettings_store.h"

#include <QSettings>
#include <QString>

#include <utility>

namespace gui {

namespace {

QString keyPath(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

} // namespace

CQSettingsStore::CQSettingsStore(std::string organisation, std::string application)
    : organisation_(std::move(organisation)), application_(std::move(application))
{
}

int CQSettingsStore::getProfileInt(const std::string& section, const std::string& key, int defaultValue) const
{
    return profileIntFromText(getProfileString(section, key, {}), defaultValue);
}

bool CQSettingsStore::writeProfileInt(const std::string& section, const std::string& key, int value)
{
    return writeProfileString(section, key, std::to_string(value));
}

std::string CQSettingsStore::getProfileString(const std::string& section, const std::string& key,
                                              const std::string& defaultValue) const
{
    std::lock_guard lock(mutex_);
    const QSettings settings(QString::fromStdString(organisation_), QString::fromStdString(application_));
    const QVariant value = settings.value(keyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    return value.toString().toStdString();
}

bool CQSettingsStore::writeProfileString(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    QSettings settings(QString::fromStdString(organisation_), QString::fromStdString(application_));
    settings.setValue(keyPath(section, key), QString::fromStdString(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace gui
