// The line I/O module's entry point: the program looks it up by name
// (kLineIoEntryPointName) once it has loaded the module.
#include "qt_line_io.h"

extern "C" __attribute__((visibility("default"))) kestro::LineIo* KestroLineIo()
{
    static kestro::QtLineIo lineIo;
    return &lineIo;
}
