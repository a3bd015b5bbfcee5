#pragma once
// The program's font: a sans serif at 8.25 points, the size every window is laid out for.

namespace kestro {

// Sets the application-wide font; call once after the application object exists.
void SetApplicationFont();

} // namespace kestro
