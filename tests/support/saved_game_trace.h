#pragma once
// What the tests that run copies of the program as separate processes share
// about the saved game: a line to the test that is written at once (it may be
// the copy's last), the CRC of a save's text, and the CRC of the save file as
// it stands in a state home.
#include "game/saved_game.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace kestro::test {

// One line to the test, unbuffered: it may be the last thing this copy does.
inline void Record(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
}

inline std::string Crc(const std::string& text)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", SavedGameChecksum(text));
    return digits;
}

// The CRC of `home`'s state/saved-game.txt as it stands, "none" when there is none.
inline std::string FileCrc(const QString& home)
{
    QFile file(home + "/state/saved-game.txt");
    if (!file.open(QIODevice::ReadOnly)) return "none";
    return Crc(file.readAll().toStdString());
}

} // namespace kestro::test
