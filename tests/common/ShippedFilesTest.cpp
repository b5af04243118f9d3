// ShippedFilesTest.cpp - where shipped read-only files are found: the start folder, the installed
// data folder beside the program, the build tree's data folder, in that order, for each kind of
// shipped file, on a laid-out tree in a temporary folder.
#include "ShippedFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class ShippedFiles : public ::testing::Test {
protected:
    QTemporaryDir Root;
    // <root>/start, the program in <root>/bin, the installed data in <root>/share/<package>, the
    // build tree's in <root>/data.
    QString Start = Root.filePath(QStringLiteral("start"));
    QString Program = Root.filePath(QStringLiteral("bin"));
    QString Installed = Root.filePath(QStringLiteral("share/" HAL_PACKAGE_NAME));
    QString Built = Root.filePath(QStringLiteral("data"));

    void SetUp() override
    {
        for (const QString &dir : {Start, Program, Installed, Built})
            ASSERT_TRUE(QDir().mkpath(dir));
    }
    static void Put(const QString &dir, const QString &name)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir(dir).filePath(name)).path()));
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString Find(const QStringList &names) const { return hal::FindShippedFile(hal::ShippedFileDirs(Start, Program), names); }
};

TEST_F(ShippedFiles, FoldersAreTheStartFolderThenInstalledThenBuilt)
{
    EXPECT_EQ(hal::ShippedFileDirs(Start, Program), (QStringList{Start, Installed, Built}));
    // Without an application object and no program folder given, only the start folder; a
    // program folder set for all lookups stands in until it is cleared.
    EXPECT_EQ(hal::ShippedFileDirs(Start), QStringList{Start});
    hal::SetShippedProgramDir(Program);
    EXPECT_EQ(hal::ShippedFileDirs(Start), (QStringList{Start, Installed, Built}));
    hal::SetShippedProgramDir(QString());
    EXPECT_EQ(hal::ShippedFileDirs(Start), QStringList{Start});
}

TEST_F(ShippedFiles, EachKindIsFoundInTheFirstFolderHoldingIt)
{
    const QStringList language{QStringLiteral("HALMNLNG.LNG"), QStringLiteral("HALMNUSA.LNG"),
                               QStringLiteral("HALMNJPN.LNG")};
    const QStringList kinds[] = {language, {QStringLiteral("mca.iso")}, {QStringLiteral("std_mix.eng")},
                                 {QStringLiteral("PDF/HALMON.PDF")}};
    for (const QStringList &names : kinds) {
        SCOPED_TRACE(names.join(u' ').toStdString());
        const QString name = names.back();
        EXPECT_EQ(Find(names), QString());
        Put(Built, name);
        EXPECT_EQ(Find(names), QDir(Built).filePath(name));
        Put(Installed, name);
        EXPECT_EQ(Find(names), QDir(Installed).filePath(name));
        // A user's own copy in the start folder wins over the installed one.
        Put(Start, name);
        EXPECT_EQ(Find(names), QDir(Start).filePath(name));
    }
}

TEST_F(ShippedFiles, AnEarlierFolderWinsOverAnEarlierNameAndFoldersAreNoFiles)
{
    const QStringList language{QStringLiteral("HALMNLNG.LNG"), QStringLiteral("HALMNUSA.LNG")};
    Put(Installed, QStringLiteral("HALMNLNG.LNG"));
    Put(Start, QStringLiteral("HALMNUSA.LNG"));
    EXPECT_EQ(Find(language), QDir(Start).filePath(QStringLiteral("HALMNUSA.LNG")));
    ASSERT_TRUE(QFile::remove(QDir(Start).filePath(QStringLiteral("HALMNUSA.LNG"))));
    ASSERT_TRUE(QDir(Start).mkdir(QStringLiteral("HALMNUSA.LNG")));
    EXPECT_EQ(Find(language), QDir(Installed).filePath(QStringLiteral("HALMNLNG.LNG")));
}

TEST_F(ShippedFiles, HelpDocumentFolder)
{
    const QString doc = QStringLiteral("HALMULTI.pdf");
    const QString startPdf = QDir(Start).filePath(QStringLiteral("PDF"));
    // None anywhere: the start folder's PDF/, where opening it fails with the program's message.
    EXPECT_EQ(hal::HelpDocumentDir(Start, doc, Program), startPdf);
    Put(Installed, QStringLiteral("PDF/HALMULTI.pdf"));
    EXPECT_EQ(hal::HelpDocumentDir(Start, doc, Program), QDir(Installed).filePath(QStringLiteral("PDF")));
    Put(Start, QStringLiteral("PDF/HALMULTI.pdf"));
    EXPECT_EQ(hal::HelpDocumentDir(Start, doc, Program), startPdf);
}

} // namespace
