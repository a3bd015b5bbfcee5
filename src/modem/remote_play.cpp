// Remote play: local and remote players, the announcement of the first player,
// the pacing timers of the play buttons and the check of a received bank.
#include "remote_play.h"

#include "game/kestro_game.h"
#include "modem_link.h"
#include "game/translation.h"

namespace kestro {

namespace {

bool SeatExists(const GameState& state, int seat) { return seat >= 0 && seat < int(state.Players.size()); }

std::string WithoutTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

std::string FirstPlayerText(const GameState& state)
{
    if (state.RandomPlayerOrder == "Y") {
        if (!SeatExists(state, 0)) throw KestroError::SubscriptOutOfRange();
        return Tr("%1 has randomly been selected to go first", state.Players[0].Name);
    }
    const bool localFirst = state.LocalGoesFirst == "Y";
    if (state.IsCaller)
        return localFirst ? Tr("%1 has decided to go first", state.LocalName)
                          : Tr("%1 has decided that %2 will go first", state.LocalName, state.OpponentName);
    return localFirst ? Tr("%1 has decided that %2 will go first", state.OpponentName, state.LocalName)
                      : Tr("%1 has decided to go first", state.OpponentName);
}

void AnnounceFirstPlayer(KestroGame& game)
{
    GameState& s = game.state();
    Host& host = game.host();
    host.ClearModemMessages();
    s.FirstPlayerAnnouncePending = false;
    for (const std::string& notice : game.modem().TakeNoticesForTheGame()) game.ShowModemSystemMessage(notice);
    game.ReportingErrors([&] {
        game.ShowModemSystemMessage(FirstPlayerText(s));
        if (s.RandomPlayerOrder != "Y") host.LetEventsRun();
    });
    s.timer(TimerId::CompPickAndChoose).SetInterval(1000);
    game.announcer().TurnBegins(s);
    if (!SeatExists(s, 0) || s.Players[0].Kind != kComputer) return;
    // A computer sitting first plays on the calling machine alone; no human has
    // Roll until its turn is over, on either machine.
    s.timer(TimerId::Computer).SetEnabled(s.IsCaller);
    s.buttons = PlayButtons{false, false, false};
}

void SpaceModemRollingTick(KestroGame& game)
{
    GameState& s = game.state();
    s.timer(TimerId::SpaceModemRolling).SetEnabled(false);
    // A tick left over from a game that has ended or lost its line, or from a
    // turn now played on the other machine, hands out no button.
    if (s.ModemGame && IsLocalHuman(s, s.CurrentPlayer)) {
        const PlayerRecord& player = s.Players[s.CurrentPlayer];
        s.buttons.cmdRollEnabled = true;
        if (s.ContinuePending) {
            if (player.Score >= 1000) s.buttons.cmdContinueEnabled = true;
        } else if ((player.Score >= 1000 || s.TurnScore >= 1000) && !s.RollBustedInModemGame) {
            s.buttons.cmdScoreEnabled = true;
        }
    }
    s.RollBustedInModemGame = false;
    s.ContinuePending = false;
}

void SpaceModemMoveDieTick(KestroGame& game)
{
    GameState& s = game.state();
    s.timer(TimerId::SpaceModemMoveDie).SetEnabled(false);
    if (s.ModemGame && IsLocalHuman(s, s.CurrentPlayer)) {
        const PlayerRecord& player = s.Players[s.CurrentPlayer];
        if (player.Score >= 1000 || s.TurnScore >= 1000) s.buttons.cmdScoreEnabled = true;
        s.buttons.cmdRollEnabled = true;
    }
    s.DieClickPending = false;
}

std::string BoardsDifferText(const std::string& player, int received, int replayed)
{
    return Tr("The two boards differ: the other machine banked a total of %1 for %2, this board makes it %3.  "
              "The other machine's total is kept.",
              received, WithoutTrailingBlanks(player), replayed);
}

void CheckReceivedScore(KestroGame& game, int received)
{
    const GameState& s = game.state();
    if (!SeatExists(s, s.CurrentPlayer)) return;
    const PlayerRecord& player = s.Players[s.CurrentPlayer];
    const int replayed = int(player.Score) + int(s.TurnScore);
    if (replayed != received) game.ShowModemSystemMessage(BoardsDifferText(player.Name, received, replayed));
}

} // namespace kestro
