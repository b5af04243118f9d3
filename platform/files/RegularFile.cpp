// RegularFile.cpp - the non-blocking open of a file for reading.
#include "RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

int OpenRegularFile(const char *path, std::string *why)
{
    // O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer; it is
    // cleared again below, once the descriptor is known to be a regular file.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (why)
            *why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    const char *refusal = nullptr;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        refusal = "is a folder";
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        refusal = "is not a regular file";
        error = EINVAL;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            error = errno;
    }
    if (error == 0)
        return fd;
    ::close(fd);
    if (why)
        *why = refusal ? refusal : std::strerror(error);
    errno = error;
    return -1;
}

long ReadUpTo(int fd, void *buffer, std::size_t size)
{
    auto *p = static_cast<char *>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return long(got);
}

} // namespace files
