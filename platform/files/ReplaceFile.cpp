// ReplaceFile.cpp - whole-file replacement through a synced temporary file.
#include "ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

std::atomic<int (*)(int)> SyncToDisk = &::fsync;

namespace {

std::atomic<unsigned> TempCounter{0};

bool Fail(std::string *why, const std::string &text)
{
    if (why)
        *why = text;
    return false;
}

std::string Errno(int error) { return std::strerror(error); }

std::string FolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool WriteAll(int fd, const char *p, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::string FinalPath(const char *path)
{
    struct stat link {};
    if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    struct stat target {};
    if (::stat(path, &target) != 0)
        return path; // points nowhere: the link itself is replaced
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved))
        return {};
    return resolved;
}

bool ReplaceFile(const char *path, const void *data, std::size_t size, std::string *why)
{
    const std::string final = FinalPath(path);
    if (final.empty())
        return Fail(why, Errno(errno));
    struct stat old {};
    const bool exists = ::stat(final.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return Fail(why, "is a folder");
    if (exists && !S_ISREG(old.st_mode))
        return Fail(why, "is not a regular file");
    // A file its owner made read-only is not replaced behind their back.
    if (exists && ::access(final.c_str(), W_OK) != 0)
        return Fail(why, Errno(errno));

    const std::string folder = FolderOf(final);
    const std::string base = final.substr(final.rfind('/') == std::string::npos ? 0 : final.rfind('/') + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "/." + base + "." + std::to_string(::getpid()) + "." +
               std::to_string(TempCounter.fetch_add(1)) + ".tmp";
        // 0666 less the umask, as a new file gets; an old file's permissions are kept below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(why, Errno(errno));
    const auto abandon = [&](const std::string &text) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(why, text);
    };
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon(Errno(errno));
    if (!WriteAll(fd, static_cast<const char *>(data), size))
        return abandon(Errno(errno));
    if (SyncToDisk.load()(fd) != 0)
        return abandon("it could not be synced to the disk (" + Errno(errno) + ")");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(why, Errno(error));
    }
    if (::rename(temp.c_str(), final.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(why, Errno(error));
    }
    // The rename is on the disk only once the folder is.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Fail(why, "its folder could not be synced to the disk (" + Errno(errno) + ")");
    const bool synced = SyncToDisk.load()(dir) == 0;
    const int error = errno;
    ::close(dir);
    if (!synced)
        return Fail(why, "its folder could not be synced to the disk (" + Errno(error) + ")");
    return true;
}

} // namespace files
