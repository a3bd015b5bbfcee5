#include "colors_form.h"

#include "game/kestro_game.h"
#include "game/text.h"
#include "game/translation.h"

namespace kestro {

const std::array<const char*, kColorCount> kColorListLabels = {
    N_("&Roll Again Dice:"), N_("Al&most Dead Dice:"), N_("&Dead Dice:"),        N_("D&ice Dots:"),
    N_("Dice C&olumn Hdr:"), N_("&Screen:"),           N_("&Continue Message:"), N_("&Kestro Message:"),
    N_("&Winner Message:"),  N_("Score &Box:"),        N_("C&urrent Player:"),   N_("Total Score Line&:"),
    N_("Player &Numbers:"),  N_("&Player Names:"),     N_("Pla&yer Scores:"),
};

namespace {

// The lists by what they color.
enum List : int {
    kRollAgainDice, kAlmostDeadDice, kDeadDice, kDiceDots, kDiceColumn, kScreen,
    kContinueMessage, kKestroMessage, kWinnerMessage, kScoreBox, kCurrentPlayer,
    kTotalScore, kPlayerNumbers, kPlayerNames, kPlayerScores,
};

const char* const kDiceConflict = N_("Cannot change to this color as it conflicts with another object.  (The following four objects must "
    "have different colors:  Roll Again Dice, Almost Dead Dice, Dead Dice, and Dice Dots).");
const char* const kScreenObjectConflict = N_("The color of this object must be different than the color of the Screen object.");
const char* const kScreenConflict = N_("Cannot change to this color as it conflicts with another object.  (The Screen object must have a "
    "different color than the following four objects:  Dice Column, Continue Message, Kestro Message, and "
    "Winner Message).");
const char* const kScoreBoxConflict = N_("Cannot change to this color as it conflicts with another object.  (The Score Box object must have a "
    "different color than the following five objects:  Current Player, Total Score Line, Player Numbers, "
    "Player Names, and Player Scores).");
const char* const kCurrentPlayerNamesConflict = N_("The Current Player color and Player Name color cannot be the same.");
const char* const kScoreBoxObjectConflict = N_("The color of this object must be different than the color of the Score Box object.");

bool ValidIndex(int index) { return index >= 0 && index < kColorCount; }

// The palette index stored under a list's key (its default when absent); a text
// that is no index raises an error.
int StoredIndex(SettingsStore& settings, int k)
{
    const ColorSetting& setting = kColorSettings[k];
    const int index =
        TextToInteger(settings.ReadSetting("Colors", setting.key, std::to_string(setting.defaultIndex)));
    if (!ValidIndex(index)) throw KestroError::SubscriptOutOfRange();
    return index;
}

} // namespace

Color ListTextColor(int index)
{
    switch (index) {
    case 2: case 7: case 10: case 13: case 14:  // the dark reds, greens, blues, grays and black
        return kWhiteText;
    default:
        return kBlackText;
    }
}

ColorsForm::ColorsForm(KestroGame& game) : game_(game) {}

void ColorsForm::Load()
{
    game_.host().SetBusyPointer(true);
    Loading_ = true;
    FillColorsComboBoxes();
    LoadSavedColors();
    Loading_ = false;
    focusRequested_ = false;
    game_.host().SetBusyPointer(false);
}

void ColorsForm::FillColorsComboBoxes()
{
    for (ColorList& list : lists_) {
        list.items.clear();
        for (const PaletteEntry& entry : kPalette) list.items.emplace_back(Tr(entry.name));
    }
}

void ColorsForm::LoadSavedColors()
{
    for (int k = 0; k < kColorCount; ++k) {
        // A stored text that is no index is reported; the list then shows the
        // color in effect, which start-up kept for that setting.
        int index = -1;
        game_.ReportingErrors([&] { index = StoredIndex(game_.settings(), k); });
        if (!ValidIndex(index)) {
            const Color inEffect = game_.state().colors.*kColorSettings[k].variable;
            index = kColorSettings[k].defaultIndex;
            for (int i = 0; i < kColorCount; ++i)
                if (kPalette[i].value == inEffect) index = i;
        }
        SelectColor(k, index);
    }
}

void ColorsForm::SelectColor(int list, int index)
{
    if (!ValidIndex(list) || !ValidIndex(index)) return;
    lists_[list].selected = index;
    cboColorsClick(list);
}

// ColorTable is filled from kPalette and never changes, so the palette gives the
// color of an index here, before start-up as after it.
void ColorsForm::cboColorsClick(int k)
{
    const int index = lists_[k].selected;
    if (Loading_) {
        Accept(k, index);
        return;
    }
    applyEnabled_ = true;  // even when the choice is refused
    if (const char* message = ConflictMessage(k, kPalette[index].value))
        Refuse(k, message);
    else
        Accept(k, index);
}

void ColorsForm::Accept(int k, int index)
{
    ColorList& list = lists_[k];
    list.backColor = kPalette[index].value;
    list.textColor = ListTextColor(index);
    AcceptedColorIndex_[k] = index;
    focusRequested_ = true;
}

void ColorsForm::Refuse(int k, const char* message)
{
    Host& host = game_.host();
    if (game_.state().ModemGame) {
        game_.ShowModemSystemMessage(Tr(message));  // brings up the Modem Messages window
        host.LetEventsRun();
    } else {
        host.ShowMessage(Tr(message), Tr(kConflictTitle), MessageButtons::Ok, MessageIcon::Information);
    }
    // Back to the accepted choice. It passed the rules when it was accepted, so it
    // is not checked again: a scheme edited by hand in the store may already break
    // a rule, and checking the old choice would refuse it again without end.
    lists_[k].selected = AcceptedColorIndex_[k];
    Accept(k, AcceptedColorIndex_[k]);
}

Color ColorsForm::AcceptedColor(int k) const { return kPalette[AcceptedColorIndex_[k]].value; }

bool ColorsForm::DiffersFromLists(Color color, std::initializer_list<int> lists) const
{
    for (const int k : lists)
        if (AcceptedColor(k) == color) return false;
    return true;
}

bool ColorsForm::IsAbleToChangeScreenColor(Color lngNewColor) const
{
    return DiffersFromLists(lngNewColor, {kDiceColumn, kContinueMessage, kKestroMessage, kWinnerMessage});
}

bool ColorsForm::IsAbleToChangeScoreBoxColor(Color lngNewColor) const
{
    return DiffersFromLists(lngNewColor, {kCurrentPlayer, kTotalScore, kPlayerNumbers, kPlayerNames, kPlayerScores});
}

const char* ColorsForm::ConflictMessage(int k, Color newColor) const
{
    switch (k) {
    case kRollAgainDice:
    case kAlmostDeadDice:
    case kDeadDice:
    case kDiceDots:
        for (int other = kRollAgainDice; other <= kDiceDots; ++other)
            if (other != k && AcceptedColor(other) == newColor) return kDiceConflict;
        return nullptr;
    case kDiceColumn:
    case kContinueMessage:
    case kKestroMessage:
    case kWinnerMessage:
        return AcceptedColor(kScreen) == newColor ? kScreenObjectConflict : nullptr;
    case kScreen:
        return IsAbleToChangeScreenColor(newColor) ? nullptr : kScreenConflict;
    case kScoreBox:
        return IsAbleToChangeScoreBoxColor(newColor) ? nullptr : kScoreBoxConflict;
    case kCurrentPlayer:
    case kPlayerNames: {
        const int partner = k == kCurrentPlayer ? kPlayerNames : kCurrentPlayer;
        if (AcceptedColor(partner) == newColor) return kCurrentPlayerNamesConflict;
        return AcceptedColor(kScoreBox) == newColor ? kScoreBoxObjectConflict : nullptr;
    }
    default:  // total score line, player numbers and player scores
        return AcceptedColor(kScoreBox) == newColor ? kScoreBoxObjectConflict : nullptr;
    }
}

bool ColorsForm::TakeFocusRequest()
{
    const bool requested = focusRequested_;
    focusRequested_ = false;
    return requested;
}

void ColorsForm::ClickDefaults()
{
    // One list after another, each through the rules: a default that clashes with
    // a color not yet reset is refused and that list keeps its color.
    for (int k = 0; k < kColorCount; ++k) SelectColor(k, kColorSettings[k].defaultIndex);
}

void ColorsForm::ClickApply()
{
    Host& host = game_.host();
    host.SetBusyPointer(true);
    applyEnabled_ = false;

    // The dice colors in effect until now, as stored (the defaults on a first run).
    game_.ReportingErrors(
        [&] { PreviousRollAgainDiceColor_ = kPalette[StoredIndex(game_.settings(), kRollAgainDice)].value; });
    game_.ReportingErrors(
        [&] { PreviousAlmostDeadDiceColor_ = kPalette[StoredIndex(game_.settings(), kAlmostDeadDice)].value; });

    ColorScheme& colors = game_.state().colors;
    for (int k = 0; k < kColorCount; ++k) {
        const int index = AcceptedColorIndex_[k];
        game_.settings().WriteSetting("Colors", kColorSettings[k].key, std::to_string(index));
        colors.*kColorSettings[k].variable = kPalette[index].value;
    }
    ApplyColors();
    host.SetBusyPointer(false);
}

// The windows paint every die from its state and the scheme, so a repaint shows
// each die in the new color of its state.
void ColorsForm::ApplyColors() { game_.host().Repaint(); }

void ColorsForm::ClickOk()
{
    ClickApply();
    closed_ = true;
}

void ColorsForm::ClickCancel() { closed_ = true; }

void ColorsForm::ClickHelp() { game_.host().ShowHelpTopic(3); }

void ColorsForm::ClickEditMessages() { game_.host().ShowMessagesDialog(); }

} // namespace kestro
