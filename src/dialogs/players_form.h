#pragma once
// What the Players dialog holds and does: its rows, the number of players, the
// playing-order box, and OK, which validates, stores and seats the players.
#include "game/game_state.h"

#include <array>
#include <string>

namespace kestro {

class KestroGame;

struct PlayersRow {
    std::string name;
    int16_t kind = kHuman;  // index in the list "Human", "Computer"
    bool enabled = false;
};

inline constexpr int kNameLength = 15;

// Row captions with their access keys, rows 1..8.
extern const std::array<const char*, kMaxPlayers> kPlayerRowCaptions;

class PlayersForm {
public:
    explicit PlayersForm(KestroGame& game);

    // Fills the form from the settings store.
    void Load();
    // Choosing in the number list (index 0..7 for 1..8 players).
    void SelectNumberOfPlayers(int listIndex);
    // A name box changed (row 0..7); longer names are cut to 15 characters.
    void ChangeName(int row, const std::string& text);
    void SelectKind(int row, int kind);
    void ClickPlayingOrder(bool checked);
    void ClickOk();
    void ClickModem();
    // The dialog's activation: during a running modem game each further game with
    // the same opponent goes through the connection dialog at once, as if
    // "&Modem..." had been pressed.
    void Activate();
    void ClickHelp();
    void ClickExit();

    const std::array<PlayersRow, kMaxPlayers>& rows() const { return rows_; }
    int numberIndex() const { return numberIndex_; }
    bool playingOrderChecked() const { return playingOrderChecked_; }
    bool loading() const { return loading_; }
    bool closed() const { return closed_; }

private:
    void SeatPlayers();

    KestroGame& game_;
    std::array<PlayersRow, kMaxPlayers> rows_;
    int numberIndex_ = 1;
    bool playingOrderChecked_ = false;
    bool loading_ = false;
    bool closed_ = false;
    bool activated_ = false;
};

} // namespace kestro
