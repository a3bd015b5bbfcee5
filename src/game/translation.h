#pragma once
// The player's language for every text the game shows or says, through GNU
// gettext's catalogues (the text domain "kestro"). With no language set, or
// "C", every text is the English written here, byte for byte.
//
//   Tr("Roll")                         the text in the player's language
//   Tr("%1 banks %2.", name, points)   the same, then %1..%9 filled in once
//   TrN("%1 die", "%1 dice", n)        the plural form the language's rule picks,
//                                      n as %1 and any further arguments as %2..
//   N_("Teal")                         marked for the catalogue in a table;
//                                      Tr() translates it where it is shown
//
// Placeholders are filled in one pass, left to right: a name or a chat line
// holding "%2" is put in as it is and never read as a placeholder.
#include <concepts>
#include <initializer_list>
#include <string>

#define N_(text) text

namespace kestro {

inline constexpr char kTextDomain[] = "kestro";

// Binds the text domain to the folder of compiled catalogues
// (<folder>/<lang>/LC_MESSAGES/kestro.mo), every text as UTF-8.
void BindCatalogues(const std::string& folder);

std::string Tr(const char* text);
// The form of `one`/`many` for `count`, placeholders left as they are.
std::string PluralText(const char* one, const char* many, long count);

// The language of the catalogue gettext has chosen ("de", "fr_CA"), or "" for
// English as written: read from the catalogue's own header.
std::string CatalogueLanguage();

// %1..%9 in `pattern` replaced by the arguments; any other '%' stays.
std::string FillPlaceholders(const std::string& pattern, std::initializer_list<std::string> args);

namespace translation_detail {
inline std::string AsText(const std::string& text) { return text; }
inline std::string AsText(const char* text) { return text; }
template <std::integral Number>
std::string AsText(Number number) { return std::to_string(number); }
} // namespace translation_detail

template <class... Args>
    requires(sizeof...(Args) > 0)
std::string Tr(const char* text, const Args&... args)
{
    return FillPlaceholders(Tr(text), {translation_detail::AsText(args)...});
}

template <class... Args>
std::string TrN(const char* one, const char* many, long count, const Args&... args)
{
    return FillPlaceholders(PluralText(one, many, count),
                            {std::to_string(count), translation_detail::AsText(args)...});
}

} // namespace kestro
