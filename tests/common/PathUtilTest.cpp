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
// leaves no temporary file behind.
TEST(PathUtil, ASaveWhoseSyncFailsIsAFailedSave)
{
    static std::atomic<int> calls{0}, failAt{0};
    const auto syncing = [](int fd) {
        if (++calls == failAt) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    const struct {
        int FailAt; // 1: the file's sync, 2: the folder's
        const char *Reason;
        bool Replaced;
    } cases[] = {{1, "it could not be synced to the disk (Input/output error)", false},
                 {2, "its folder could not be synced to the disk (Input/output error)", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.FailAt);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("HALMULTI.INF"));
        ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray("old")));
        calls = 0;
        failAt = c.FailAt;
        files::SyncToDisk = +syncing;
        QString why;
        const bool saved = hal::SaveFileReplacing(path, QByteArray("new"), &why);
        files::SyncToDisk = &::fsync;
        EXPECT_FALSE(saved);
        EXPECT_EQ(why, QString::fromLatin1(c.Reason));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.Replaced ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HALMULTI.INF")});
    }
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
