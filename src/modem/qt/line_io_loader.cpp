/*
 * Finds the process's line I/O and keeps it behind one pointer, which a program can set itself or
 * which is filled by opening a shared library and calling its entry point. Callers that can do
 * without it take a pointer that may be null; the others get an exception with a translated text.
 */
#include "line_io_loader.h"

#include "game/errors.h"
#include "modem/serial_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include "game/translation.h"

namespace kestro {

namespace {

LineIo* g_lineIo = nullptr;

// The module loaded from its first place that holds one; it is never unloaded,
// as the line I/O's objects live in it.
LineIo* LoadModule()
{
    QStringList reasons;
    for (const QString& path : LineIoModulePaths(QCoreApplication::applicationDirPath())) {
        void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        const auto entry =
            module ? reinterpret_cast<LineIoEntryPoint>(dlsym(module, kLineIoEntryPointName)) : nullptr;
        if (entry) return entry();
        // dlerror gives the latest failure, from dlopen or dlsym, so it is read before dlclose can
        // replace it.
        reasons << QString::fromLocal8Bit(dlerror());
        if (module) dlclose(module);
    }
    qWarning("%s\n  %s", LineIoUnavailableText().c_str(), qPrintable(reasons.join("\n  ")));
    return nullptr;
}

} // namespace

QString LineIoModuleName() { return QStringLiteral(KESTRO_LINE_IO_MODULE); }

QStringList LineIoModulePaths(const QString& programDir)
{
    const QDir dir(programDir);
    // cleanPath folds any "..": /usr/games/../lib/kestro becomes /usr/lib/kestro.
    return {dir.filePath(LineIoModuleName()),
            QDir::cleanPath(dir.filePath(QStringLiteral(KESTRO_LINE_IO_DIR) + '/' + LineIoModuleName()))};
}

LineIo* LoadedLineIo()
{
    if (!g_lineIo) g_lineIo = LoadModule();
    return g_lineIo;
}

LineIo& RequireLineIo()
{
    LineIo* lineIo = LoadedLineIo();
    if (!lineIo) throw KestroError(kErrPortSetupFailed, LineIoUnavailableText());
    return *lineIo;
}

std::string LineIoUnavailableText()
{
    return Tr("Modem play is not available: %1 could not be loaded.", LineIoModuleName().toStdString());
}

void UseLinkedLineIo(LineIo& lineIo) { g_lineIo = &lineIo; }

} // namespace kestro
