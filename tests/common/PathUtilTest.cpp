// PathUtilTest.cpp - the path helper's POSIX meaning of the old path idioms, whole-file saves and
// the lists of files that messages show.
#include "FileSizeLimit.h"
#include "PathUtil.h"
#include "ReplaceFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>


TEST(PathUtil, JoinsWithOneSlash)
{
    const std::tuple<const char *, const char *, const char *> table[] = {
        {"/", "HALMON01.INF", "/HALMON01.INF"}, {"/tmp", "HALMON01.INF", "/tmp/HALMON01.INF"},
        {"/data/", "x", "/data/x"}, {"", "x", "x"}, {"a/b", "c.dat", "a/b/c.dat"}};
    for (auto [dir, name, expected] : table)
        EXPECT_EQ(hal::JoinPath(QString::fromLatin1(dir), QString::fromLatin1(name)), QString::fromLatin1(expected));
}

TEST(PathUtil, AbsoluteAndExtensionActOnPosixPaths)
{
    EXPECT_TRUE(hal::IsAbsolutePath(QStringLiteral("/x")));
    EXPECT_FALSE(hal::IsAbsolutePath(QStringLiteral("C:x")));
    EXPECT_FALSE(hal::IsAbsolutePath(QStringLiteral("x/y")));
    EXPECT_EQ(hal::ReplaceExtension(QStringLiteral("/opt/v1.2/halmon"), QStringLiteral("03.TMP")), "/opt/v1.2/halmon03.TMP");
    const std::tuple<const char *, const char *> names[] = {
        {"/a.b/data.tar.dat", "/a.b/data.tar.asc"}, {"Cs137.run1", "Cs137.asc"}, {"/d/Cs137.run2", "/d/Cs137.asc"},
        {"/d/.hidden", "/d/.hidden.asc"}, {"/d.x/plain", "/d.x/plain.asc"}, {"name.", "name.asc"}};
    for (auto [name, expected] : names)
        EXPECT_EQ(hal::ReplaceExtension(QString::fromLatin1(name), QStringLiteral(".asc")), QString::fromLatin1(expected))
            << name;
    // Two runs of one sample keep two names.
    EXPECT_NE(hal::ReplaceExtension(QStringLiteral("Cs137.run1.x"), QStringLiteral(".asc")),
              hal::ReplaceExtension(QStringLiteral("Cs137.run2.x"), QStringLiteral(".asc")));
}

TEST(PathUtil, SaveReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray(5000, 'a')));
    ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray("bc")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("bc"));
    EXPECT_FALSE(hal::SaveFileReplacing(dir.filePath(QStringLiteral("no/such/f.bin")), QByteArray("x")));
}

TEST(PathUtil, SaveOnAFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HALMON01.INF"));
    const QByteArray old(1024, 'o');
    ASSERT_TRUE(hal::SaveFileReplacing(path, old));
    for (const qsizetype size : {qsizetype(1024), qsizetype(9216), qsizetype(40000)}) {
        bool saved = true;
        {
            const FileSizeLimit full(100);
            saved = hal::SaveFileReplacing(path, QByteArray(size, 'n'));
        }
        EXPECT_FALSE(saved) << size;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old) << size;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("HALMON01.INF")});
}

// "Saved" means on the disk under its name: a sync that fails, of the file or of its folder
// after the rename, fails the save with the reason; a failed file sync keeps the old file and
// leaves no temporary file behind. A folder whose file system does not sync folders at all
// (EINVAL, EOPNOTSUPP) is no failure: the file was replaced.
TEST(PathUtil, ASaveWhoseSyncFailsIsAFailedSave)
{
    static std::atomic<int> calls{0}, failAt{0}, error{0};
    const auto syncing = [](int fd) {
        if (++calls == failAt) {
            errno = error;
            return -1;
        }
        return ::fsync(fd);
    };
    const struct {
        int FailAt; // 1: the file's sync, 2: the folder's
        int Error;
        const char *Reason; // empty: saved
        bool Replaced;
    } cases[] = {{1, EIO, "it could not be synced to the disk (Input/output error)", false},
                 {2, EIO, "its folder could not be synced to the disk (Input/output error)", true},
                 {1, EINVAL, "it could not be synced to the disk (Invalid argument)", false},
                 {2, EINVAL, "", true},
                 {2, EOPNOTSUPP, "", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.FailAt << " " << c.Error);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("HALMULTI.INF"));
        ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray("old")));
        calls = 0;
        failAt = c.FailAt;
        error = c.Error;
        files::SyncToDisk = +syncing;
        QString why;
        const bool saved = hal::SaveFileReplacing(path, QByteArray("new"), &why);
        files::SyncToDisk = &::fsync;
        EXPECT_EQ(saved, *c.Reason == 0);
        EXPECT_EQ(why, QString::fromLatin1(c.Reason));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Replaced ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HALMULTI.INF")});
    }
}

// Every name the system takes can be saved, up to its longest: the temporary file beside it is
// named within the same limit.
TEST(PathUtil, TheLongestFileNamesCanBeSaved)
{
    QTemporaryDir dir;
    const std::string kana = "\xe3\x82\xab"; // one three-byte character
    const std::pair<const char *, std::string> names[] = {
        {"240 bytes", std::string(236, 'n') + ".dat"},
        {"255 bytes", std::string(251, 'n') + ".dat"},
        {"255 bytes of three-byte characters", [&] {
             std::string n;
             while (n.size() + kana.size() <= 255)
                 n += kana;
             return n;
         }()}};
    for (const auto &[what, name] : names) {
        SCOPED_TRACE(what);
        const QString path = dir.filePath(QString::fromStdString(name));
        QString why;
        ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray("first"), &why)) << why.toStdString();
        ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray("second"), &why)) << why.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("second"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromStdString(name)});
        ASSERT_TRUE(QFile::remove(path));
    }
}

// In a folder everybody may write with the sticky bit (a shared start folder), another user's
// link is not followed, as the system itself would not follow it: a link HALMON01.INF that a
// stranger planted there, pointing at a file of the user who saves, is refused with its name and
// neither the file it points to nor the link is touched. The user's own links, and the links of
// the folder's owner, are followed there; elsewhere every link is followed.
TEST(PathUtil, ASaveDoesNotFollowAStrangersLinkInASharedStickyFolder)
{
    constexpr uid_t Victim = 61001, Stranger = 61002;
    QTemporaryDir shared, home;
    const QByteArray sharedPath = QFile::encodeName(shared.path());
    const uid_t folderOwner = ::geteuid(); // the test's own folder
    const QString file = home.filePath(QStringLiteral("thesis.txt"));
    const QString link = shared.filePath(QStringLiteral("HALMON01.INF"));
    ASSERT_TRUE(QFile::link(file, link));
    if (::lchown(QFile::encodeName(link).constData(), Stranger, gid_t(-1)) != 0)
        GTEST_SKIP() << "the link cannot be given to another user here";
    static uid_t acting = 0;
    const struct {
        const char *What;
        mode_t FolderMode;
        uid_t LinkOwner;
        uid_t User;
        bool Followed;
    } cases[] = {
        {"a stranger's link in a shared sticky folder", 01777, Stranger, Victim, false},
        {"the user's own link there", 01777, Victim, Victim, true},
        {"the folder owner's link there", 01777, folderOwner, Victim, true},
        {"a stranger's link in a shared folder without the sticky bit", 0777, Stranger, Victim, true},
        {"a stranger's link in a sticky folder others may not write", 01755, Stranger, Victim, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(::chmod(sharedPath.constData(), c.FolderMode), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.LinkOwner, gid_t(-1)), 0);
        ASSERT_TRUE(hal::SaveFileReplacing(file, QByteArray("the victim's own words")));
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), Victim, gid_t(-1)), 0);
        acting = c.User;
        files::CurrentUser = +[] { return acting; };
        QString why;
        const bool saved = hal::SaveFileReplacing(link, QByteArray("settings"), &why);
        files::CurrentUser = &::geteuid;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Followed ? QByteArray("settings") : QByteArray("the victim's own words"));
        EXPECT_EQ(saved, c.Followed);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (!c.Followed) {
            EXPECT_EQ(why, QStringLiteral("it is a symbolic link of another user in a folder that everybody may write, "
                                          "so it was not followed"));
        }
    }
    ::chmod(sharedPath.constData(), 0700);
}

// One policy for symbolic links at the name saved: a link to a file is followed (the file it
// names is replaced, the link stays); a link that points nowhere is replaced by the file itself,
// so nothing is created through it elsewhere. A folder is refused with its reason.
TEST(PathUtil, ASaveFollowsALinkToAFileAndReplacesALinkToNowhere)
{
    QTemporaryDir dir, other;
    const QString target = other.filePath(QStringLiteral("target.dat"));
    const QString live = dir.filePath(QStringLiteral("live.dat"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.dat"));
    ASSERT_TRUE(hal::SaveFileReplacing(target, QByteArray("old")));
    ASSERT_TRUE(QFile::link(target, live));
    ASSERT_TRUE(QFile::link(other.filePath(QStringLiteral("nowhere.dat")), dangling));
    const auto read = [](const QString &p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    ASSERT_TRUE(hal::SaveFileReplacing(live, QByteArray("through")));
    EXPECT_TRUE(QFileInfo(live).isSymLink());
    EXPECT_EQ(read(target), QByteArray("through"));
    ASSERT_TRUE(hal::SaveFileReplacing(dangling, QByteArray("here")));
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(read(dangling), QByteArray("here"));
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("nowhere.dat"))));
    QString why;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder.dat"))));
    EXPECT_FALSE(hal::SaveFileReplacing(dir.filePath(QStringLiteral("folder.dat")), QByteArray("x"), &why));
    EXPECT_EQ(why, QStringLiteral("is a folder"));
}

// A message's list of files: each folder once, the names a few to a line, so no line grows with
// the number of files; a shortened list says how many there are.
TEST(PathUtil, FileListsNameEachFolderOnceAndKeepTheirLinesShort)
{
    const QString folder = QStringLiteral("/home/lab/measurements/2024-06-10 cobalt series/detector array");
    QStringList paths;
    for (int slot = 1; slot <= 16; ++slot)
        paths << folder + QStringLiteral("/D0101.DAT.#%1").arg(slot, 2, 10, QLatin1Char('0'));
    paths << QStringLiteral("/other/D0101.DAT.#17") << QStringLiteral("plain.dat");

    const QStringList lines = hal::FilesByFolderText(paths).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.count(folder + QLatin1Char(':')), 1);
    EXPECT_EQ(lines.count(QStringLiteral("/other:")), 1);
    EXPECT_EQ(lines.back(), QStringLiteral("    plain.dat"));
    QString all = lines.join(QLatin1Char(' '));
    for (const QString &p : paths)
        EXPECT_TRUE(all.contains(QLatin1Char(' ') + p.mid(p.lastIndexOf(QLatin1Char('/')) + 1))) << p.toStdString();
    for (const QString &line : lines) {
        if (!line.endsWith(QLatin1Char(':'))) {
            EXPECT_LE(line.size(), 64) << line.toStdString();
        }
    }

    const QStringList first = hal::FilesByFolderText(paths, 3).split(QLatin1Char('\n'));
    EXPECT_EQ(first, (QStringList{folder + QLatin1Char(':'), QStringLiteral("    D0101.DAT.#01   D0101.DAT.#02   D0101.DAT.#03"),
                                  QStringLiteral("    ... 18 files in all")}));
    EXPECT_EQ(hal::FilesByFolderText({QStringLiteral("/a.dat")}), QStringLiteral("/:\n    a.dat"));
}
