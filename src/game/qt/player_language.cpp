/*
 * Finds the compiled catalogues and puts the whole process into the player's language. The order
 * in StartPlayerLanguage matters: the C locale is set first, then the catalogues are bound, and
 * only then is CatalogueLanguage asked which of Qt's own texts should go with them.
 */
#include "player_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>

namespace kestro {

QString CatalogueFolderFor(const QString& programFolder)
{
    const QDir here(programFolder);
    const QString installed = QDir::cleanPath(here.absoluteFilePath("../share/locale"));
    const QString built = QDir::cleanPath(here.absoluteFilePath("../locale"));
    // The build tree wins only when it holds the German catalogue and the installed folder does
    // not; with both or neither present, the installed folder is returned.
    if (QFileInfo::exists(built + "/de/LC_MESSAGES/kestro.mo") &&
        !QFileInfo::exists(installed + "/de/LC_MESSAGES/kestro.mo"))
        return built;
    return installed;
}

void StartPlayerLanguage(const QString& catalogueFolder)
{
    std::setlocale(LC_ALL, "");
    // Saves, settings and the modem's frames are written with the standard
    // library's own number forms; the C library's stay those of "C" too.
    std::setlocale(LC_NUMERIC, "C");
    BindCatalogues(QFile::encodeName(catalogueFolder).toStdString());

    static QTranslator* qtTexts = nullptr;
    // A repeated call takes out the translator of the call before.
    if (qtTexts) {
        QCoreApplication::removeTranslator(qtTexts);
        delete qtTexts;
        qtTexts = nullptr;
    }
    const QString language = QString::fromStdString(CatalogueLanguage());
    if (language.isEmpty()) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // For "de_AT" this tries qtbase_de_AT, then qtbase_de.
    if (translator->load("qtbase_" + language, folder) ||
        translator->load("qtbase_" + language.section('_', 0, 0), folder)) {
        QCoreApplication::installTranslator(translator);
        qtTexts = translator;
    } else {
        delete translator;
    }
}

} // namespace kestro
