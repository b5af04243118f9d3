// WindowLanguageTest.cpp - the windows made before the language file is read (job, trend and
// calibration windows) show their texts in the language of the file the monitor starts with, and
// a language file written before those texts had lines of their own shows them as it always did.
#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "JobconUnit.h"
#include "MainFormFixture.h"
#include "TrendUnit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <string>

using namespace halmon;

namespace {

struct Expected {
    const char *Name;
    QByteArray Bytes;      // the language file
    const char *ChnSet;    // the calibration windows' button
    const char *JobStart;  // the job window's Start button
    const char *JobFile;   // and its file menu
    const char *JobStatus; // and its status group
    const char *TrendTitle; // the trend window's caption
    const char *TrendFile;  // and its file menu
    const char *TrendClear; // and its Clear button
};

QByteArray Shipped(const char *name)
{
    QFile f(QStringLiteral(HAL_DATA_DIR "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A shipped file cut after its line `lines`, as a file of an earlier release.
QByteArray FirstLines(const QByteArray &bytes, int lines)
{
    qsizetype at = 0;
    for (int i = 0; i < lines && at >= 0; ++i)
        at = bytes.indexOf('\n', at) + 1;
    return bytes.left(at);
}

class WindowLanguage : public MainFormFixture, public ::testing::WithParamInterface<int> {};

TEST_P(WindowLanguage, EarlyWindowsTakeTheTextsOfTheLanguageFile)
{
    const Expected cases[] = {
        {"Japanese", Shipped("HALMNJPN.LNG"), "Ch設定", "開始(&T)", "ファイル(&F)", "状態", "トレンドモニタ",
         "ファイル(&F)", "クリア"},
        {"English", Shipped("HALMNUSA.LNG"), "Chn Set", "Star&t", "&File", "Status", "Trend Monitor Window",
         "File(&f)", "Clear"},
        // A Japanese file ending with the peak search's hint (line 252): the design's texts.
        {"older Japanese", FirstLines(Shipped("HALMNJPN.LNG"), 252), "Chn Set", "Star&t", "&File", "Status",
         "Trend Monitor Window", "File(&f)", "Clear"},
    };
    const Expected &e = cases[GetParam()];
    SCOPED_TRACE(e.Name);
    ASSERT_FALSE(e.Bytes.isEmpty());
    QFile out(Dir.filePath(QStringLiteral("HALMNLNG.LNG")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(e.Bytes), e.Bytes.size());
    out.close();
    WriteInf(mcasim::Model::Quissa, '0');
    StartForms(int(mcasim::Model::Quissa));
    ASSERT_TRUE(frmEcalS && frmEcalM && JobconForm && frmTrend);

    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    EXPECT_EQ(frmEcalS->Button1->text(), u(e.ChnSet));
    EXPECT_EQ(frmEcalM->Button1->text(), u(e.ChnSet));
    EXPECT_EQ(JobconForm->StartButton->text(), u(e.JobStart));
    EXPECT_EQ(JobconForm->File1->title(), u(e.JobFile));
    EXPECT_EQ(JobconForm->findChild<QGroupBox *>(QStringLiteral("GroupBox4"))->title(), u(e.JobStatus));
    EXPECT_EQ(frmTrend->windowTitle(), u(e.TrendTitle));
    EXPECT_EQ(frmTrend->findChild<QMenuBar *>()->actions().value(0)->text(), u(e.TrendFile));
    EXPECT_EQ(frmTrend->findChild<QPushButton *>(QStringLiteral("btnClear"))->text(), u(e.TrendClear));
}

std::string CaseName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"Japanese", "English", "OlderJapanese"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Files, WindowLanguage, ::testing::Values(0, 1, 2), CaseName);

} // namespace
