#pragma once
// What the standings window holds and does: the players ranked by score, during
// play (Update, Close) or at the end of a game (Yes, No), and its stored place.
#include "game/game_state.h"

#include <array>
#include <string>
#include <vector>

namespace kestro {

class KestroGame;

inline constexpr int kStandingsWidthTwips = 4800;
inline constexpr int kStandingsHeightTwips = 3780;

struct StandingsRow {
    std::string place;  // "1st Place:" .. "8th Place:"
    std::string name;
    std::string score;
    bool visible = false;
    bool highlighted = false;  // drawn in dark red, else black
};

// Ranks players from the highest score down; equal scores in character-code
// order of their names.
std::vector<PlayerRecord> RankPlayers(const std::vector<PlayerRecord>& players);

class StandingsForm {
public:
    explicit StandingsForm(KestroGame& game);

    void Load();
    void SetPlayersInStandingOrder();
    void ClickRefreshYes();
    void ClickCloseNo();
    // Closing in any way: the window's place is stored.
    void Unload(float left, float top);

    bool gameOver() const { return gameOver_; }
    bool closed() const { return closed_; }
    const std::string& caption() const { return caption_; }
    const std::string& winnerText() const { return winnerText_; }
    const std::string& refreshCaption() const { return refreshCaption_; }
    const std::string& closeCaption() const { return closeCaption_; }
    int refreshLeft() const { return refreshLeft_; }
    int closeLeft() const { return closeLeft_; }
    bool playAgainVisible() const { return gameOver_; }
    float left() const { return left_; }
    float top() const { return top_; }
    const std::array<StandingsRow, kMaxPlayers>& rows() const { return rows_; }

private:
    KestroGame& game_;
    bool gameOver_ = false;
    bool closed_ = false;
    std::string caption_, winnerText_, refreshCaption_, closeCaption_;
    int refreshLeft_ = 0, closeLeft_ = 0;
    float left_ = 0, top_ = 0;
    std::array<StandingsRow, kMaxPlayers> rows_;
};

// The centred place of the standings window on a screen.
float CentredStandingsLeft(int screenWidthTwips);
float CentredStandingsTop(int screenHeightTwips);

} // namespace kestro
