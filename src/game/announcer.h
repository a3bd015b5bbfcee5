#pragma once
// What a listening player hears of the game: one short sentence for each thing a
// sighted player sees happen on the board (a throw, a die moved, a bank, a
// Continue, a change of player, a line of the Modem Messages window) and the
// board read on demand. The sentences go to the host, whose window hands them to
// the screen reader; a host without one keeps or drops them.
#include "game_state.h"

#include <string>

namespace kestro {

class Host;

class Announcer {
public:
    explicit Announcer(Host& host) : host_(host) {}

    // A throw that scored, once evaluated: the current player threw it.
    void Threw(const GameState& state);
    // A throw that scored nothing, before play passes on.
    void Busted(const GameState& state);
    // The current player moved `die` between the columns.
    void MovedDie(const GameState& state, int die);
    // The current player banked: the turn score is still on the table, the total already the new one.
    void Banked(const GameState& state);
    // The current player takes over the dice and points left on the table.
    void TookOver(const GameState& state);
    // The current player's turn begins. After a bust the throw's sentence named
    // the next player already: only a player at this machine is told again.
    void TurnBegins(const GameState& state, bool afterBust = false);
    // A system message or a chat line of a modem game, as it arrives.
    void ModemSystemMessage(const std::string& text);
    void ModemChat(const std::string& name, const std::string& text);
    // The score box and the turn, asked for by the player.
    void Board(const GameState& state);

private:
    void Say(const std::string& sentence);
    Host& host_;
};

// The sentences themselves, from the state as it stands.
std::string ThrowSentence(const GameState& state);
std::string BustSentence(const GameState& state);
std::string DieMovedSentence(const GameState& state, int die);
std::string BankSentence(const GameState& state);
std::string TakeOverSentence(const GameState& state);
std::string TurnSentence(const GameState& state);
std::string BoardSentence(const GameState& state);

} // namespace kestro
