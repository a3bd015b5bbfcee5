#pragma once
// The line I/O of this process. The program loads it from its module the first
// time modem play needs it (the connection dialog, Modem Setup, a port that
// opens), so that its start-up loads none of the libraries behind it. The module
// is found from the program's own folder: beside the program (the build tree),
// then in the program's private library folder (../lib/kestro from /usr/games
// once installed). Programs that link the line I/O in hand it over instead.
#include "modem/line_io.h"

#include <QString>
#include <QStringList>

#include <string>

namespace kestro {

// The module's file name.
QString LineIoModuleName();
// The module's places for a program in `programDir`, in the order they are tried.
QStringList LineIoModulePaths(const QString& programDir);

// The linked line I/O, else the module's, loaded on the first call; a module
// that cannot be loaded is tried again on the next call. Null when there is none.
LineIo* LoadedLineIo();
// The same, or KestroError kErrPortSetupFailed with LineIoUnavailableText().
LineIo& RequireLineIo();
// What the player is told when the module cannot be loaded.
std::string LineIoUnavailableText();

// Makes `lineIo` the process's line I/O; the module is then never loaded. It
// must live as long as the process.
void UseLinkedLineIo(LineIo& lineIo);

} // namespace kestro
