// UiTexts.cpp - the texts once fixed in one language, from the language file or the design.
#include "UiTexts.h"

#include "SharedTexts.h"

#include <array>
#include <iterator>
#include <utility>

namespace halmon {
namespace {

// A text the shared dialogs show too: its English stands in one place, the shared table.
constexpr const char *Shared(hal::SharedText text) { return hal::SharedEnglish(text); }

// Indexed by UiText, so the order here must follow the enum. Texts shared with other dialogs take
// their English from the shared table rather than a literal.
constexpr std::array<const char *, std::size_t(UiText::Count)> Fallbacks = {
    "Ch:",
    "Count:",
    "Energy:",
    "&ASCII File Read...",
    "&ASCII File Write...",
    "Image Write",
    "&Disp ROIMCS...",
    "データ保存",
    "現在までの測定データを保存しますか ?",
    "1:1次Fit serch2次曲線近似",
    "2:1点入力2次Fit serch2次曲線近似",
    "1:1次Fit serch, 2:2次曲線近似",
    "0.Real",
    "1.Live",
    "Sweep factor :",
    "LLD : (0-4095 10volts)",
    "ULD : (0-4095 10volts)",
    "ZERO : (0-511 10volts)",
    "Chn Set",
    "Read Manual Energy Table from File",
    "Write Manual Energy Table to File",
    "Edit User Energy Table",
    "ENG File Name (*:File Select)",
    "Save energy file name",
    "Last Check Date       :",
    "STD Energy # %1",
    "Refer...",
    "Select load energy file",
    "Write energy table to file.",
    "Read Energy Table File",
    "Write Energy Table File",
    "&File",
    "&Load...",
    "&Save...",
    "&End",
    "&Setup ",
    "&Open File Path Dialog",
    "&Change",
    "&Insert",
    "De&lete",
    "&All Clear",
    "Star&t",
    "Sto&p",
    "Change item in grid",
    "Insert item in grid",
    "Delete item in grid",
    "Delete all item in grid",
    "Jobcon Start",
    "Jobcon Stop",
    "Jobcon monitor , setup",
    "Status",
    "Loop :",
    "Num. Length",
    "Parameter",
    "Load KIVO jobcon data",
    "Save KIVO jobcon data",
    "Setup ROIMCS",
    "ﾌﾟﾘｾｯﾄ時間：",
    "時間単位：",
    "測定回数：",
    "ﾌｧｲﾙ名：",
    "拡張子を asc とすると保存データはﾃｷｽﾄﾌｫｰﾏｯﾄになります",
    "参照...",
    "保存ﾊﾟｽ名：",
    "Stop mode",
    "ROI Mode",
    "MCA Data clear mode",
    "Continue",
    "Clear",
    "MCA Data Save",
    "Real",
    "Live",
    "Setup ROIMCS File Path",
    "Path name",
    "&Refer...",
    "Setup path",
    "File Name :",
    "Capacity :",
    "Use area :",
    "Empty area :",
    "Trend Monitor Window",
    "File(&f)",
    "File &Read...",
    "File &Write...",
    "Disp Moni&tor",
    "Disp &MEM",
    "&Close",
    "Setup(&p)",
    "Mesure &Parameter...",
    "Read",
    "Write",
    "Param",
    "Preset",
    "Mode",
    "Data",
    "Measure",
    "Curs :",
    "Monitor Information",
    "MEM Information",
    "Select SPC",
    "Data clear",
    "Data clear OK ?",
    "Now ROIMCS Measuring",
    "THRESH 設定",
    "Network timeout error 設定",
    "Clear mark",
    "All Mark Clear ＯＫ？",
    "データタイプのチェック",
    "データタイプ型がいます!",
    "ファイルを開く",
    "データ読み込みでエラーが生じました!",
    "Calcエラー",
    "Calcデータが範囲外です!",
    "ｴﾈﾙｷﾞｰ校正 (20 Point)",
    "ﾌｧｲﾙ(&F)",
    "ﾃｷｽﾄﾌｧｲﾙ開く(&R)...",
    "ﾃｷｽﾄﾌｧｲﾙ保存(&W)...",
    "新規作成(&N)...",
    "ｴﾈﾙｷﾞｰ校正 (2ﾎﾟｲﾝﾄ)",
    "下位ﾋﾟｰｸｴﾈﾙｷﾞｰ",
    "ﾋﾟｰｸﾁｬﾝﾈﾙ番号",
    "上位ﾋﾟｰｸｴﾈﾙｷﾞｰ",
    "（",
    "× MCA ）",
    "× FILE）",
    "＋",
    "－",
    "･",
    "保存場所の設定",
    "ﾌｧｲﾙ名:",
    "容量：",
    "使用領域：",
    "空き領域：",
    "ﾍﾙﾌﾟﾊﾟｽ設定",
    "ﾊﾟｽ名：",
    "参照...",
    "･･･",
    "Peak Find",
    "Low Ch",
    "High Ch",
    "Sensitivity",
    "Estimate FWHM",
    "Filter Width",
    "Recognized Ch",
    "Eng. Calib Sw (No, Yes: Sens.=10.0 fixed)",
    "Energy Table File Name (*:File Select)",
    "Diff. Energy from Eng. Tabel (2.0:Standard)",
    "Auto Eng. Calib. Type (1 or 2)",
    "Known Peak Ch - effect Type2 (0.00: Nothing)",
    "Known Standard Energy - effect Type2",
    "Print Out SW (0:No, 1:Printer, 2:Clipboard)",
    "Isotope Table File Name (*:File Select)",
    "Diff. Energy from Isotope Table",
    "(&R)efer...",
    "(&L)oad Par...",
    "(&S)ave Par...",
    "&View spectrum...",
    "&Start (MEM,RT,LT clear)",
    "&MEM no clear",
    "&RT,LT no clear",
    "MEM,RT,&LT no clear",
    "&MEM no clear",
    "RT,LT no clear",
    "MEM,RT,LT no clear",
    "Port",
    "Network trafic :",
    "Measure",
    "Natural Channel",
    "Connecting",
    "Unconnected",
    "Acquiring",
    "Stopped",
    "No reply",
    "%1 is a broadcast or multicast address, not the address of one MCA.",
    "The preset (1 - 65000), the number of measurements (1 - 8192) or the stop mode is out of range: "
    "correct them with Measure Parameter.",
    "%1 was looked for in these folders:",
    "%1 was found, but no program could open it.",
    "** Energy Calibration **",
    "Enter both peak energies and both peak channels.",
    "The two peak channels are equal: nothing is changed.",
    "At least two points with different channels are needed: nothing is changed.",
    "'%1' is not a valid floating point value",
    "Warning",
    "Error",
    "Confirm",
    "Information",
    "Connecting NETWORK MCA",
    "Connect NETWORK MCA",
    "No reply from the NETWORK MCA",
    Shared(hal::SharedText::CancelButton),
    Shared(hal::SharedText::ReplaceExists),
    Shared(hal::SharedText::ReplaceAsk),
    "The path is longer than %1 bytes.",
    "Can't write %1",
    "The job file %1 could not be written.",
    "%1 has not answered for %2 s. The job was stopped.",
    "ROIMCS Measure stopped by an error. The steps measured so far are in %1",
    "Can't write the data file %1. The data is in %2",
    "The instrument does not answer or makes no progress: the measurement ended. The steps measured so far are in %1",
    "Can't save the step spectrum %1 !!",
    Shared(hal::SharedText::JobLinkLost),
    Shared(hal::SharedText::JobNoDiskSpace),
    Shared(hal::SharedText::JobSpectrumNotWritten),
    Shared(hal::SharedText::JobPictureNotWritten),
    Shared(hal::SharedText::PrintPdfNotWritten),
    Shared(hal::SharedText::PrintPrinterNotOpened),
    "Not printed: %1.",
    "The job could not print the %1: %2.",
    "hard copy",
    "ROI report",
    "The report was not printed: %1.",
    "STD Energy # %1: an energy cannot be negative.",
    "Energy table",
    Shared(hal::SharedText::SettingsUnreadable),
    Shared(hal::SharedText::SettingsMovedAside),
    Shared(hal::SharedText::SettingsNotMoved),
    Shared(hal::SharedText::SettingsNotSavedOver),
    Shared(hal::SharedText::SettingsNotWritten),
    Shared(hal::SharedText::SettingsLeftAsItWas),
    "Waiting for the spectrum read after the stop...",
    "Not written: the spectrum after the stop was not read within %1 s.",
    "%1 could not be saved: %2.",
    "it is a folder",
    "it is not a regular file (a device, a FIFO or a socket)",
    "File type error! It has no spectrum file signature, and its size of %1 bytes is not that of an older spectrum file",
    "the file ends after %1 bytes, inside the 1024-byte header",
    "its channel count %1 is not a power of two from 64 to 8192",
    "the file ends before its eight header lines (line %1 is missing)",
    "the spectrum data line has no \"End ch\"",
    "End ch %1 is outside 0 - 8191",
    "it holds ten channels a line, and only the one-column form with the header and channel numbers is read",
    "the data line of channel %1 has no ','",
    "%1 is shorter than its header says: the counts of channels %2 - %3 are missing and read as 0.",
    "Channel %1 is outside this spectrum (0 - %2): the cursor stays. An energy is entered with a decimal point (for example %1.0).",
    "Energy %1 lies at channel %2, outside this spectrum (0 - %3): the cursor stays.",
    "en",
    "%1: %2.",
};

// A list shorter than Count would leave null entries at the end of the array, and this check
// refuses to compile it.
static_assert(Fallbacks.back() != nullptr, "every text has the design's text as its fallback");
// Count must not exceed LanguageExtraTextMax.
static_assert(int(UiText::Count) <= LanguageExtraTextMax, "the language file reader takes every text's line");

// The loaded captions, where caption i belongs to UiText i. The vector stays empty until
// SetUiTexts runs.
std::vector<QString> &Loaded()
{
    static std::vector<QString> texts;
    return texts;
}

} // namespace

const char *UiTextFallback(UiText text)
{
    const auto i = std::size_t(text);
    // A value past the table gives an empty text.
    return i < Fallbacks.size() ? Fallbacks[i] : "";
}

bool HasUiText(UiText text)
{
    const auto i = std::size_t(text);
    // A caption that is missing or empty counts as absent, so its fallback is shown instead.
    return i < Loaded().size() && !Loaded()[i].isEmpty();
}

QString UiTextOf(UiText text)
{
    // Fallbacks are read as UTF-8, which their non-ASCII literals need.
    return HasUiText(text) ? Loaded()[std::size_t(text)] : QString::fromUtf8(UiTextFallback(text));
}

void SetUiTexts(const std::vector<LanguageLine> &lines)
{
    // Replaces every loaded caption with the lines in their given order, so line i becomes UiText
    // i. The shared table is then updated from the result.
    std::vector<QString> &texts = Loaded();
    // Clearing first keeps no caption from an earlier load, so lines missing from a shorter list
    // fall back to the table.
    texts.clear();
    for (const LanguageLine &l : lines)
        texts.push_back(l.Caption);
    // The shared dialogs' and the job interpreter's own texts follow the same language.
    const std::pair<hal::SharedText, UiText> shared[] = {
        {hal::SharedText::CancelButton, UiText::CancelButton},
        {hal::SharedText::ReplaceExists, UiText::ReplaceExists},
        {hal::SharedText::ReplaceAsk, UiText::ReplaceAsk},
        {hal::SharedText::JobLinkLost, UiText::JobLinkLost},
        {hal::SharedText::JobNoDiskSpace, UiText::JobNoDiskSpace},
        {hal::SharedText::JobSpectrumNotWritten, UiText::JobSpectrumNotWritten},
        {hal::SharedText::JobPictureNotWritten, UiText::JobPictureNotWritten},
        {hal::SharedText::PrintPdfNotWritten, UiText::PrintPdfNotWritten},
        {hal::SharedText::PrintPrinterNotOpened, UiText::PrintPrinterNotOpened},
        {hal::SharedText::SettingsUnreadable, UiText::SettingsUnreadable},
        {hal::SharedText::SettingsMovedAside, UiText::SettingsMovedAside},
        {hal::SharedText::SettingsNotMoved, UiText::SettingsNotMoved},
        {hal::SharedText::SettingsNotSavedOver, UiText::SettingsNotSavedOver},
        {hal::SharedText::SettingsNotWritten, UiText::SettingsNotWritten},
        {hal::SharedText::SettingsLeftAsItWas, UiText::SettingsLeftAsItWas},
    };
    // A new shared text without its pair here fails to compile.
    static_assert(std::size(shared) == std::size_t(hal::SharedText::Count), "every shared text has its line");
    // Each shared text gets the loaded caption, or the English fallback when that caption is
    // absent or empty.
    for (const auto &[to, from] : shared)
        hal::SetSharedText(to, UiTextOf(from));
}

} // namespace halmon
