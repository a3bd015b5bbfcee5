// Kestro: starts the main window, which runs the game until it ends.
#include "game/qt/application_font.h"
#include "game/qt/application_icon.h"
#include "game/qt/application_style.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/qt/player_language.h"
#include "settings/qt/qt_settings_store.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestro");
    // Has to follow the QApplication, which applicationDirPath needs, and precede the window: a
    // text fetched through Tr keeps the language in force at that moment.
    kestro::StartPlayerLanguage(kestro::CatalogueFolderFor(QCoreApplication::applicationDirPath()));
    kestro::SetApplicationStyle();
    kestro::SetApplicationFont();
    QApplication::setWindowIcon(kestro::ApplicationIcon());
    QGuiApplication::setDesktopFileName("org.example.kestro");

    kestro::MainWindow window(std::make_unique<kestro::QtSettingsStore>(),
                              std::make_unique<kestro::StdRandomSource>());
    window.host().setOnEnd([] { QCoreApplication::exit(0); });
    auto savedGames = std::make_unique<kestro::FileSavedGameStore>(kestro::FileSavedGameStore::DefaultFolder());
    // Done while main still owns the store; the move below leaves savedGames empty.
    savedGames->RemoveUnfinishedWrites();
    window.setSavedGameStore(std::move(savedGames));
    // QCoreApplication::exit does nothing before the event loop runs, so a false from Start leaves
    // main here instead of entering exec.
    if (!window.Start()) return 0;
    return app.exec();
}
