/*
 * Both constructors open one QSettings in Qt's INI format; reads and writes then reach it through
 * the same "section/key" path.
 */
#include "qt_settings_store.h"

namespace kestro {

namespace {
QString KeyPath(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}
} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Kestro"), QStringLiteral("Kestro")))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

std::string QtSettingsStore::ReadSetting(const std::string& section, const std::string& key,
                                         const std::string& fallback)
{
    const QString path = KeyPath(section, key);
    // Tells an absent key from one stored empty, which reads as empty text and not as the
    // fallback.
    if (!settings_->contains(path)) return fallback;
    return settings_->value(path).toString().toStdString();
}

void QtSettingsStore::WriteSetting(const std::string& section, const std::string& key,
                                   const std::string& value)
{
    settings_->setValue(KeyPath(section, key), QString::fromStdString(value));
    // QSettings would otherwise hold the change until the event loop runs or it is destroyed.
    settings_->sync();
}

} // namespace kestro
