#pragma once
// The per-user store of options: text values by section and key, application "Kestro".
#include <string>

namespace kestro {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The stored text, or `fallback` when the key is absent (nothing is written then).
    // A key stored empty reads as the empty text.
    virtual std::string ReadSetting(const std::string& section, const std::string& key,
                                    const std::string& fallback) = 0;
    // Stores the text at once; the next read of the key returns it.
    virtual void WriteSetting(const std::string& section, const std::string& key,
                              const std::string& value) = 0;
    // Where the options are kept, as a person would look for them: the file's
    // path, or "the settings" for a store that has none.
    virtual std::string Where() const { return "the settings"; }
};

} // namespace kestro
