// WindowLanguageTest.cpp - the windows made before the language file is read (job, trend and
// calibration windows) show their texts in the language of the file the monitor starts with, and
// a language file written before those texts had lines of their own shows them as it always did;
// with the English file no window, dialog, question or message shows a Japanese character, and
// with the Japanese file the texts the program adds to the design's (messages, box titles,
// buttons, status texts, the shared dialogs' questions) are Japanese too.
#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "JobconUnit.h"
#include "LanguageFile.h"
#include "SharedTexts.h"
#include "HlpPthUnit.h"
#include "MainFormFixture.h"
#include "NatChUnit.h"
#include "SetDirUnit.h"
#include "SetRMCSUnit.h"
#include "TrendUnit.h"
#include "UiTexts.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <map>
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
    const char *EcalMTitle; // the 20 point calibration's caption
    const char *SetDirTitle; // the save location chooser's caption
    const char *JobMeasure; // the job window's measurement group
    const char *NaturalCh; // the natural channel window's caption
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
         "ファイル(&F)", "クリア", "ｴﾈﾙｷﾞｰ校正 (20 Point)", "保存場所の設定", "測定", "ナチュラルチャンネル"},
        {"English", Shipped("HALMNUSA.LNG"), "Chn Set", "Star&t", "&File", "Status", "Trend Monitor Window",
         "File(&f)", "Clear", "Energy Calibration (20 Point)", "Save Location", "Measure",
         "Natural Channel"},
        // A Japanese file ending with the peak search's hint (line 252): the design's texts.
        {"older Japanese", FirstLines(Shipped("HALMNJPN.LNG"), 252), "Chn Set", "Star&t", "&File", "Status",
         "Trend Monitor Window", "File(&f)", "Clear", "ｴﾈﾙｷﾞｰ校正 (20 Point)", "保存場所の設定", "Measure", "Natural Channel"},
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
    ASSERT_TRUE(frmEcalS && frmEcalM && JobconForm && frmTrend && frmSetDir && FrmNaturalCh);

    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    EXPECT_EQ(frmEcalS->Button1->text(), u(e.ChnSet));
    EXPECT_EQ(frmEcalM->Button1->text(), u(e.ChnSet));
    EXPECT_EQ(JobconForm->StartButton->text(), u(e.JobStart));
    EXPECT_EQ(JobconForm->File1->title(), u(e.JobFile));
    EXPECT_EQ(JobconForm->findChild<QGroupBox *>(QStringLiteral("GroupBox4"))->title(), u(e.JobStatus));
    EXPECT_EQ(frmTrend->windowTitle(), u(e.TrendTitle));
    EXPECT_EQ(frmTrend->findChild<QMenuBar *>()->actions().value(0)->text(), u(e.TrendFile));
    EXPECT_EQ(frmTrend->findChild<QPushButton *>(QStringLiteral("btnClear"))->text(), u(e.TrendClear));
    EXPECT_EQ(frmEcalM->windowTitle(), u(e.EcalMTitle));
    EXPECT_EQ(frmSetDir->windowTitle(), u(e.SetDirTitle));
    EXPECT_EQ(JobconForm->findChild<QGroupBox *>(QStringLiteral("GroupBox3"))->title(), u(e.JobMeasure));
    EXPECT_EQ(FrmNaturalCh->windowTitle(), u(e.NaturalCh));
}

std::string CaseName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"Japanese", "English", "OlderJapanese"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Files, WindowLanguage, ::testing::Values(0, 1, 2), CaseName);

// Kana, kanji, CJK punctuation and the full- and half-width forms ("ＯＫ", "ｷｬﾝｾﾙ", "･").
bool HasJapanese(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// Every text a window shows or can show: captions, labels, buttons, group titles, list choices,
// column titles, menus and their items, hints.
QStringList JapaneseIn(QWidget *window)
{
    QStringList found;
    const auto note = [&found](const QObject *o, const QString &text) {
        if (HasJapanese(text))
            found << QStringLiteral("%1 %2: \"%3\"").arg(QString::fromLatin1(o->metaObject()->className()),
                                                        o->objectName(), text);
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        note(w, w->windowTitle());
        note(w, w->toolTip());
        note(w, w->statusTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            note(l, l->text());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            note(b, b->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            note(g, g->title());
        else if (auto *m = qobject_cast<QMenu *>(w))
            note(m, m->title());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                note(c, c->itemText(i));
        else if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i)
                note(v, v->model()->headerData(i, Qt::Horizontal).toString());
    }
    for (QAction *a : window->findChildren<QAction *>()) {
        note(a, a->text());
        note(a, a->statusTip());
    }
    return found;
}

class EnglishInterface : public MainFormFixture {
protected:
    QStringList Found; // "where: text" of every Japanese text seen
    std::map<std::string, int> Shown; // how often each modal form came up

    void SetUp() override
    {
        MainFormFixture::SetUp();
        const QByteArray english = Shipped("HALMNUSA.LNG");
        ASSERT_FALSE(english.isEmpty());
        QFile out(Dir.filePath(QStringLiteral("HALMNLNG.LNG")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(english), english.size());
        out.close();
        WriteInf(mcasim::Model::Quissa, '0');
        StartForms(int(mcasim::Model::Quissa));
        Prompter.Asked.clear();
    }

    void Look(const char *what, QWidget *window)
    {
        for (const QString &f : JapaneseIn(window))
            Found << QString::fromLatin1(what) + QStringLiteral(" - ") + f;
    }
    // Answers the next modal form by looking at it and closing it; counts it in Shown.
    void LookAtNextModal(const char *what, const std::function<void(QDialog &)> &then = {})
    {
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Rejected;
        a.Fill = [this, what, then](QDialog &dialog) {
            ++Shown[what];
            Look(what, &dialog);
            if (then)
                then(dialog);
        };
        Prompter.Push(a);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        MainForm->SPCPntBox->setFocus();
        QTest::keyClick(MainForm->SPCPntBox, key, mod);
    }
};

TEST_F(EnglishInterface, EveryTextOnceFixedInOneLanguageHasItsEnglishLine)
{
    for (int i = 0; i < int(UiText::Count); ++i) {
        EXPECT_TRUE(HasUiText(UiText(i))) << "text " << i << " (line " << 241 + i << ") missing";
        EXPECT_FALSE(HasJapanese(UiTextOf(UiText(i)))) << "text " << i << ": " << UiTextOf(UiText(i)).toStdString();
    }
}

TEST_F(EnglishInterface, WindowsDialogsAndQuestionsShowNoJapanese)
{
    ASSERT_TRUE(FrmNaturalCh && frmEcalS && frmEcalM && JobconForm && frmTrend && frmSetDir);
    // The windows, their menus and hints, shown or not.
    Look("main window", MainForm);
    Look("natural channels", FrmNaturalCh);
    Look("2 point calibration", frmEcalS);
    Look("20 point calibration", frmEcalM);
    Look("job window", JobconForm);
    Look("ROI-MCS window", frmTrend);
    Look("save location", frmSetDir);

    // The questions of the keys, answered with Cancel.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    Prompter.Push({}); // THRESH (Shift+F10)
    Key(Qt::Key_F10, Qt::ShiftModifier);
    Prompter.Push({}); // network time-out (Shift+F11)
    Key(Qt::Key_F11, Qt::ShiftModifier);
    ComData->Slots[1].RightButtonFunc = '1';
    Prompter.PushButton(win::BtnCancel); // clear all markers (Delete while the right button sets markers)
    Key(Qt::Key_Delete);
    EXPECT_EQ(Prompter.Asked.size(), 3u);

    // The paste refusals: not a file reference, and a file that cannot be read.
    for (const char *clip : {"just text", "Kivo:DudEror McaFile=/(MCA #01)"}) {
        Prompter.PushButton(win::BtnOk);
        QApplication::clipboard()->setText(QString::fromLatin1(clip));
        MainForm->Action("PasteDataFile1")->trigger();
    }
    EXPECT_EQ(Prompter.Asked.size(), 5u);

    // The peak channel report of a ROI wider than the channels it lists.
    MainForm->SelectSPC(0);
    hal::SlotSettings &s = ComData->Slots[0];
    s.CurrentRoi = 1;
    s.RoiLow[1] = 100;
    s.RoiHigh[1] = 140;
    Prompter.PushButton(win::BtnOk);
    MainForm->Action("PeackCh1")->trigger();
    ASSERT_EQ(Prompter.Asked.size(), 6u);
    EXPECT_TRUE(Prompter.Asked.back().Text.contains(QStringLiteral(" 140 [ch]"))) << Prompter.Asked.back().Text.toStdString();

    // The dialogs, each opened by its command.
    const struct {
        const char *What;
        std::function<void()> Open;
    } modals[] = {
        {"colour dialog", [] { MainForm->Action("ColorSet1")->trigger(); }},
        {"refresh dialog", [] { MainForm->Action("RefInterval1")->trigger(); }},
        {"status dialog", [] { MainForm->Action("ChangeStatus1")->trigger(); }},
        {"cursor jump", [] { MainForm->Action("CursJump1")->trigger(); }},
        {"IP dialog", [] { MainForm->Action("IPAddress1")->trigger(); }},
        {"MCA set-up", [] { MainForm->Action("SetupMCA1")->trigger(); }},
        {"ROI colour dialog", [] { MainForm->Action("ROIAttr1")->trigger(); }},
        {"count report range", [] { MainForm->Action("DataCounts1")->trigger(); }},
        {"ROI report range", [] { MainForm->Action("RoiInfo1")->trigger(); }},
        {"peak find", [] { MainForm->Action("PeakFind1")->trigger(); }},
        {"automatic calibration", [] { MainForm->Action("AutoCalib1")->trigger(); }},
        {"addition of a constant", [] { MainForm->RunAddConstant(); }},
        {"addition of the MCA", [] { MainForm->RunAddMca(); }},
        {"energy unit", [] { MainForm->KEVMouseUp(Qt::RightButton); }},
        {"ROI-MCS set-up", [] { frmTrend->MesureParameter(); }},
    };
    for (const auto &m : modals) {
        LookAtNextModal(m.What);
        m.Open();
        EXPECT_EQ(Shown[m.What], 1) << m.What;
    }
    Prompter.PushButton(win::BtnYes); // a new user energy table
    LookAtNextModal("user energy table");
    MainForm->Action("UserEngTable1")->trigger();
    EXPECT_EQ(Shown["user energy table"], 1);

    // The path dialog as the job window makes it, and the chooser behind its browse button.
    {
        LookAtNextModal("save location, browsed");
        TfrmHelpPath path(JobconForm);
        Look("path dialog", &path);
        path.Button1->click();
        EXPECT_EQ(Shown["save location, browsed"], 1);
    }
    // As the ROI-MCS set-up browses.
    {
        LookAtNextModal("ROI-MCS path dialog",
                        [](QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click(); });
        LookAtNextModal("ROI-MCS save location");
        QString dir = Dir.path(), name = QStringLiteral("trend");
        BrowseRoiMcsPath(MainForm, dir, name);
        EXPECT_EQ(Shown["ROI-MCS path dialog"], 1);
        EXPECT_EQ(Shown["ROI-MCS save location"], 1);
    }
    EXPECT_TRUE(Prompter.Answers.empty()) << "an answer was left over";

    // Everything the program asked or told on the way.
    for (const auto &q : Prompter.Asked)
        for (const QString &text : {q.Title, q.Text})
            if (HasJapanese(text))
                Found << q.Kind + QStringLiteral(" - ") + text;
    EXPECT_TRUE(Found.isEmpty()) << Found.join(QLatin1Char('\n')).toStdString();
}

// The monitor started with the Japanese file.
class JapaneseInterface : public EnglishInterface {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        QFile out(Dir.filePath(QStringLiteral("HALMNLNG.LNG")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        const QByteArray japanese = Shipped("HALMNJPN.LNG");
        ASSERT_EQ(out.write(japanese), japanese.size());
        out.close();
        WriteInf(mcasim::Model::Quissa, '1');
        StartForms(int(mcasim::Model::Quissa));
        Prompter.Asked.clear();
    }

    // The texts of a shipped language file after its last designed line.
    static std::vector<QString> ExtraTexts(const char *name)
    {
        QTemporaryDir dir;
        QFile out(dir.filePath(QStringLiteral("HALMNLNG.LNG")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Shipped(name));
        out.close();
        std::vector<QString> texts;
        for (const LanguageLine &l : LoadLanguageFile({dir.path()}).ExtraTexts)
            texts.push_back(l.Caption);
        return texts;
    }
};

TEST_F(JapaneseInterface, EveryTextOfTheProgramsOwnTableHasItsJapaneseLine)
{
    const std::vector<QString> english = ExtraTexts("HALMNUSA.LNG");
    ASSERT_EQ(english.size(), std::size_t(UiText::Count));
    for (int i = 0; i < int(UiText::Count); ++i) {
        EXPECT_TRUE(HasUiText(UiText(i))) << "text " << i << " (line " << 241 + i << ") missing";
        EXPECT_NE(UiTextOf(UiText(i)), english[std::size_t(i)]) << "text " << i << " stays English";
    }
    // The shared dialogs take theirs from the same table.
    for (int i = 0; i < int(hal::SharedText::Count); ++i)
        EXPECT_TRUE(HasJapanese(hal::SharedTextOf(hal::SharedText(i)))) << "shared text " << i;
}

TEST_F(JapaneseInterface, MessagesButtonsAndQuestionsTheProgramAddedAreJapanese)
{
    // The connect at start-up, in the status bar.
    EXPECT_TRUE(HasJapanese(MainForm->StatusBar1->currentMessage()))
        << MainForm->StatusBar1->currentMessage().toStdString();

    // The 2 point calibration: OK with nothing entered, then with equal channels.
    frmEcalS->Slot = 1;
    frmEcalS->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmEcalS));
    EXPECT_TRUE(HasJapanese(frmEcalS->CancelBtn->text())) << frmEcalS->CancelBtn->text().toStdString();
    Prompter.PushButton(win::BtnOk);
    QTest::mouseClick(frmEcalS->OKBtn, Qt::LeftButton);
    for (auto [edit, text] : {std::pair{frmEcalS->Edit1, "100"}, {frmEcalS->Edit2, "50"}, {frmEcalS->Edit3, "200"},
                              {frmEcalS->Edit4, "50"}}) {
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    Prompter.PushButton(win::BtnOk);
    QTest::mouseClick(frmEcalS->OKBtn, Qt::LeftButton);
    frmEcalS->close();

    // The 20 point calibration: a cell that is no number; then a table written over a file.
    frmEcalM->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmEcalM));
    EXPECT_TRUE(HasJapanese(frmEcalM->CancelBtn->text())) << frmEcalM->CancelBtn->text().toStdString();
    frmEcalM->SetCell(1, 1, QStringLiteral("abc"));
    frmEcalM->SetCell(2, 1, QStringLiteral("10"));
    Prompter.PushButton(win::BtnOk);
    QTest::mouseClick(frmEcalM->OKBtn, Qt::LeftButton);
    const QString existing = Dir.filePath(QStringLiteral("table.txt"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    Prompter.PushInput(existing);      // the save dialog
    Prompter.PushButton(win::BtnNo);   // not replaced ...
    Prompter.Push({});                 // ... and the dialog again, cancelled
    frmEcalM->WriteTextFile1->trigger();
    frmEcalM->close();
    ASSERT_EQ(Prompter.Asked.size(), 6u);
    const QStringList expected[] = {
        {QStringLiteral("警告"),
         QStringLiteral("** エネルギー校正 **\n\n2つのピークのエネルギーとチャンネルをすべて入力してください。")},
        {QStringLiteral("警告"), QStringLiteral("** エネルギー校正 **\n\n2つのピークのチャンネルが同じです。何も変更しません。")},
        {QStringLiteral("エラー"), QStringLiteral("'abc' は有効な数値ではありません")},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Prompter.Asked[i].Title, expected[i][0]) << i;
        EXPECT_EQ(Prompter.Asked[i].Text, expected[i][1]) << i;
    }
    EXPECT_EQ(Prompter.Asked[4].Text, QStringLiteral("table.txt は既にあります。\n置き換えますか?"));

    // The Cancel buttons of the MCA set-up and of the energy unit.
    const struct {
        const char *What;
        std::function<void()> Open;
    } modals[] = {
        {"MCA set-up", [] { MainForm->Action("SetupMCA1")->trigger(); }},
        {"energy unit", [] { MainForm->KEVMouseUp(Qt::RightButton); }},
    };
    for (const auto &m : modals) {
        QString cancel;
        LookAtNextModal(m.What, [&cancel](QDialog &dialog) {
            if (auto *b = dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn")))
                cancel = b->text();
        });
        m.Open();
        EXPECT_EQ(Shown[m.What], 1) << m.What;
        EXPECT_EQ(cancel, QStringLiteral("キャンセル")) << m.What;
    }
}

// What the file commands and the cursor jump say of a refused file, a failed save or a target
// outside the spectrum is Japanese with the Japanese file (the file's name as it is).
TEST_F(JapaneseInterface, FileAndCursorJumpMessagesAreJapanese)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("folder.dat")));
    const QString folder = Dir.filePath(QStringLiteral("folder.dat"));
    const struct {
        const char *What;
        std::function<void()> Run;
        QString Told;
    } cases[] = {
        {"binary read of a folder",
         [&] {
             Prompter.PushInput(folder);
             MainForm->Action("ReadSpectrum1")->trigger();
         },
         MainForm->Msg(78) + QStringLiteral("\n\n%1: フォルダーです。").arg(folder)},
        {"text read of a folder",
         [&] {
             Prompter.PushInput(folder);
             MainForm->Action("ASCIIFileRead")->trigger();
         },
         MainForm->Msg(78) + QStringLiteral("\n\n%1: フォルダーです。").arg(folder)},
        {"save into a missing folder",
         [&] {
             win::ScriptedPrompter::Answer ok;
             ok.Fill = [](QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click(); };
             Prompter.Push(ok);
             Prompter.PushInput(Dir.filePath(QStringLiteral("missing/spec.dat")));
             MainForm->Action("WriteViewSpectrum1")->trigger();
         },
         QStringLiteral("The error occurred!\n\n%1 を保存できませんでした: No such file or directory。")
             .arg(Dir.filePath(QStringLiteral("missing/spec.dat")))},
        {"cursor jump beyond the spectrum",
         [&] {
             win::ScriptedPrompter::Answer a;
             a.Result = QDialog::Accepted;
             a.Fill = [](QDialog &dialog) {
                 dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("9000"));
                 dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
             };
             Prompter.Push(a);
             MainForm->Action("CursJump1")->trigger();
         },
         QStringLiteral("チャンネル 9000 はこのスペクトルの範囲 (0 - %1) の外です。カーソルは動きません。エネルギーは小数点を付けて"
                        "入力します (例 9000.0)。")
             .arg(MainForm->DisplayedMemSize() - 1)},
    };
    for (const auto &c : cases) {
        Prompter.Asked.clear();
        c.Run();
        ASSERT_FALSE(Prompter.Asked.empty()) << c.What;
        EXPECT_EQ(Prompter.Asked.back().Text, c.Told) << c.What;
    }
}

// The standard buttons of a message box are Qt's own texts: they follow the language file, and go
// back to English with an English file.
TEST_F(JapaneseInterface, StandardButtonsFollowTheLanguage)
{
    const auto buttonTexts = [] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        QStringList texts;
        for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
            texts << box.button(b)->text();
        return texts;
    };
    const QStringList japanese = buttonTexts();
    ASSERT_EQ(japanese.size(), 4);
    for (int i : {0, 1, 3}) // Yes, No, Cancel; OK is written the same in Japanese
        EXPECT_TRUE(HasJapanese(japanese[i])) << japanese[i].toStdString();
    EXPECT_EQ(japanese[2], QStringLiteral("OK"));

    QFile::remove(Dir.filePath(QStringLiteral("HALMNLNG.LNG")));
    QFile out(Dir.filePath(QStringLiteral("HALMNLNG.LNG")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Shipped("HALMNUSA.LNG"));
    out.close();
    MainForm->LoadLanguageFile();
    for (const QString &text : buttonTexts())
        EXPECT_FALSE(HasJapanese(text)) << text.toStdString();
    EXPECT_EQ(buttonTexts().join(QLatin1Char(',')).remove(QLatin1Char('&')), QStringLiteral("Yes,No,OK,Cancel"));
}

} // namespace
