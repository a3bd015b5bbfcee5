#pragma once
// A modem game between two main windows in one process, in real time: one
// answers on the built-in modem's "Internet" port, the other dials it over
// loopback TCP, and each plays its own human by clicking the play buttons and
// the dice as they come back; the calling copy also plays two computer players.
#include <QApplication>

#include <string>

namespace kestro::tools {

class PacingProbe;

struct PacingGameOptions {
    int moves = 40;        // clicks of the two humans before the run stops (about 1.5 minutes)
    int limitSeconds = 120;
};

struct PacingGameResult {
    bool connected = false;
    bool gameEnded = false;
    int moves = 0;
    double seconds = 0;
    std::string seats;  // as the calling copy seats them, computers marked (C)
};

// Plays until `moves` clicks were made, the game ends or the limit passes.
PacingGameResult PlayPacingGame(QApplication& app, PacingProbe& probe, const PacingGameOptions& options);

} // namespace kestro::tools
