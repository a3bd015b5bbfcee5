// Start-up: the main window's load, from the splash to the first game.
#include "kestro_game.h"
#include "text.h"

namespace kestro {

void KestroGame::Load()
{
    SetBusy(true);
    state_.FormLoading = true;
    host_.LetEventsRun();

    host_.ShowSplash();
    if (ended_) return;
    SetBusy(true);
    host_.LetEventsRun();
    host_.ShowMainWindow();

    InitColorTable(state_.ColorTable);
    ReadColorSettings();
    host_.Repaint();  // ApplyColors: the windows paint from the scheme
    LoadMessages();

    ReportingErrors([&] { ApplyComputerSpeed(-1); });
    ReportingErrors([&] { ApplyPlayingOrder(-1); });
    ApplySetting("Settings", "KestroBeep", "True", BoolToText(state_.KestroBeep), [&](const std::string& text) {
        const bool beep = TextToBool(text);
        state_.menus.beepChecked = beep;
        state_.KestroBeep = beep;
    });

    random_.SeedFromClock();
    state_.GameOverStandings = false;
    bool resumed = false;
    ReportingErrors([&] { resumed = OfferSavedGame(); });
    if (ended_) return;
    if (resumed) announcer_.TurnBegins(state_);
    if (!resumed) {
        ReportingErrors([&] { InitializeNewGame(); });
        if (ended_) return;
        // A kept modem game the connection took up keeps its turn as it stood.
        if (!resumedByConnection_) {
            state_.ResetDiceOnRoll = false;
            ReportingErrors([&] { InitializeCurrentScoring(); });
        }
    }

    state_.FormLoading = false;
    SetBusy(false);
    host_.LetEventsRun();
}

// Each color setting is an index into the palette. A text that is not a number,
// or a number outside the palette, is reported and the color keeps its value
// (at start-up, its default).
void KestroGame::ReadColorSettings()
{
    for (const auto& setting : kColorSettings) {
        const std::string byDefault = std::to_string(setting.defaultIndex);
        ApplySetting("Colors", setting.key, byDefault, byDefault, [&](const std::string& text) {
            const int index = TextToInteger(text);
            if (index < 0 || index >= kColorCount) throw KestroError::SubscriptOutOfRange();
            state_.colors.*setting.variable = state_.ColorTable[index];
        });
    }
}

} // namespace kestro
