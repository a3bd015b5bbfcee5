/*
 * Texts sit in one map under their section and key pair, and a separate counter tells how often
 * they were written.
 */
#pragma once
// A settings store in memory, for tests, the simulator and benchmarks.
#include "settings_store.h"

#include <map>
#include <utility>

namespace kestro {

class MemorySettingsStore : public SettingsStore {
public:
    std::string ReadSetting(const std::string& section, const std::string& key,
                            const std::string& fallback) override
    {
        // find() adds no entry for an absent key, so reads leave KeyCount() and Contains()
        // unchanged.
        const auto found = values_.find({section, key});
        return found == values_.end() ? fallback : found->second;
    }
    void WriteSetting(const std::string& section, const std::string& key,
                      const std::string& value) override
    {
        values_[{section, key}] = value;
        // Counts calls, not keys: writing one key twice gives WriteCount() 2 and KeyCount() 1.
        ++writes_;
    }

    bool Contains(const std::string& section, const std::string& key) const
    {
        return values_.count({section, key}) != 0;
    }
    std::size_t KeyCount() const { return values_.size(); }
    int WriteCount() const { return writes_; }

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
    int writes_ = 0;
};

} // namespace kestro
