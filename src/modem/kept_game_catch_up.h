#pragma once
// Catching a kept modem game up with the other copy: the play frames this copy
// never acted on before the line dropped (lost in flight, or sent by the other
// copy after this one stopped) are replayed on a copy of the kept game, as the
// poll would have acted on them, so that both copies go on from the same board.
#include "modem_messages.h"

#include <optional>
#include <string>
#include <vector>

namespace kestro {

struct CaughtUpGame {
    std::string text;    // the kept game with the frames replayed, as saved
    std::string digest;  // its shared digest
    int moves = 0;       // the frames replayed
    // What the replay told the Modem Messages window (a final round begun, boards that differ).
    std::vector<std::string> notices;
};

// The kept game `keptText` with the other copy's frames it lacks replayed: only
// when the other copy is ahead on this very game (its words carry every frame
// after this copy's last, chained on from this copy's chain) and the replay
// leaves the game seated and sound. Nothing otherwise.
std::optional<CaughtUpGame> CatchUpKeptGame(const std::string& keptText, const ResumePlayFields& theirs);

} // namespace kestro
