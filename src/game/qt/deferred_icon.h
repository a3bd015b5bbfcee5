#pragma once
// An icon whose drawing is loaded the first time anything asks for it: its size,
// a pixmap, a paint. Until then nothing behind it is loaded (for an SVG file the
// icon engine plugin and Qt SVG; for a PNG file the image format plugins that
// Qt asks about it), so that start-up pays only for icons that are shown.
#include <QIcon>

#include <functional>

namespace kestro {

// The icon `load` returns, loaded when it is first needed; it then answers
// every question as that icon does. Until then it is not null: `load` must give
// a drawing that exists.
QIcon DeferredIcon(std::function<QIcon()> load);

} // namespace kestro
