/*
 * Builds two score lines by handing Tr a fixed English pattern and the player's name for its %1.
 */
#include "score_wording.h"

#include "translation.h"

namespace kestro {

std::string TotalScoreWording(const std::string& name)
{
    return Tr("( %1's total score if current score is taken:", name);
}

std::string MinimumScoreWording(const std::string& name)
{
    return Tr("( %1's minimum score if continue is successful:", name);
}

} // namespace kestro
