// Linked into programs that carry the line I/O themselves (the tests, the
// tools): as the program starts, it becomes the process's line I/O, and the
// module is never loaded.
#include "line_io_loader.h"
#include "qt_line_io.h"

namespace kestro {
namespace {

const bool kLinked = [] {
    static QtLineIo lineIo;
    UseLinkedLineIo(lineIo);
    return true;
}();

} // namespace
} // namespace kestro
