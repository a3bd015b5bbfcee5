#include "qt_settings_store.h"

#include "settings/ini_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QIODevice>

namespace kestro {

namespace {

QString KeyPath(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(key);
}

bool ReadPlainText(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    for (const ini::Entry& entry : ini::ParseIniText(std::string_view(bytes.constData(), bytes.size()))) {
        const QString key = QString::fromStdString(entry.key);
        map.insert(entry.section.empty() ? key : QString::fromStdString(entry.section) + QLatin1Char('/') + key,
                   QString::fromStdString(entry.value));
    }
    return true;
}

bool WritePlainText(QIODevice& device, const QSettings::SettingsMap& map)
{
    std::vector<ini::Entry> entries;
    entries.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& path = it.key();
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        ini::Entry entry;
        if (slash >= 0) entry.section = path.left(slash).toStdString();
        entry.key = path.mid(slash + 1).toStdString();
        entry.value = it.value().toString().toStdString();
        entries.push_back(std::move(entry));
    }
    const std::string text = ini::FormatIniText(entries);
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// Our plain-text format, registered with QSettings once per process (registration
// is Qt's own table of formats; it holds no state of the game).
QSettings::Format PlainTextFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadPlainText, WritePlainText);
    return format;
}

} // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(PlainTextFormat(), QSettings::UserScope,
                                            QStringLiteral("Kestro"), QStringLiteral("Kestro")))
{
    SyncOnQuit();
}

QtSettingsStore::QtSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, PlainTextFormat()))
{
    SyncOnQuit();
}

// QSettings writes its changes on the next turn of the event loop and when it is
// destroyed; quitting writes them too, whoever still holds the store.
void QtSettingsStore::SyncOnQuit()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, settings_.get(), [settings = settings_.get()] {
            settings->sync();
        });
}

std::string QtSettingsStore::Where() const { return QDir::toNativeSeparators(fileName()).toStdString(); }

std::string QtSettingsStore::ReadSetting(const std::string& section, const std::string& key,
                                         const std::string& fallback)
{
    const QString path = KeyPath(section, key);
    if (!settings_->contains(path)) return fallback;
    return settings_->value(path).toString().toStdString();
}

void QtSettingsStore::WriteSetting(const std::string& section, const std::string& key,
                                   const std::string& value)
{
    // Not synced here: QSettings gathers the writes of one event and writes the file once.
    settings_->setValue(KeyPath(section, key), QString::fromStdString(value));
}

} // namespace kestro
