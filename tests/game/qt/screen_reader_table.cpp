// Kestro as the screen-reader test plays it: the real main window, dialogs and
// settings file (in the test's own home folder), with dice the test knows. The
// human's first throws come from the command line ("1,5,2,2,3,6"), one face a
// die; after them every die a human throws shows a 1. A computer player's
// turn opens with 1 1 1 2 3 4 (1000, three dice left: it banks, or rolls on)
// and goes on with faces that score nothing, so that each of its turns ends
// soon and the game comes to its end in a few turns. The splash before the
// game draws from a fixed seed.
#include "game/qt/application_font.h"
#include "game/qt/application_style.h"
#include "game/qt/main_window.h"
#include "game/random_source.h"
#include "settings/qt/qt_settings_store.h"

#include <QApplication>
#include <QStringList>

#include <deque>

namespace {

class TableDice : public kestro::RandomSource {
public:
    const kestro::GameState* state = nullptr;
    std::deque<int> humanFaces;

    double NextDouble() override
    {
        // Before the players are seated (the splash's showcase rolls) the numbers vary.
        if (!state || state->Players.empty()) return before_.NextDouble();
        const bool computer = state && state->CurrentPlayer >= 0 &&
                              state->CurrentPlayer < int(state->Players.size()) &&
                              state->Players[state->CurrentPlayer].Kind == kestro::kComputer;
        if (state->CurrentPlayer != player_) {
            player_ = state->CurrentPlayer;
            turnDraws_ = 0;
        }
        int face = 1;
        if (computer) {
            static constexpr int kOpening[] = {1, 1, 1, 2, 3, 4};
            static constexpr int kNothing[] = {2, 2, 3, 3, 4, 6};
            face = turnDraws_ < 6 ? kOpening[turnDraws_] : kNothing[(turnDraws_ - 6) % 6];
            ++turnDraws_;
        } else if (!humanFaces.empty()) {
            face = humanFaces.front();
            humanFaces.pop_front();
        }
        return (face - 1) / 6.0 + 0.01;
    }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}

private:
    kestro::StdRandomSource before_;
    int player_ = -1;
    int turnDraws_ = 0;  // the numbers drawn since the turn passed to this player
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestro");
    kestro::SetApplicationStyle();
    kestro::SetApplicationFont();
    auto dice = std::make_unique<TableDice>();
    TableDice& table = *dice;
    if (argc > 1)
        for (const QString& face : QString(argv[1]).split(',', Qt::SkipEmptyParts)) table.humanFaces.push_back(face.toInt());
    kestro::MainWindow window(std::make_unique<kestro::QtSettingsStore>(), std::move(dice));
    table.state = &window.game().state();
    window.host().setOnEnd([] { QCoreApplication::exit(0); });
    if (!window.Start()) return 0;
    return app.exec();
}
