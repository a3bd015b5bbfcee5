/*
 * Looks up English texts in the game's gettext domain and puts arguments into the numbered places
 * of the result. BindCatalogues has to run before a lookup can find the game's own catalogue.
 * Lookup comes before filling, so a translation may move %1 and %2 about.
 */
#include "translation.h"

#include <libintl.h>

namespace kestro {

void BindCatalogues(const std::string& folder)
{
    bindtextdomain(kTextDomain, folder.c_str());
    bind_textdomain_codeset(kTextDomain, "UTF-8");
}

std::string Tr(const char* text)
{
    // The empty text's translation is the catalogue's header: it stays empty.
    return *text ? dgettext(kTextDomain, text) : std::string();
}

std::string PluralText(const char* one, const char* many, long count)
{
    // gettext takes an unsigned count: without the sign change, -1 would be looked up as a huge
    // number instead of as 1.
    return dngettext(kTextDomain, one, many, static_cast<unsigned long>(count < 0 ? -count : count));
}

std::string CatalogueLanguage()
{
    // The empty text's translation is the catalogue's header; with no catalogue
    // chosen it stays empty.
    const std::string header = dgettext(kTextDomain, "");
    const std::string key = "Language: ";
    const auto at = header.find(key);
    if (at == std::string::npos) return {};
    const auto end = header.find('\n', at);
    std::string language = header.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    // One other character discards the whole value: "fr_CA" passes, "de-DE" gives "".
    for (char c : language)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@')) return {};
    return language;
}

std::string FillPlaceholders(const std::string& pattern, std::initializer_list<std::string> args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            // "%3" gives k = 2; with only two arguments the '%' is copied and the '3' follows on
            // the next turn.
            const std::size_t k = std::size_t(pattern[i + 1] - '1');
            if (k < args.size()) {
                out += *(args.begin() + k);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace kestro
