// LanguageFileTest.cpp - the language file loader on real files in temporary folders: line ends,
// missing, refused, empty and short files, long lines, the search order, the control-line table,
// and the three shipped language files.
#include "LanguageFile.h"
#include "ShippedFiles.h"
#include "UiTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace halmon;

namespace {

const QString Filler = QString::fromLatin1(MissingMessageText);

// The ASSERTs here only return from this helper, so a failed open or short write is reported but
// the calling test goes on with whatever file is present.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The lines of a language file whose texts name their place: "C<n>;c-hint<n>" for control line
// n (1..107), "M<n>;m-hint<n>" for message n, "V;v-hint" for the final line.
QList<QByteArray> SampleLines(int controls = LanguageControlLineCount,
                              int messages = LanguageMessageCount, bool finalLine = true)
{
    // The key line comes first. Later tests show the loader compares it exactly, so a trailing
    // blank or lower case is refused.
    QList<QByteArray> lines{"HALMLNG"};
    // Control lines are numbered from 1, so the loader's Controls[i] holds "C(i+1)".
    for (int i = 1; i <= controls; ++i)
        lines << "C" + QByteArray::number(i) + ";c-hint" + QByteArray::number(i);
    // Messages are numbered from 0, matching Messages.Text(n).
    for (int n = 0; n < messages; ++n)
        lines << "M" + QByteArray::number(n) + ";m-hint" + QByteArray::number(n);
    // A complete file is 1 key + 107 controls + 131 messages + this line, 240 lines in all. The
    // position decides the role, so with fewer messages this line is read as a message instead.
    if (finalLine)
        lines << "V;v-hint";
    return lines;
}

// The line end is appended after every line, including the last. Tests that want a last line
// without a break chop it off afterwards.
QByteArray Join(const QList<QByteArray> &lines, const QByteArray &eol)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + eol;
    return out;
}

// Each test gets its own temporary folder. LoadBytes writes HALMNLNG.LNG there and searches only
// that folder, so repeated calls overwrite and reload the same file.
class LanguageFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString PathOf(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
    LanguageFileResult LoadBytes(const QByteArray &bytes)
    {
        WriteFile(PathOf("HALMNLNG.LNG"), bytes);
        return LoadLanguageFile({Dir.path()});
    }
};

// This is the state after a refused, empty or key-only file: no control text, no image-write flag
// and no message. The table still has all LanguageTableTotal entries, each answering with the
// filler.
void ExpectAllFillers(const LanguageFileResult &r)
{
    for (const auto &c : r.Controls)
        EXPECT_FALSE(c.has_value());
    EXPECT_FALSE(r.ImageWriteTexts);
    EXPECT_EQ(r.Messages.MessageCount(), 0);
    EXPECT_EQ(r.Messages.EntryCount(), LanguageTableTotal);
    for (int n : {0, 130, 266})
        EXPECT_EQ(r.Messages.Text(n), Filler);
}

TEST_F(LanguageFileTest, CompleteFileWithLfOrCrLfFillsEveryControlAndMessage)
{
    // The same content is checked with LF and with CR LF. The expected texts carry no stray '\r',
    // which shows the loader strips either ending.
    for (const char *eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        // Lines after the final control line are ignored.
        const LanguageFileResult r = LoadBytes(Join(SampleLines() << "extra;x" << "more", eol));
        EXPECT_EQ(r.Result, LanguageFileResult::Outcome::Loaded);
        EXPECT_EQ(r.Path, PathOf("HALMNLNG.LNG"));
        EXPECT_TRUE(r.NoticeCaption.isEmpty());
        EXPECT_TRUE(r.NoticeText.isEmpty());
        // Control line i+1 lands in Controls[i].
        for (int i = 0; i < LanguageControlLineCount; ++i) {
            ASSERT_TRUE(r.Controls[i].has_value()) << i;
            EXPECT_EQ(r.Controls[i]->Caption, QStringLiteral("C%1").arg(i + 1));
            EXPECT_EQ(r.Controls[i]->Hint, QStringLiteral("c-hint%1").arg(i + 1));
        }
        // The slot one past the control lines holds the final line.
        ASSERT_TRUE(r.Controls[LanguageControlLineCount].has_value());
        EXPECT_EQ(r.Controls[LanguageControlLineCount]->Caption, QStringLiteral("V"));
        EXPECT_EQ(r.Controls[LanguageControlLineCount]->Hint, QStringLiteral("v-hint"));
        EXPECT_EQ(r.Messages.MessageCount(), LanguageMessageCount);
        EXPECT_EQ(r.Messages.EntryCount(), 159); // 131 messages and 28 fillers
        for (int n : {0, 64, 130}) {
            EXPECT_EQ(r.Messages.Text(n), QStringLiteral("M%1").arg(n));
            EXPECT_EQ(r.Messages.Hint(n), QStringLiteral("m-hint%1").arg(n));
        }
        // Negative indexes, indexes past the messages and indexes past the table all give the
        // filler rather than failing.
        for (int n : {-1, 131, 158, 159, 100000}) {
            EXPECT_EQ(r.Messages.Text(n), Filler) << n;
            EXPECT_EQ(r.Messages.Hint(n), Filler) << n;
        }
    }
}

TEST_F(LanguageFileTest, RefusedOrEmptyFilesLeaveDesignCaptionsAndFillers)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        LanguageFileResult::Outcome Outcome;
        bool Notice;
    };
    const QByteArray body = Join(SampleLines().mid(1), "\r\n");
    // Only the last case is accepted. An empty file counts as Loaded without a notice, yet fills
    // nothing.
    const Case cases[] = {
        {"trailing blank on the key", "HALMLNG \r\n" + body, LanguageFileResult::Outcome::WrongKey, true},
        {"key in lower case", "halmlng\r\n" + body, LanguageFileResult::Outcome::WrongKey, true},
        {"first line is a caption", body, LanguageFileResult::Outcome::WrongKey, true},
        {"empty file", "", LanguageFileResult::Outcome::Loaded, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const LanguageFileResult r = LoadBytes(c.Bytes);
        EXPECT_EQ(r.Result, c.Outcome);
        ExpectAllFillers(r);
        if (c.Notice) {
            // The wrong-key notice swaps caption and text of the missing-file notice.
            EXPECT_EQ(r.NoticeCaption, QString::fromLatin1(NoLanguageFileText));
            EXPECT_EQ(r.NoticeText, QString::fromLatin1(NoLanguageFileCaption));
        } else {
            EXPECT_TRUE(r.NoticeCaption.isEmpty());
        }
    }
}

// The other folder holds a .TXT file only, so no name in the search list matches and both folders
// yield nothing.
TEST_F(LanguageFileTest, NoFileInAnyFolderGivesTheMissingFileNotice)
{
    QTemporaryDir other;
    WriteFile(other.filePath(QStringLiteral("HALMNLNG.TXT")), Join(SampleLines(), "\n"));
    const LanguageFileResult r = LoadLanguageFile({Dir.path(), other.path()});
    EXPECT_EQ(r.Result, LanguageFileResult::Outcome::NotFound);
    EXPECT_TRUE(r.Path.isEmpty());
    EXPECT_EQ(r.NoticeCaption, QStringLiteral("???.LNG FILE"));
    EXPECT_EQ(r.NoticeText, QStringLiteral("Copy *.LNG from KIVO FD or CD-ROM"));
    ExpectAllFillers(r);
}

TEST_F(LanguageFileTest, ShortFilesKeepTheMissingControlsAndMessages)
{
    {
        SCOPED_TRACE("key and 40 control lines, the last without a line break");
        // Join ends every line with CR LF, and chop(2) removes the last one, so the 40th control
        // line ends at the end of the file.
        QByteArray bytes = Join(SampleLines(40, 0, false), "\r\n");
        bytes.chop(2);
        const LanguageFileResult r = LoadBytes(bytes);
        EXPECT_EQ(r.Result, LanguageFileResult::Outcome::Loaded);
        EXPECT_EQ(r.Controls[39]->Caption, QStringLiteral("C40"));
        EXPECT_EQ(r.Controls[39]->Hint, QStringLiteral("c-hint40"));
        EXPECT_FALSE(r.Controls[40].has_value());
        EXPECT_FALSE(r.Controls[LanguageControlLineCount].has_value());
        EXPECT_EQ(r.Messages.MessageCount(), 0);
        // EntryCount falls by one for each control line read: 40 lines read leave
        // LanguageTableTotal - 40 entries. The complete file reads 108 such lines and leaves 159.
        EXPECT_EQ(r.Messages.EntryCount(), LanguageTableTotal - 40);
        EXPECT_EQ(r.Messages.Text(0), Filler);
    }
    {
        SCOPED_TRACE("50 messages: the final control line is read as message 50");
        // After 107 control lines the next 131 lines are messages whatever they hold. With 50
        // messages, "V;v-hint" is the 51st of them, so it becomes message 50, MessageCount is 51
        // and the final-line slot stays empty.
        const LanguageFileResult r = LoadBytes(Join(SampleLines(107, 50, true), "\n"));
        EXPECT_EQ(r.Messages.MessageCount(), 51);
        EXPECT_EQ(r.Messages.Text(49), QStringLiteral("M49"));
        EXPECT_EQ(r.Messages.Text(50), QStringLiteral("V"));
        EXPECT_EQ(r.Messages.Text(51), Filler);
        EXPECT_FALSE(r.Controls[LanguageControlLineCount].has_value());
        EXPECT_EQ(r.Messages.EntryCount(), LanguageTableTotal - 107);
    }
    {
        SCOPED_TRACE("only the key line, without a line break");
        const LanguageFileResult r = LoadBytes("HALMLNG");
        EXPECT_EQ(r.Result, LanguageFileResult::Outcome::Loaded);
        ExpectAllFillers(r);
    }
}

TEST_F(LanguageFileTest, LongLinesAndOddFieldsShiftNothing)
{
    QList<QByteArray> lines = SampleLines();
    const QByteArray longText = QByteArray(5000, 'x');
    lines[1] = longText + ";" + longText;       // control line 1
    lines[3] = "Fx";                            // control line 3: no ';', starts with 'F'
    // A leading ';' gives an empty caption. Only the field after the first ';' becomes the hint,
    // and further fields are dropped.
    lines[4] = ";only hint;third;fourth";       // control line 4
    // Index 108 is 1 key + 107 controls, so this line is message 0. It has no ';', so the message
    // hint is empty, and its bytes are decoded as UTF-8.
    lines[108] = "\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf" + QByteArray(300, 'y'); // message 0
    const LanguageFileResult r = LoadBytes(Join(lines, "\r\n"));
    EXPECT_EQ(r.Controls[0]->Caption, QString::fromLatin1(longText));
    EXPECT_EQ(r.Controls[0]->Hint, QString::fromLatin1(longText));
    EXPECT_EQ(r.Controls[1]->Caption, QStringLiteral("C2"));
    EXPECT_EQ(r.Controls[2]->Caption, QStringLiteral("Fx"));
    EXPECT_TRUE(r.Controls[2]->Hint.isEmpty());
    EXPECT_TRUE(r.ImageWriteTexts);
    EXPECT_TRUE(r.Controls[3]->Caption.isEmpty());
    EXPECT_EQ(r.Controls[3]->Hint, QStringLiteral("only hint"));
    EXPECT_EQ(r.Controls[106]->Caption, QStringLiteral("C107"));
    EXPECT_EQ(r.Messages.Text(0), QString::fromUtf8("データ") + QString(300, QLatin1Char('y')));
    EXPECT_TRUE(r.Messages.Hint(0).isEmpty());
    EXPECT_EQ(r.Messages.Text(1), QStringLiteral("M1"));
    EXPECT_EQ(r.Messages.Text(130), QStringLiteral("M130"));
    EXPECT_EQ(r.Controls[LanguageControlLineCount]->Caption, QStringLiteral("V"));

    lines[3] = "fx;lower case";
    EXPECT_FALSE(LoadBytes(Join(lines, "\n")).ImageWriteTexts);
}

TEST_F(LanguageFileTest, SearchTakesTheFirstNameInTheStartFolderThenTheDataFolder)
{
    QTemporaryDir data;
    auto withCaption = [](const char *caption) {
        QList<QByteArray> lines = SampleLines();
        lines[1] = caption;
        return Join(lines, "\r\n");
    };
    auto caption = [&] { return LoadLanguageFile({Dir.path(), data.path()}).Controls[0]->Caption; };

    // Each step adds a file that wins over all before it. The order runs start-folder HALMNLNG,
    // then HALMNUSA, then HALMNJPN, then the data folder's HALMNLNG.
    WriteFile(data.filePath(QStringLiteral("HALMNLNG.LNG")), withCaption("data lng"));
    EXPECT_EQ(caption(), QStringLiteral("data lng"));
    WriteFile(PathOf("HALMNJPN.LNG"), withCaption("start jpn"));
    EXPECT_EQ(caption(), QStringLiteral("start jpn"));
    WriteFile(PathOf("HALMNUSA.LNG"), withCaption("start usa"));
    EXPECT_EQ(caption(), QStringLiteral("start usa"));
    WriteFile(PathOf("HALMNLNG.LNG"), withCaption("start lng"));
    EXPECT_EQ(caption(), QStringLiteral("start lng"));
    // A folder of that name is no language file.
    QDir(Dir.path()).rename(QStringLiteral("HALMNLNG.LNG"), QStringLiteral("moved.LNG"));
    // A folder named like the file is skipped, and the search goes on to the start folder's
    // HALMNUSA.LNG.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("HALMNLNG.LNG")));
    EXPECT_EQ(caption(), QStringLiteral("start usa"));
}

TEST(LanguageFileSearch, FallsBackToTheBuiltDataFolderBesideTheProgram)
{
    int argc = 1;
    char name[] = "language_file_tests";
    char *argv[] = {name, nullptr};
    // An application object is created so applicationDirPath can name the folder of the test
    // program.
    QCoreApplication app(argc, argv);
    QTemporaryDir start;
    // Not installed: no share/<package> beside the program, so the build tree's data folder.
    const QString data = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    // Only the first and last of the three folders are checked here.
    const QStringList dirs = hal::ShippedFileDirs(start.path());
    ASSERT_EQ(dirs.size(), 3);
    ASSERT_EQ(dirs.front(), start.path());
    ASSERT_EQ(dirs.back(), data);
    const LanguageFileResult r = LoadLanguageFile(dirs);
    EXPECT_EQ(r.Result, LanguageFileResult::Outcome::Loaded);
    EXPECT_EQ(r.Path, data + QStringLiteral("/HALMNLNG.LNG"));
    EXPECT_EQ(r.Messages.MessageCount(), LanguageMessageCount);
}

TEST(ControlLineTargets, EveryLineNamesDistinctObjects)
{
    QSet<QString> captions;
    for (const ControlLineTarget &t : ControlLineTargets) {
        // Every entry names at least one caption target and one hint target in its first slot. The
        // null slots checked next are unused.
        ASSERT_NE(t.CaptionTargets[0], nullptr);
        ASSERT_NE(t.HintTargets[0], nullptr);
        for (const char *name : t.CaptionTargets)
            if (name) {
                // No object receives a caption from two places in the table.
                EXPECT_FALSE(captions.contains(QString::fromLatin1(name))) << name;
                captions.insert(QString::fromLatin1(name));
            }
    }
    EXPECT_EQ(captions.size(), LanguageTargetCount + 19); // 19 menu items have a popup copy
    EXPECT_STREQ(ControlLineTargets[0].CaptionTargets[0], "FIleF1");
    EXPECT_STREQ(ControlLineTargets[2].CaptionTargets[0], "WriteSpectrum1");
    EXPECT_STREQ(ControlLineTargets[2].HintTargets[0], "WriteViewSpectrum1");
    // Slot 1 of this entry names the same object for caption and hint.
    EXPECT_STREQ(ControlLineTargets[35].CaptionTargets[1], "AutoCalibA1");
    EXPECT_STREQ(ControlLineTargets[35].HintTargets[1], "AutoCalibA1");
    EXPECT_STREQ(ControlLineTargets[101].CaptionTargets[0], "grpROI");
    EXPECT_STREQ(ControlLineTargets[101].HintTargets[0], "ComboBox1");
    EXPECT_STREQ(ControlLineTargets[106].CaptionTargets[0], "Button6");
    // Index 107 is the entry for the final line, one past the 107 control lines.
    EXPECT_STREQ(ControlLineTargets[107].CaptionTargets[0], "VerticalScrollOnOff1");
}

// The shipped files: key, CR LF line ends, UTF-8, every caption, hint and message filled, exactly
// one ';' per line (so no text holds one), and the whole table loaded.
TEST_F(LanguageFileTest, TextsAfterTheLastLineFallBackToTheDesignsWhereAFileLacksThem)
{
    QList<QByteArray> lines = SampleLines();
    // Lines after the final line become ExtraTexts in order, here the channel label and then the
    // count label.
    lines << "Ch-text;h" << "Count-text;h";
    LanguageFileResult r = LoadBytes(Join(lines, "\r\n"));
    ASSERT_EQ(r.ExtraTexts.size(), 2u);
    EXPECT_EQ(r.Messages.EntryCount(), 159); // the controls and messages as before
    // SetUiTexts installs the file's extra texts for the whole process. A text the file lacks,
    // such as the energy label, keeps its design value.
    SetUiTexts(r.ExtraTexts);
    EXPECT_EQ(UiTextOf(UiText::ChLabel), "Ch-text");
    EXPECT_TRUE(HasUiText(UiText::CountLabel));
    EXPECT_FALSE(HasUiText(UiText::EnergyLabel));
    EXPECT_EQ(UiTextOf(UiText::EnergyLabel), "Energy:");

    // An older file, ending with line 240, shows the design's texts.
    r = LoadBytes(Join(SampleLines(), "\r\n"));
    EXPECT_TRUE(r.ExtraTexts.empty());
    // An empty list puts the design texts back, so this call also undoes the change made above for
    // later tests.
    SetUiTexts(r.ExtraTexts);
    EXPECT_EQ(UiTextOf(UiText::ChLabel), "Ch:");
    EXPECT_EQ(UiTextOf(UiText::RoiMcsSaveCaption), QString::fromUtf8("データ保存"));
}

TEST(ShippedLanguageFiles, LoadCompletely)
{
    for (const char *name : LanguageFileNames) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(HAL_DATA_DIR "/") + QString::fromLatin1(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // chopped(2) removes the closing CR LF so that split gives no empty last piece. That is
        // why only the last piece lacks a '\r'.
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        const QList<QByteArray> lines = bytes.chopped(2).split('\n');
        // The expected line count is the key, one line per target, one per message and one per
        // UiText value.
        ASSERT_EQ(lines.size(), 1 + LanguageTargetCount + LanguageMessageCount + int(UiText::Count));
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray &l = lines[i];
            ASSERT_TRUE(l.endsWith('\r') || i == lines.size() - 1) << "line " << i + 1;
            const QByteArray text = l.endsWith('\r') ? l.chopped(1) : l;
            // Exactly one ';' per line means no caption or hint holds a ';' of its own.
            EXPECT_EQ(text.count(';'), 1) << "line " << i + 1;
            // The bytes survive a round trip through QString, so each line is valid UTF-8.
            EXPECT_EQ(QString::fromUtf8(text).toUtf8(), text) << "line " << i + 1;
        }

        QTemporaryDir dir;
        // The file is copied alone into a fresh folder, so the search can find only this one.
        ASSERT_TRUE(QFile::copy(path, dir.filePath(QString::fromLatin1(name))));
        const LanguageFileResult r = LoadLanguageFile({dir.path()});
        EXPECT_EQ(r.Result, LanguageFileResult::Outcome::Loaded);
        EXPECT_EQ(r.Messages.MessageCount(), LanguageMessageCount);
        EXPECT_EQ(r.Messages.EntryCount(), 159);
        for (int i = 0; i < LanguageTargetCount; ++i) {
            ASSERT_TRUE(r.Controls[i].has_value()) << i;
            EXPECT_FALSE(r.Controls[i]->Caption.trimmed().isEmpty()) << i;
            EXPECT_FALSE(r.Controls[i]->Hint.trimmed().isEmpty()) << i;
        }
        for (int n = 0; n < LanguageMessageCount; ++n) {
            EXPECT_FALSE(r.Messages.Text(n).trimmed().isEmpty()) << n;
            EXPECT_FALSE(r.Messages.Hint(n).trimmed().isEmpty()) << n;
        }
        // Index 131 is the first past the 131 messages.
        EXPECT_EQ(r.Messages.Text(131), Filler);
        ASSERT_EQ(r.ExtraTexts.size(), std::size_t(UiText::Count));
        for (const LanguageLine &l : r.ExtraTexts)
            EXPECT_FALSE(l.Caption.trimmed().isEmpty() || l.Hint.trimmed().isEmpty());
        // The English files name the binary write "File ..." so ImageWrite1 gets its English text.
        EXPECT_EQ(r.ImageWriteTexts, QByteArray(name) != "HALMNJPN.LNG");
    }
}

} // namespace
