#include "kept_game_catch_up.h"

#include "dialogs/standings_form.h"
#include "game/invariants.h"
#include "game/kestro_game.h"
#include "game/saved_game.h"
#include "play_frames.h"
#include "settings/memory_settings_store.h"

namespace kestro {

namespace {

// The host of the game the frames are replayed on: it shows nothing and asks
// nothing; it keeps what would have gone to Modem Messages, and notes a game
// that ended.
class ReplayHost : public Host {
public:
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageButtons buttons, MessageIcon) override
    {
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void RunPlayersDialog(PlayersForm&) override { gameEnded = true; }
    void RunFinalStandings(StandingsForm&) override { gameEnded = true; }
    void SetBusyPointer(bool) override {}
    void ShowModemSystemMessage(const std::string& text) override { notices.push_back(text); }
    void EndProgram() override { gameEnded = true; }

    std::vector<std::string> notices;
    bool gameEnded = false;
};

// The replay throws no die of its own; a draw would be a fault of the replay.
class NoDice : public RandomSource {
public:
    double NextDouble() override { return 0.0; }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
};

} // namespace

std::optional<CaughtUpGame> CatchUpKeptGame(const std::string& keptText, const ResumePlayFields& theirs)
{
    GameState kept;
    if (!RestoreSavedGame(keptText, kept).ok() || !kept.ModemGame) return std::nullopt;
    const std::optional<std::vector<std::string>> frames = FramesThisCopyLacks(kept, theirs);
    if (!frames) return std::nullopt;

    ReplayHost host;
    MemorySettingsStore settings;
    NoDice dice;
    KestroGame game(host, settings, dice);
    game.LoadMessages();
    RestoreSavedGame(keptText, game.state());
    ModemLink& link = game.modem();
    link.PlayerOrderKnown = true;
    link.OpponentReady = true;
    link.GameSeated = true;
    for (const std::string& body : *frames) {
        game.BeginEvent();
        link.ActOnCaughtUpFrame(body);
        game.EndEvent();
        if (host.gameEnded || game.ended() || !link.GameSeated) return std::nullopt;
    }
    const GameState& s = game.state();
    if (!BoardIsSound(s) || s.PlayFrames != theirs.frames || s.PlayChain != theirs.chain) return std::nullopt;
    return CaughtUpGame{EncodeSavedGame(s), SharedGameDigest(s), int(frames->size()), std::move(host.notices)};
}

} // namespace kestro
