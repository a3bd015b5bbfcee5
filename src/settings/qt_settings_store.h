#pragma once
// The settings store on an INI file in the user's config folder (Kestro/Kestro.ini).
#include "settings_store.h"

#include <QSettings>
#include <memory>

namespace kestro {

class QtSettingsStore : public SettingsStore {
public:
    // The user's own store.
    QtSettingsStore();
    // A store in the given INI file (tests pass a temporary folder's file).
    explicit QtSettingsStore(const QString& iniFile);

    std::string ReadSetting(const std::string& section, const std::string& key,
                            const std::string& fallback) override;
    void WriteSetting(const std::string& section, const std::string& key,
                      const std::string& value) override;

    QString fileName() const { return settings_->fileName(); }

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace kestro
