// PathUtilTest.cpp - the path helper's POSIX meaning of the old path idioms, and whole-file saves.
#include "PathUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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
    EXPECT_EQ(hal::ReplaceExtension(QStringLiteral("/a.b/data.tar.dat"), QStringLiteral(".asc")), "/a.b/data.asc");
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
