// LanguageFile.cpp - finding, reading and splitting the monitor's language file, the table of
// the controls each control line sets, and the message table.
#include "LanguageFile.h"

#include "PathUtil.h"
#include "ShippedFiles.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace halmon {

// Comments give the file line of each entry.
const std::array<ControlLineTarget, LanguageTargetCount> ControlLineTargets = {{
    /*   2 */ {{"FIleF1", nullptr}, {"FIleF1", nullptr}},
    /*   3 */ {{"ReadSpectrum1", nullptr}, {"ReadSpectrum1", nullptr}},
    /*   4 */ {{"WriteSpectrum1", nullptr}, {"WriteViewSpectrum1", nullptr}},
    /*   5 */ {{"DisplayMCA1", nullptr}, {"DisplayMCA1", nullptr}},
    /*   6 */ {{"DisplayMEM1", nullptr}, {"DisplayMEM1", nullptr}},
    /*   7 */ {{"MCAtoMEM1", nullptr}, {"MCAtoMEM1", nullptr}},
    /*   8 */ {{"Printmen", nullptr}, {"Printmen", nullptr}},
    /*   9 */ {{"Hard1", nullptr}, {"Hard1", nullptr}},
    /*  10 */ {{"PlotData1", nullptr}, {"PlotData1", nullptr}},
    /*  11 */ {{"PlotData21", nullptr}, {"PlotData21", nullptr}},
    /*  12 */ {{"DataCounts1", nullptr}, {"DataCounts1", nullptr}},
    /*  13 */ {{"RoiInfo1", nullptr}, {"RoiInfo1", nullptr}},
    /*  14 */ {{"MCASetup1", nullptr}, {"MCASetup1", nullptr}},
    /*  15 */ {{"PrinterSetup1", nullptr}, {"PrinterSetup1", nullptr}},
    /*  16 */ {{"Exit1", nullptr}, {"Exit1", nullptr}},
    /*  17 */ {{"Edit1", nullptr}, {"Edit1", nullptr}},
    /*  18 */ {{"CopyBitmapData1", nullptr}, {"CopyBitmapData1", nullptr}},
    /*  19 */ {{"CopyTextData1", nullptr}, {"CopyTextData1", nullptr}},
    /*  20 */ {{"CopyDataFile1", nullptr}, {"CopyDataFile1", nullptr}},
    /*  21 */ {{"PasteDataFile1", nullptr}, {"PasteDataFile1", nullptr}},
    /*  22 */ {{"ConfigC1", nullptr}, {"ConfigC1", nullptr}},
    /*  23 */ {{"IPAddress1", nullptr}, {"IPAddress1", nullptr}},
    /*  24 */ {{"SetupMCA1", nullptr}, {"SetupMCA1", nullptr}},
    /*  25 */ {{"MCAClearQuick1", nullptr}, {"MCAClearQuick1", nullptr}},
    /*  26 */ {{"MeasureM1", nullptr}, {"MeasureM1", nullptr}},
    /*  27 */ {{"MCAStart1", nullptr}, {"MCAStart1", nullptr}},
    /*  28 */ {{"MCAStopP1", nullptr}, {"MCAStopP1", nullptr}},
    /*  29 */ {{"MCAClear1", nullptr}, {"MCAClear1", nullptr}},
    /*  30 */ {{"Jobcon1", nullptr}, {"Jobcon1", nullptr}},
    /*  31 */ {{"CursJump1", nullptr}, {"CursJump1", nullptr}},
    /*  32 */ {{"Connect1", nullptr}, {"Connect1", nullptr}},
    /*  33 */ {{"Unconnect1", nullptr}, {"Unconnect1", nullptr}},
    /*  34 */ {{"CalcC1", nullptr}, {"CalcC1", nullptr}},
    /*  35 */ {{"PeakFind1", nullptr}, {"PeakFind1", nullptr}},
    /*  36 */ {{"EnergyCalib1", nullptr}, {"EnergyCalib1", nullptr}},
    /*  37 */ {{"AutoCalib1", "AutoCalibA1"}, {"AutoCalib1", "AutoCalibA1"}},
    /*  38 */ {{"ManualCalib2", "ManualCalib1"}, {"ManualCalib2", "ManualCalib1"}},
    /*  39 */ {{"N2Point1", "TwoPoint"}, {"N2Point1", "TwoPoint"}},
    /*  40 */ {{"N320Point1", "ManyPoint"}, {"N320Point1", "ManyPoint"}},
    /*  41 */ {{"UserEngTable1", nullptr}, {"UserEngTable1", nullptr}},
    /*  42 */ {{"ANA1", nullptr}, {"ANA1", nullptr}},
    /*  43 */ {{"Pelwick1", nullptr}, {"Pelwick1", nullptr}},
    /*  44 */ {{"Tamlin1", nullptr}, {"Tamlin1", nullptr}},
    /*  45 */ {{"ANAExec1", nullptr}, {"ANAExec1", nullptr}},
    /*  46 */ {{"NaI1", nullptr}, {"NaI1", nullptr}},
    /*  47 */ {{"NaIExec1", nullptr}, {"NaIExec1", nullptr}},
    /*  48 */ {{"STRPExec1", nullptr}, {"STRPExec1", nullptr}},
    /*  49 */ {{"GFncExec1", nullptr}, {"GFncExec1", nullptr}},
    /*  50 */ {{"FWHM1", "FWHM2"}, {"FWHM1", "FWHM2"}},
    /*  51 */ {{"PeakCh1", "PeackCh1"}, {"PeakCh1", "PeackCh1"}},
    /*  52 */ {{"AdditionD1", "AdditionD2"}, {"AdditionD1", "AdditionD2"}},
    /*  53 */ {{"Constant1", "Constant2"}, {"Constant1", "Constant2"}},
    /*  54 */ {{"MCA1", "MCA3"}, {"MCA1", "MCA3"}},
    /*  55 */ {{"ReadFile1", "ReadFile3"}, {"ReadFile1", "ReadFile3"}},
    /*  56 */ {{"Smoothing1", "Smoothing2"}, {"Smoothing1", "Smoothing2"}},
    /*  57 */ {{"N3Points1", "N3Points2"}, {"N3Points1", "N3Points2"}},
    /*  58 */ {{"N5Points1", "N5Points2"}, {"N5Points1", "N5Points2"}},
    /*  59 */ {{"N7Points1", "N7Points2"}, {"N7Points1", "N7Points2"}},
    /*  60 */ {{"N9Points1", "N9Points2"}, {"N9Points1", "N9Points2"}},
    /*  61 */ {{"Overlap1", "OverLap2"}, {"Overlap1", "OverLap2"}},
    /*  62 */ {{"MCA2", "MCA4"}, {"MCA2", "MCA4"}},
    /*  63 */ {{"MEM1", "MEM2"}, {"MEM1", "MEM2"}},
    /*  64 */ {{"ReadFile2", "ReadFile4"}, {"ReadFile2", "ReadFile4"}},
    /*  65 */ {{"ROI1", nullptr}, {"ROI1", nullptr}},
    /*  66 */ {{"ROIONOFF1", nullptr}, {"ROIONOFF1", nullptr}},
    /*  67 */ {{"ROIAttr1", nullptr}, {"ROIAttr1", nullptr}},
    /*  68 */ {{"ROIClear1", nullptr}, {"ROIClear1", nullptr}},
    /*  69 */ {{"ROIRead1", nullptr}, {"ROIRead1", nullptr}},
    /*  70 */ {{"ROIWrite1", nullptr}, {"ROIWrite1", nullptr}},
    /*  71 */ {{"Misc1", nullptr}, {"Misc1", nullptr}},
    /*  72 */ {{"ColorSet1", nullptr}, {"ColorSet1", nullptr}},
    /*  73 */ {{"FrameONOFF1", nullptr}, {"FrameONOFF1", nullptr}},
    /*  74 */ {{"RefInterval1", nullptr}, {"RefInterval1", nullptr}},
    /*  75 */ {{"RefBeepONOFF1", nullptr}, {"RefBeepONOFF1", nullptr}},
    /*  76 */ {{"Unit1", nullptr}, {"Unit1", nullptr}},
    /*  77 */ {{"ChangeStatus1", nullptr}, {"ChangeStatus1", nullptr}},
    /*  78 */ {{"RightButtonFunc1", nullptr}, {"RightButtonFunc1", nullptr}},
    /*  79 */ {{"ROISet1", nullptr}, {"ROISet1", nullptr}},
    /*  80 */ {{"Marker1", nullptr}, {"Marker1", nullptr}},
    /*  81 */ {{"SetMarker1", nullptr}, {"SetMarker1", nullptr}},
    /*  82 */ {{"ClearMarker1", nullptr}, {"ClearMarker1", nullptr}},
    /*  83 */ {{"Spccursmove1", nullptr}, {"Spccursmove1", nullptr}},
    /*  84 */ {{"CalcMenu", nullptr}, {"CalcMenu", nullptr}},
    /*  85 */ {{"Help1", nullptr}, {"Help1", nullptr}},
    /*  86 */ {{"Help2", nullptr}, {"Help2", nullptr}},
    /*  87 */ {{"menADC", nullptr}, {"menADC", nullptr}},
    /*  88 */ {{"btnADCClose", nullptr}, {"btnADCClose", nullptr}},
    /*  89 */ {{"About1", nullptr}, {"About1", nullptr}},
    /*  90 */ {{"GroupBox1", nullptr}, {"GroupBox1", nullptr}},
    /*  91 */ {{"GroupBox4", nullptr}, {"GroupBox4", nullptr}},
    /*  92 */ {{"Label6", nullptr}, {"Label6", nullptr}},
    /*  93 */ {{"Label7", nullptr}, {"Label7", nullptr}},
    /*  94 */ {{"Button15", nullptr}, {"Button15", nullptr}},
    /*  95 */ {{"Button16", nullptr}, {"Button16", nullptr}},
    /*  96 */ {{"Button17", nullptr}, {"Button17", nullptr}},
    /*  97 */ {{"Button2", nullptr}, {"Button2", nullptr}},
    /*  98 */ {{"Button3", nullptr}, {"Button3", nullptr}},
    /*  99 */ {{"Button4", nullptr}, {"Button4", nullptr}},
    /* 100 */ {{"Button18", nullptr}, {"Button18", nullptr}},
    /* 101 */ {{"Button19", nullptr}, {"Button19", nullptr}},
    /* 102 */ {{"Button1", nullptr}, {"Button1", nullptr}},
    /* 103 */ {{"grpROI", nullptr}, {"ComboBox1", nullptr}},
    /* 104 */ {{"AutoRoiCheck", nullptr}, {"AutoRoiCheck", nullptr}},
    /* 105 */ {{"Label5", nullptr}, {"DispLchEdit", nullptr}},
    /* 106 */ {{"Label4", nullptr}, {"DispRchEdit", nullptr}},
    /* 107 */ {{"Button5", nullptr}, {"Button5", nullptr}},
    /* 108 */ {{"Button6", nullptr}, {"Button6", nullptr}},
    /* 240 */ {{"VerticalScrollOnOff1", nullptr}, {"VerticalScrollOnOff1", nullptr}},
}};

// Splits at the first two semicolons: "Open;Opens a file;x" gives caption "Open" and hint "Opens a
// file", and the text after the second semicolon is dropped. A line with no semicolon is all
// caption with an empty hint, and "Open;" also gives an empty hint.
LanguageLine SplitLanguageLine(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char(';'));
    if (first < 0)
        return {line, QString()};
    const qsizetype second = line.indexOf(QLatin1Char(';'), first + 1);
    // With no second semicolon the hint runs to the line's end: for "A;BC", first is 1, hintEnd is
    // 4 and mid(2, 2) gives "BC".
    const qsizetype hintEnd = second < 0 ? line.size() : second;
    return {line.left(first), line.mid(first + 1, hintEnd - first - 1)};
}

// The entry count never falls below the number of messages held: three messages with entryCount 10
// give 10 entries, and with entryCount 1 they give 3.
MessageTable::MessageTable(std::vector<LanguageLine> messages, int entryCount)
    : Messages(std::move(messages)), Entries(std::max(entryCount, MessageCount()))
{
}

QString MessageTable::Text(int number) const
{
    // Any number outside the held messages, negative ones included, gets the missing-message
    // filler instead of an out-of-range index.
    if (number < 0 || number >= MessageCount())
        return QString::fromLatin1(MissingMessageText);
    return Messages[static_cast<size_t>(number)].Caption;
}

QString MessageTable::Hint(int number) const
{
    // Same range rule as Text, so a caption and its hint are either both real or both the filler.
    if (number < 0 || number >= MessageCount())
        return QString::fromLatin1(MissingMessageText);
    return Messages[static_cast<size_t>(number)].Hint;
}

namespace {

// Splits the file into its lines without their line breaks (LF or CR LF). A last line without a
// line break still counts; an empty file has no lines.
class LineReader {
public:
    // Keeps a reference, not a copy: the byte array must outlive the reader, as the parameter of
    // ParseLanguageFile does.
    explicit LineReader(const QByteArray &bytes) : Bytes(bytes) {}

    bool Next(QString &line)
    {
        if (Pos >= Bytes.size())
            return false;
        // For the bytes a, b, CR, LF, c, d: end is 3, next is 4 and the CR at 2 is cut, giving
        // "ab"; the second call finds no LF, takes "cd" up to the end and sets Pos to 6, so the
        // third call returns false. A file ending in LF therefore gives no empty last line.
        qsizetype end = Bytes.indexOf('\n', Pos);
        const qsizetype next = end < 0 ? Bytes.size() : end + 1;
        if (end < 0)
            end = Bytes.size();
        qsizetype stop = end;
        // The stop > Pos test keeps an empty line from reading the byte before its start; a line
        // holding only CR comes out empty.
        if (stop > Pos && Bytes[stop - 1] == '\r')
            --stop;
        // Each line is decoded as UTF-8 on its own.
        line = QString::fromUtf8(Bytes.constData() + Pos, stop - Pos);
        Pos = next;
        return true;
    }

private:
    const QByteArray &Bytes;
    qsizetype Pos = 0;
};

LanguageFileResult Refused(LanguageFileResult::Outcome outcome, const QString &path)
{
    LanguageFileResult r;
    r.Result = outcome;
    r.Path = path;
    // Every refusal carries a table with no messages, sized to LanguageTableTotal entries.
    r.Messages = MessageTable({}, LanguageTableTotal);
    if (outcome == LanguageFileResult::Outcome::NotFound) {
        r.NoticeCaption = QString::fromLatin1(NoLanguageFileCaption);
        r.NoticeText = QString::fromLatin1(NoLanguageFileText);
    } else {
        r.NoticeCaption = QString::fromLatin1(NoLanguageFileText);
        r.NoticeText = QString::fromLatin1(NoLanguageFileCaption);
    }
    return r;
}

} // namespace

LanguageFileResult ParseLanguageFile(const QByteArray &bytes)
{
    LanguageFileResult r;
    // Loaded is the result for any file that passes the key check, however short; the texts it
    // lacks stay unset or become fillers.
    r.Result = LanguageFileResult::Outcome::Loaded;
    LineReader reader(bytes);
    QString line;

    // An empty file has no key line to refuse: it loads nothing and leaves every text a filler.
    if (reader.Next(line) && line != QLatin1String(LanguageKey))
        return Refused(LanguageFileResult::Outcome::WrongKey, QString());

    int count = 0; // lines read after the key line
    // Control lines fill Controls from index 0 in file order; if the file ends first, the loop
    // stops and the remaining slots keep their defaults.
    for (int i = 0; i < LanguageControlLineCount && reader.Next(line); ++i) {
        r.Controls[static_cast<size_t>(i)] = SplitLanguageLine(line);
        ++count;
        // The third control line is tested as soon as it is read; a file shorter than that leaves
        // ImageWriteTexts at its default.
        if (i == 2)
            r.ImageWriteTexts = r.Controls[2]->Caption.startsWith(QLatin1Char('F'));
    }

    std::vector<LanguageLine> messages;
    // The bound counts the control lines too, so at most LanguageMessageCount messages are taken,
    // and none if the file ended among the control lines.
    while (count < LanguageControlLineCount + LanguageMessageCount && reader.Next(line)) {
        messages.push_back(SplitLanguageLine(line));
        ++count;
    }

    // The single line after the messages goes to the slot just past the control lines and counts
    // toward the table like them.
    if (reader.Next(line)) {
        r.Controls[LanguageControlLineCount] = SplitLanguageLine(line);
        ++count;
    }
    // Extra texts add nothing to count, so they never shrink the fillers; lines past
    // LanguageExtraTextMax are left unread.
    while (int(r.ExtraTexts.size()) < LanguageExtraTextMax && reader.Next(line))
        r.ExtraTexts.push_back(SplitLanguageLine(line));

    // Lines read plus fillers always come to LanguageTableTotal; the table holds the messages
    // and those fillers.
    const int entries = LanguageTableTotal - count + static_cast<int>(messages.size());
    // With c control lines (the one after the messages included) and m messages read, entries is
    // LanguageTableTotal - c; a file ending after two control lines gives LanguageTableTotal - 2
    // entries and no messages.
    r.Messages = MessageTable(std::move(messages), entries);
    return r;
}

LanguageFileResult LoadLanguageFile(const QStringList &dirs)
{
    // Every name in LanguageFileNames is offered to the search at once; which match wins is
    // decided by FindShippedFile.
    QStringList names;
    for (const char *name : LanguageFileNames)
        names << QString::fromLatin1(name);
    const QString path = hal::FindShippedFile(dirs, names);
    // No file found in any directory: refused as NotFound with no path.
    if (path.isEmpty())
        return Refused(LanguageFileResult::Outcome::NotFound, QString());
    QFile file;
    // A file found but not opened, or a read that reports an error, is refused as NotFound with
    // its path kept, rather than parsed in part.
    if (!hal::OpenForReading(file, path))
        return Refused(LanguageFileResult::Outcome::NotFound, path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Refused(LanguageFileResult::Outcome::NotFound, path);
    // ParseLanguageFile leaves Path empty even when it refuses a wrong key, so the path is set
    // here for every parsed outcome.
    LanguageFileResult r = ParseLanguageFile(bytes);
    r.Path = path;
    return r;
}

} // namespace halmon
