#pragma once
// The player's language on the windows' side: the same catalogues as the
// engine's (game/translation.h), as QStrings, and Qt's own texts.
#include "game/translation.h"

#include <QString>

namespace kestro {

inline QString QTr(const char* text) { return QString::fromStdString(Tr(text)); }

template <class... Args>
    requires(sizeof...(Args) > 0)
QString QTr(const char* text, const Args&... args)
{
    return QString::fromStdString(Tr(text, args...));
}

template <class... Args>
QString QTrN(const char* one, const char* many, long count, const Args&... args)
{
    return QString::fromStdString(TrN(one, many, count, args...));
}

// The folder of compiled catalogues for a program in `programFolder`: the
// installed share/locale beside its games folder, else the build tree's locale/.
QString CatalogueFolderFor(const QString& programFolder);

// Once, after the QApplication is made: the language from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, Kestro's catalogues from `catalogueFolder`, and Qt's
// own texts (standard buttons, text fields' menus) in the same language. The C
// library's numbers stay in the "C" form whatever the language.
void StartPlayerLanguage(const QString& catalogueFolder);

} // namespace kestro
