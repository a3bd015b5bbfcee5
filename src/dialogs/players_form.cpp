/*
 * Holds the rows of player names and kinds, fills them from the settings store and turns them into
 * the seats of a new game. Load and the handlers change the rows; ClickOk checks the names, stores
 * the rows and calls SeatPlayers, which builds the seat order, the player records and the score
 * box. The number of players is shared with the game state, where SelectNumberOfPlayers writes it
 * at once. Activate can lead straight to the connection dialog, which closes this one when it
 * succeeds.
 */
#include "players_form.h"

#include "game/kestro_game.h"
#include "game/text.h"
#include "game/score_wording.h"
#include "game/translation.h"

namespace kestro {

// The letter after each & is the access key, and the eight keys differ: O, T, R, F, I, S, E and G.
const std::array<const char*, kMaxPlayers> kPlayerRowCaptions = {
    N_("Player &One:"),  N_("Player &Two:"), N_("Player Th&ree:"), N_("Player &Four:"),
    N_("Player F&ive:"), N_("Player &Six:"), N_("Player S&even:"), N_("Player Ei&ght:")};

namespace {
const std::array<const char*, kMaxPlayers> kDefaultNames = {
    N_("Player One"), N_("Computer"), N_("(Blank3)"), N_("(Blank4)"), N_("(Blank5)"), N_("(Blank6)"), N_("(Blank7)"), N_("(Blank8)")};
} // namespace

PlayersForm::PlayersForm(KestroGame& game) : game_(game)
{
    // Until the store is read, the form holds the defaults.
    for (int r = 0; r < kMaxPlayers; ++r) {
        rows_[r].name = Tr(kDefaultNames[r]);
        rows_[r].kind = r == 0 ? kHuman : kComputer;
    }
}

void PlayersForm::Load()
{
    game_.host().SetBusyPointer(true);
    loading_ = true;
    SettingsStore& settings = game_.settings();

    SelectNumberOfPlayers(numberIndex_);  // a stored number that does not convert leaves this
    game_.ApplySetting("Players", "NumOfPlayers", "2", std::to_string(numberIndex_ + 1), [&](const std::string& text) {
        const int number = TextToInteger(text);
        // Thrown before the selection changes, so a stored 9 leaves the number chosen just above.
        if (number < 1 || number > kMaxPlayers) throw KestroError::SubscriptOutOfRange();
        SelectNumberOfPlayers(number - 1);
    });
    for (int r = 0; r < kMaxPlayers; ++r) {
        game_.ReportingErrors([&] {
            ChangeName(r, settings.ReadSetting("Players", PlayerNameKey(r + 1), Tr(kDefaultNames[r])));
        });
        game_.ApplySetting("Players", PlayerKindKey(r + 1), r == 0 ? "0" : "1", std::to_string(rows_[r].kind),
                           [&](const std::string& text) {
                               const int kind = TextToInteger(text);
                               if (kind != kHuman && kind != kComputer) throw KestroError::SubscriptOutOfRange();
                               rows_[r].kind = int16_t(kind);
                           });
    }
    playingOrderChecked_ = game_.state().menus.playingOrderChecked;
    loading_ = false;
    game_.host().SetBusyPointer(false);
}

void PlayersForm::SelectNumberOfPlayers(int listIndex)
{
    if (listIndex < 0 || listIndex >= kMaxPlayers) return;
    numberIndex_ = listIndex;
    // The game's count changes with the choice, not only with OK, and SeatPlayers later takes its
    // count from here. Index 2 means three players and enables rows 0 to 2.
    game_.state().PlayerCount = int16_t(listIndex + 1);
    for (int r = 0; r < kMaxPlayers; ++r) rows_[r].enabled = r <= listIndex;
}

void PlayersForm::ChangeName(int row, const std::string& text)
{
    // at() throws for a row outside 0..7, here and in SelectKind.
    rows_.at(row).name = LeftChars(text, kNameLength);
}

void PlayersForm::SelectKind(int row, int kind)
{
    if (kind == kHuman || kind == kComputer) rows_.at(row).kind = int16_t(kind);
}

void PlayersForm::ClickPlayingOrder(bool checked)
{
    playingOrderChecked_ = checked;
    if (loading_) return;
    // The argument comes from the menu's flag and not from `checked`: 0 when the flag is set, 1
    // when it is not. Load copies that flag into the box, so the two start out equal.
    game_.ReportingErrors(
        [&] { game_.ApplyPlayingOrder(game_.state().menus.playingOrderChecked ? 0 : 1); });
}

void PlayersForm::ClickOk()
{
    // All eight rows are checked, the disabled ones too, because all of them are stored below. A
    // blank eighth name stops OK even with two players.
    for (int r = 0; r < kMaxPlayers; ++r) {
        if (rows_[r].name.empty()) {
            game_.host().ShowMessage(Tr("Player #%1 cannot be blank.", r + 1),
                                     Tr("All players must have a name"), MessageButtons::Ok,
                                     MessageIcon::Information);
            return;
        }
    }
    // Asked before anything is stored or seated, so a refusal leaves both as they were.
    if (!game_.MayReplaceKeptModemGame()) return;
    game_.host().SetBusyPointer(true);
    GameState& state = game_.state();
    // Must come before SeatPlayers, which turns Roll off again when a computer player has the
    // first seat.
    state.buttons.cmdRollEnabled = true;

    SettingsStore& settings = game_.settings();
    settings.WriteSetting("Players", "NumOfPlayers", std::to_string(numberIndex_ + 1));
    for (int r = 0; r < kMaxPlayers; ++r) {
        settings.WriteSetting("Players", PlayerNameKey(r + 1), rows_[r].name);
        settings.WriteSetting("Players", PlayerKindKey(r + 1), std::to_string(rows_[r].kind));
    }

    SeatPlayers();
    game_.host().SetBusyPointer(false);
    closed_ = true;
}

void PlayersForm::SeatPlayers()
{
    GameState& state = game_.state();
    const int count = state.PlayerCount;
    if (count == 1) {
        state.SeatOrder.assign(1, 1);
    } else if (playingOrderChecked_) {
        // SeatOrder holds row numbers from 1, and the loops below need `count` valid entries in
        // it.
        game_.ShuffleSeatOrder();
    } else {
        state.SeatOrder.resize(count);
        for (int j = 0; j < count; ++j) state.SeatOrder[j] = int16_t(j + 1);
    }

    state.Players.assign(count, PlayerRecord{});
    for (int j = 0; j < count; ++j) {
        // With SeatOrder 2, 1 the first seat goes to the player in row 1 and the second to row 0.
        const PlayersRow& row = rows_[state.SeatOrder[j] - 1];
        state.Players[j] = PlayerRecord{row.name, 0, row.kind};
    }

    ScoreBox& box = state.scoreBox;
    // Hides the rows of an earlier game with more players before showing the ones in use.
    box.rowVisible.fill(false);
    for (int j = 0; j < count; ++j) {
        box.rowVisible[j] = true;
        box.lblScore[j] = std::to_string(state.Players[j].Score);
    }
    box.visible = true;

    state.CurrentPlayer = 0;
    box.lblCurrentPlayer = state.Players[0].Name;
    game_.ReportingErrors([&] {
        game_.SetTotalScore2(std::to_string(CheckedSum(state.TurnScore, state.Players[0].Score)));
    });
    // A computer player in the first seat is started by its timer, with Roll disabled meanwhile.
    if (state.Players[0].Kind == kComputer) {
        state.buttons.cmdRollEnabled = false;
        state.timer(TimerId::Computer).SetEnabled(true);
    }
    for (int j = 0; j < count; ++j) box.lblPlayer[j] = state.Players[j].Name;
    box.lblTotalScore1 = TotalScoreWording(state.Players[state.CurrentPlayer].Name);
}

void PlayersForm::ClickModem()
{
    // The connection dialog, modally; a completed handshake has seated the game
    // for modem play, and the Players dialog closes with it.
    if (game_.host().RunConnectDialog()) closed_ = true;
}

void PlayersForm::Activate()
{
    if (activated_) return;
    // Set before the modal connection dialog opens, so that another activation during it returns
    // at once.
    activated_ = true;
    // During a modem game, and when the user chose at start-up to go on with a
    // kept modem game, the dialog goes on to the connection.
    if (game_.state().ModemGame || !game_.ResumingModemGameAs().empty()) {
        ClickModem();
        // Once: a connection given up leaves an ordinary Players dialog.
        game_.ForgetResumingModemGame();
    }
}

void PlayersForm::ClickHelp() { game_.host().ShowHelpTopic(2); }

void PlayersForm::ClickExit()
{
    closed_ = true;
    game_.EndProgram();
}

} // namespace kestro
