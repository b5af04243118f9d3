// ReplaceFile.cpp - whole-file replacement through a synced temporary file.
#include "ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

std::atomic<int (*)(int)> SyncToDisk = &::fsync;
std::atomic<uid_t (*)()> CurrentUser = &::geteuid;

namespace {

std::atomic<unsigned> TempCounter{0};

// The temporary files of the replacements in progress. Never destroyed: a thread that was given
// up may still be writing while the program ends.
struct Temporaries {
    std::mutex Lock;
    std::set<std::string> Names;
};

void RemoveAtExit() { RemoveUnfinishedTemporaries(); }

Temporaries &Listed()
{
    static Temporaries *const listed = [] {
        auto *t = new Temporaries;
        std::atexit(RemoveAtExit);
        return t;
    }();
    return *listed;
}

// Lists a temporary file from its creation until it is renamed or removed.
class ListedTemporary {
public:
    explicit ListedTemporary(std::string name) : Name(std::move(name))
    {
        std::lock_guard<std::mutex> hold(Listed().Lock);
        Listed().Names.insert(Name);
    }
    ~ListedTemporary()
    {
        std::lock_guard<std::mutex> hold(Listed().Lock);
        Listed().Names.erase(Name);
    }
    ListedTemporary(const ListedTemporary &) = delete;
    ListedTemporary &operator=(const ListedTemporary &) = delete;

private:
    std::string Name;
};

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

std::string NameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// The system's rule for following a link: in a sticky folder that everybody may write, only the
// links of the user and of the folder's owner are followed.
bool MayFollow(const std::string &linkPath, const struct stat &link)
{
    struct stat folder {};
    if (::stat(FolderOf(linkPath).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link.st_uid == CurrentUser.load()() || link.st_uid == folder.st_uid;
}

// The temporary file's name for `final`: ".NAME.PID.N.tmp" in its folder, NAME cut (at a
// character boundary) so that the whole stays within a file name's limit.
std::string TemporaryName(const std::string &final)
{
    const std::string suffix =
        "." + std::to_string(::getpid()) + "." + std::to_string(TempCounter.fetch_add(1)) + ".tmp";
    std::string base = NameOf(final);
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    if (base.size() > room) {
        std::size_t n = room;
        while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80)
            --n;
        base.resize(n);
    }
    return FolderOf(final) + "/." + base + suffix;
}

// A folder's sync that the file system does not offer (some do not sync a folder at all) is no
// failure: the rename is as safe there as that file system makes it.
bool SyncNotOffered(int error) { return error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP; }

} // namespace

std::string FinalPath(const char *path, std::string *why)
{
    struct stat link {};
    if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    // Every link of the chain is looked at before anything is followed.
    std::string at = path;
    for (int hops = 0; S_ISLNK(link.st_mode); ++hops) {
        if (hops >= 40) {
            errno = ELOOP;
            if (why)
                *why = Errno(ELOOP);
            return {};
        }
        if (!MayFollow(at, link)) {
            if (why)
                *why = (at == path ? std::string("it") : at) +
                       " is a symbolic link of another user in a folder that everybody may write, so it was "
                       "not followed";
            errno = EACCES;
            return {};
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
        if (n < 0) {
            if (why)
                *why = Errno(errno);
            return {};
        }
        target[n] = 0;
        at = target[0] == '/' ? std::string(target) : FolderOf(at) + "/" + target;
        if (::lstat(at.c_str(), &link) != 0)
            return path; // points nowhere: the link itself is replaced
    }
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved)) {
        if (why)
            *why = Errno(errno);
        return {};
    }
    return resolved;
}

int OpenFileForWriting(const char *path, int flags, std::string *why)
{
    std::string refusal;
    const std::string final = FinalPath(path, &refusal);
    if (final.empty()) {
        Fail(why, refusal.empty() ? Errno(errno) : refusal);
        return -1;
    }
    // O_NOFOLLOW: the name left is no link unless it points nowhere, and then nothing is made
    // through it. O_NONBLOCK: a FIFO is not waited on (it is refused below).
    const int fd =
        ::open(final.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        Fail(why, error == ELOOP ? "it is a symbolic link that points nowhere"
                  : error == ENXIO ? "is not a regular file"
                  : error == EISDIR ? "is a folder"
                                    : Errno(error));
        return -1;
    }
    struct stat st {};
    std::string problem;
    if (::fstat(fd, &st) != 0)
        problem = Errno(errno);
    else if (!S_ISREG(st.st_mode))
        problem = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
    else if (const int fl = ::fcntl(fd, F_GETFL); fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0)
        problem = Errno(errno);
    if (problem.empty())
        return fd;
    ::close(fd);
    Fail(why, problem);
    return -1;
}

int RemoveUnfinishedTemporaries()
{
    std::lock_guard<std::mutex> hold(Listed().Lock);
    int removed = 0;
    for (const std::string &name : Listed().Names)
        if (::unlink(name.c_str()) == 0)
            ++removed;
    return removed;
}

bool ReplaceFile(const char *path, const void *data, std::size_t size, std::string *why)
{
    std::string refusal;
    const std::string final = FinalPath(path, &refusal);
    if (final.empty())
        return Fail(why, refusal.empty() ? Errno(errno) : refusal);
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
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryName(final);
        // 0666 less the umask, as a new file gets; an old file's permissions are kept below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(why, Errno(errno));
    const ListedTemporary listed(temp);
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
        if (error == ENOENT && ::access(folder.c_str(), F_OK) == 0)
            return Fail(why, "its temporary file was removed before it was complete (the program gave up "
                             "waiting for the write)");
        return Fail(why, Errno(error));
    }
    // The rename is on the disk only once the folder is.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Fail(why, "its folder could not be synced to the disk (" + Errno(errno) + ")");
    const bool synced = SyncToDisk.load()(dir) == 0;
    const int error = errno;
    ::close(dir);
    if (!synced && !SyncNotOffered(error))
        return Fail(why, "its folder could not be synced to the disk (" + Errno(error) + ")");
    return true;
}

} // namespace files
