#include "kestro_game.h"

namespace kestro {

void KestroGame::LoadMessages() {}

std::string KestroGame::PickMessage(MessageListId) { return {}; }

} // namespace kestro
