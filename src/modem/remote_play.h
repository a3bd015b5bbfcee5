#pragma once
// Remote play: which players this machine plays in a modem game, the first
// activation's announcement of who goes first, the pacing timers that hand the
// play buttons back to the local human, and the check that a bank received from
// the other machine agrees with this board's own replay of the turn.
#include <cstdint>
#include <string>

namespace kestro {

class KestroGame;
struct GameState;

// The system message that says who goes first, by the order settled in the
// connection. Throws 9 when no player is seated.
std::string FirstPlayerText(const GameState& state);

// The first activation of the main window once a modem game is seated: the Modem
// Messages window is cleared and told who goes first; a computer sitting first
// is started on the calling machine.
void AnnounceFirstPlayer(KestroGame& game);

// tmrSpaceModemRolling (800 ms after a roll or a bank): Roll comes back, and
// Continue or Stop/Score when the turn allows it.
void SpaceModemRollingTick(KestroGame& game);
// tmrSpaceModemMoveDie (500 ms after a die click): Stop/Score under the
// 1000-point rule and Roll come back; the next click is taken.
void SpaceModemMoveDieTick(KestroGame& game);

// The notice posted when a received bank differs from this board's replay.
std::string BoardsDifferText(const std::string& player, int received, int replayed);
// Compares a received "SCORE=" total with the total this board's replay of the
// current player's turn gives (banked score + turn score) and posts the notice
// on a difference. The received total stands either way; the caller stores it.
void CheckReceivedScore(KestroGame& game, int received);

} // namespace kestro
