// RegularFile.h - opening a file that a user named, for reading, without ever waiting on it. An
// open() of a FIFO for reading waits until some other process opens it for writing, and a device
// can be read forever, so a program pointed at either would freeze for good. The name is opened
// without blocking, examined through the descriptor it gave, and refused unless it is a regular
// file (a symbolic link to one is followed); the descriptor then reads as an ordinary blocking one.
// Plain POSIX, so the calculation library can use it as well as both programs.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// A descriptor open for reading (close-on-exec) on the regular file `path`, or -1. `why`, when
// given, gets the reason of a refusal: the system's text for a failed open, or "is a folder" /
// "is not a regular file" for a name that opened as something else.
int OpenRegularFile(const char *path, std::string *why = nullptr);

// Reads up to `size` bytes from `fd` into `buffer`, resuming after signals and short reads; the
// bytes read (fewer at the end of the file), or -1 on a read error.
long ReadUpTo(int fd, void *buffer, std::size_t size);

} // namespace files
