/*
 * Ranks a copy of the players by score and fills the rows of the standings window, as a mid-game
 * view or as the end-of-game question whether to play again. Load comes first: it fixes the mode
 * from the game state, and the two button handlers branch on that stored mode. The answer goes
 * back through PlayAgain in the shared state, while the window's place goes to the settings on
 * Unload.
 */
#include "standings_form.h"

#include "game/kestro_game.h"
#include "game/text.h"
#include "game/translation.h"

namespace kestro {

namespace {
const std::array<const char*, kMaxPlayers> kPlaces = {N_("1st Place:"), N_("2nd Place:"), N_("3rd Place:"),
                                                      N_("4th Place:"), N_("5th Place:"), N_("6th Place:"),
                                                      N_("7th Place:"), N_("8th Place:")};
} // namespace

// A 15360 twip wide screen gives (15360 - 4800) / 2 = 5280; a screen narrower than the window
// gives a negative place.
float CentredStandingsLeft(int screenWidthTwips) { return (screenWidthTwips - kStandingsWidthTwips) / 2.0f; }
float CentredStandingsTop(int screenHeightTwips) { return (screenHeightTwips - kStandingsHeightTwips) / 2.0f; }

// Exchange sort on a copy, so the game's own list keeps its seat order. Bob 500, Al 900, Ann 500
// becomes Al, Bob, Ann after the first pass, then Al, Ann, Bob through the name rule.
std::vector<PlayerRecord> RankPlayers(const std::vector<PlayerRecord>& players)
{
    std::vector<PlayerRecord> ranked = players;
    const std::size_t n = ranked.size();
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = j + 1; i < n; ++i) {
            const bool lower = ranked[j].Score < ranked[i].Score;
            const bool sameAndAfter = ranked[j].Score == ranked[i].Score && ranked[j].Name > ranked[i].Name;
            if (lower || sameAndAfter) std::swap(ranked[j], ranked[i]);
        }
    }
    return ranked;
}

StandingsForm::StandingsForm(KestroGame& game) : game_(game) {}

void StandingsForm::Load()
{
    Host& host = game_.host();
    SettingsStore& settings = game_.settings();
    host.SetBusyPointer(true);
    const ScreenArea screen = host.ScreenTwips();
    left_ = CentredStandingsLeft(screen.width);
    top_ = CentredStandingsTop(screen.height);
    // The centred place is the default for a missing setting. Each coordinate is read in its own
    // guard, so a bad left value does not keep the top from being read.
    game_.ReportingErrors([&] {
        left_ = TextToPosition(settings.ReadSetting("Settings", "LeftStandingsForm", SingleToText(left_)));
    });
    game_.ReportingErrors([&] {
        top_ = TextToPosition(settings.ReadSetting("Settings", "TopStandingsForm", SingleToText(top_)));
    });
    gameOver_ = game_.state().GameOverStandings;
    SetPlayersInStandingOrder();
    if (gameOver_) {
        caption_ = Tr("GAME OVER");
        const auto ranked = RankPlayers(game_.state().Players);
        winnerText_ = Tr("%1 is the WINNER !!", ranked.empty() ? std::string() : ranked[0].Name);
        refreshLeft_ = 2500;
        refreshCaption_ = Tr("&Yes");
        closeLeft_ = 3600;
        closeCaption_ = Tr("&No");
        // Preset to yes, so closing the window without pressing No still leaves a new game chosen.
        game_.state().PlayAgain = true;
    } else {
        caption_ = Tr("Player Standings");
        winnerText_ = Tr("*** Current Player Standings ***");
        refreshLeft_ = 1290;
        refreshCaption_ = Tr("&Update");
        closeLeft_ = 2460;
        closeCaption_ = Tr("&Close");
    }
    host.SetBusyPointer(false);
}

void StandingsForm::SetPlayersInStandingOrder()
{
    const GameState& state = game_.state();
    const std::vector<PlayerRecord> ranked = RankPlayers(state.Players);
    for (int k = 0; k < kMaxPlayers; ++k) {
        StandingsRow& row = rows_[k];
        row.place = Tr(kPlaces[k]);
        row.visible = k < int(ranked.size());
        // An unused row is only hidden; its name and score keep their earlier contents.
        if (!row.visible) continue;
        row.name = ranked[k].Name;
        row.score = std::to_string(ranked[k].Score);
        // A modem game marks the row whose name equals the local name; otherwise each human
        // player's row is marked.
        row.highlighted = state.ModemGame ? ranked[k].Name == state.LocalName : ranked[k].Kind == kHuman;
    }
}

void StandingsForm::ClickRefreshYes()
{
    if (gameOver_) {
        game_.state().PlayAgain = true;
        closed_ = true;
    } else {
        SetPlayersInStandingOrder();
    }
}

void StandingsForm::ClickCloseNo()
{
    if (gameOver_) game_.state().PlayAgain = false;
    closed_ = true;
}

void StandingsForm::Unload(float left, float top)
{
    closed_ = true;
    left_ = left;
    top_ = top;
    game_.settings().WriteSetting("Settings", "LeftStandingsForm", SingleToText(left));
    game_.settings().WriteSetting("Settings", "TopStandingsForm", SingleToText(top));
}

// Answers Yes without waiting for input. The form must be loaded with the game over, else this
// only refreshes the rows.
void Host::RunFinalStandings(StandingsForm& form) { form.ClickRefreshYes(); }

} // namespace kestro
