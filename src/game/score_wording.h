#pragma once
// The score box's line under the players, in the player's language.
#include <string>

namespace kestro {

// "( Ann's total score if current score is taken:"
std::string TotalScoreWording(const std::string& name);
// "( Ann's minimum score if continue is successful:"
std::string MinimumScoreWording(const std::string& name);

} // namespace kestro
