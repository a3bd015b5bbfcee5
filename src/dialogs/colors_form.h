#pragma once
// What the Colors dialog holds and does: the fifteen color lists with their
// accepted choices, the conflict rules that keep the dice colors apart and each
// text color apart from the background it is drawn on, Defaults, and Apply, which
// stores the choices and hands the new scheme to the running game.
#include "game/colors.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>
#include "game/translation.h"

namespace kestro {

class KestroGame;

// The caption of each list's label, with its access key, in list order (the
// order of kColorSettings).
extern const std::array<const char*, kColorCount> kColorListLabels;

inline constexpr Color kWhiteText = 0xFFFFFF;
inline constexpr Color kBlackText = 0x000000;

// The text color a list uses over the palette color `index`: white over the dark
// colors, black over the others.
Color ListTextColor(int index);

// One drop-down list cboColors(k).
struct ColorList {
    std::vector<std::string> items;  // the names of the palette, once filled
    int selected = -1;               // the list's selection
    Color backColor = kWhiteText;    // shows the accepted color
    Color textColor = kBlackText;
};

// Title of the box that refuses a choice.
inline constexpr const char* kConflictTitle = N_("Conflicting Colors");

class ColorsForm {
public:
    explicit ColorsForm(KestroGame& game);

    // Fills the lists and selects the stored colors without any check.
    void Load();

    // The user chose `index` in list `list`: the list selects it and its click
    // handler runs. Out-of-range lists or indexes change nothing.
    void SelectColor(int list, int index);
    void ClickDefaults();
    void ClickApply();
    void ClickOk();
    void ClickCancel();
    void ClickHelp();
    // "&Edit Messages...": the Messages dialog, opened or brought to the front.
    void ClickEditMessages();

    const ColorList& list(int k) const { return lists_[k]; }
    int AcceptedColorIndex(int k) const { return AcceptedColorIndex_[k]; }
    bool applyEnabled() const { return applyEnabled_; }
    bool Loading() const { return Loading_; }
    bool closed() const { return closed_; }
    // True once after a click has asked for the focus on OK.
    bool TakeFocusRequest();

    // The free-to-roll and almost-dead dice colors in effect before the last Apply
    // (0 until then). The board keeps each die's state apart from its color, so
    // nothing needs them to repaint; they are kept for what they tell.
    Color PreviousRollAgainDiceColor() const { return PreviousRollAgainDiceColor_; }
    Color PreviousAlmostDeadDiceColor() const { return PreviousAlmostDeadDiceColor_; }

private:
    void FillColorsComboBoxes();
    void LoadSavedColors();
    // The list's click handler, run after every selection of the list.
    void cboColorsClick(int k);
    void Accept(int k, int index);
    void Refuse(int k, const char* message);
    // The message of the rule that `newColor` breaks in list k, or null.
    const char* ConflictMessage(int k, Color newColor) const;
    bool IsAbleToChangeScreenColor(Color lngNewColor) const;
    bool IsAbleToChangeScoreBoxColor(Color lngNewColor) const;
    bool DiffersFromLists(Color color, std::initializer_list<int> lists) const;
    Color AcceptedColor(int k) const;
    void ApplyColors();

    KestroGame& game_;
    std::array<ColorList, kColorCount> lists_;
    std::array<int, kColorCount> AcceptedColorIndex_{};
    bool applyEnabled_ = false;
    bool Loading_ = false;
    bool closed_ = false;
    bool focusRequested_ = false;
    Color PreviousRollAgainDiceColor_ = 0;
    Color PreviousAlmostDeadDiceColor_ = 0;
};

} // namespace kestro
