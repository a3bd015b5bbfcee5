#pragma once
// Seats Ann and a second player in the real Players dialog, as a person does:
// types the names, chooses the kinds, presses OK.
#include "dialogs/qt/players_dialog.h"
#include "game/game_state.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace kestro::test {

inline void SeatAnnAnd(PlayersDialog& dialog, const QString& second = "Ben", int16_t secondKind = kHuman)
{
    for (int row : {0, 1}) {
        const int16_t kind = row == 0 ? kHuman : secondKind;
        dialog.nameBox(row)->setText(row == 0 ? "Ann" : second);
        emit dialog.nameBox(row)->textEdited(dialog.nameBox(row)->text());
        dialog.kindList(row)->setCurrentIndex(kind);
        emit dialog.kindList(row)->activated(kind);
    }
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
}

} // namespace kestro::test
