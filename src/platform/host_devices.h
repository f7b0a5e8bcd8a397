// Opening what a translated name names: a file, the null device, the terminal, or a serial port
// as a plain byte stream. Printers are print jobs, which only the toolkit can make.
#pragma once

#include <sys/types.h>

#include "platform/host_paths.h"
#include "platform/unique_fd.h"

namespace korvel {

// Opens `name` with open(2)'s `flags` (O_CLOEXEC is always added) and `mode`. Devices ignore the
// creation flags. The terminal is a new descriptor for standard input when `flags` ask for
// reading only, else for standard output. A serial port is made a raw line whose reads return at
// once with what has arrived, and is refused with EACCES while another opener holds it; a path
// that is no terminal is ENODEV. A printer gives EACCES.
FdResult openHostName(const HostName& name, int flags, mode_t mode);

// True when reads and writes of `name`'s descriptor ignore offsets (the terminal, serial ports).
bool isStreamDevice(const HostName& name);

}  // namespace korvel
