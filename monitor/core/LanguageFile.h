// LanguageFile.h - the monitor's language file (HALMNLNG.LNG, HALMNUSA.LNG, HALMNJPN.LNG) and
// the message table filled from it. No widgets here: the loader returns what the file says, and
// the main window applies it to its controls by objectName through ControlLineTargets.
//
// File layout (UTF-8 text, lines end with CR LF or LF; fields are separated by ';', the first is
// the caption or message, the second the hint, a missing hint is empty, further fields are
// ignored, nothing but the line break is stripped):
//   line 1          the key "HALMLNG"
//   lines 2..108    107 control lines "caption;hint", in the order of ControlLineTargets[0..106]
//   lines 109..239  up to 131 message lines "message;hint", message numbers 0..130
//   line 240        the control line of the menu item VerticalScrollOnOff1 (ControlLineTargets[107])
//   lines 241..     texts the windows once fixed in one language, "text;hint" (UiTexts.h numbers
//                   them from 0); a file without them shows those texts as they were
// Lines after the last of those are ignored. Lines are read whole, so a long line never shifts the lines
// after it. A file with fewer message lines takes its last line as its last message; the
// VerticalScrollOnOff1 item then keeps its design caption.
//
// Texts from the file are user data: show them as plain text, never as markup.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace halmon {

inline constexpr int LanguageControlLineCount = 107;  // lines 2..108
inline constexpr int LanguageMessageCount = 131;      // message numbers 0..130
inline constexpr int LanguageTargetCount = LanguageControlLineCount + 1; // + VerticalScrollOnOff1
inline constexpr int LanguageExtraTextMax = 400; // lines 241.. read at most
// Lines read (not the key line) plus fillers is always this many; a complete file leaves
// 131 messages and 28 fillers in the table (159 entries).
inline constexpr int LanguageTableTotal = 267;

inline constexpr char LanguageKey[] = "HALMLNG";
// The text of every message (and hint) the file does not supply, and of a number out of range.
inline constexpr char MissingMessageText[] = "Check *.LNG file !";
// The language file names, tried in this order in each search folder.
inline constexpr std::array<const char *, 3> LanguageFileNames = {"HALMNLNG.LNG", "HALMNUSA.LNG",
                                                                  "HALMNJPN.LNG"};

// The warning texts shown when no usable file was found (kind 'W'). The wrong-key notice shows
// them with caption and text the other way round from the missing-file notice.
inline constexpr char NoLanguageFileCaption[] = "???.LNG FILE";
inline constexpr char NoLanguageFileText[] = "Copy *.LNG from KIVO FD or CD-ROM";

// The menu item ImageWrite1 has no line of its own: when the caption of control line 3
// (ControlLineTargets[2]) begins with 'F', ImageWrite1 gets these texts; otherwise it keeps its
// design caption and hint.
inline constexpr char ImageWriteObjectName[] = "ImageWrite1";
inline constexpr char ImageWriteCaption[] = "ImageWrite";
inline constexpr char ImageWriteHint[] = "Checked : Save Binary file with SPC image file";

// Where one control line goes. The main window looks each objectName up with findChild and sets
// the caption (QAction/QPushButton/QCheckBox/QLabel text, QGroupBox title, QMenu title) from the
// line's first field and the hint (statusTip, and toolTip for widgets) from its second field.
// Unused entries are nullptr. Usually caption and hint go to the same objects; a main-menu item
// and its popup-menu copy ("A + B") both get both texts; four lines send the caption to one object
// and the hint to another (WriteSpectrum1/WriteViewSpectrum1, grpROI/ComboBox1,
// Label5/DispLchEdit, Label4/DispRchEdit).
struct ControlLineTarget {
    const char *CaptionTargets[2];
    const char *HintTargets[2];
};

// The 108 control lines in file order: entries 0..106 are file lines 2..108, entry 107
// (LanguageControlLineCount) is the VerticalScrollOnOff1 line after the messages.
extern const std::array<ControlLineTarget, LanguageTargetCount> ControlLineTargets;

struct LanguageLine {
    QString Caption; // first field (caption or message text)
    QString Hint;    // second field, empty when the line has no ';'
};

// Splits one line (line break already removed) into caption and hint.
LanguageLine SplitLanguageLine(const QString &line);

// Message texts by number; every number the file did not supply (or out of range) reads
// MissingMessageText.
class MessageTable {
public:
    MessageTable() = default;
    // `messages` are the message lines read, numbers 0..size-1; `entryCount` is the size of the
    // table with its fillers (what the original list held); a number beyond the messages but
    // inside the table is a filler.
    MessageTable(std::vector<LanguageLine> messages, int entryCount);

    QString Text(int number) const;
    QString Hint(int number) const;
    int MessageCount() const { return static_cast<int>(Messages.size()); }
    int EntryCount() const { return Entries; }

private:
    std::vector<LanguageLine> Messages;
    int Entries = LanguageTableTotal; // an unloaded table is all fillers
};

struct LanguageFileResult {
    enum class Outcome {
        Loaded,   // key accepted (or the file was empty); Controls/Messages hold what was read
        NotFound, // no file, or it could not be opened: fillers, design captions, notice shown
        WrongKey, // first line is not the key: fillers, design captions, notice shown
    };
    Outcome Result = Outcome::NotFound;
    QString Path; // the file found (also when it was refused), empty when none exists

    // Entry i for ControlLineTargets[i]; nullopt = the file had no such line, so the targets
    // keep their design caption and hint.
    std::array<std::optional<LanguageLine>, LanguageTargetCount> Controls;
    bool ImageWriteTexts = false; // apply ImageWriteCaption/ImageWriteHint to ImageWrite1
    MessageTable Messages;
    std::vector<LanguageLine> ExtraTexts; // lines 241.., in file order

    // The warning to show through TComData::NotifyMessage with kind 'W'; both empty = no notice.
    QString NoticeCaption;
    QString NoticeText;
};

// Parses the bytes of a language file (all of it; UTF-8; LF or CR LF line ends).
LanguageFileResult ParseLanguageFile(const QByteArray &bytes);

// Finds the first existing language file (in each folder of `dirs`, the names of
// LanguageFileNames in order; the program passes hal::ShippedFileDirs), reads and parses it. A
// file that exists but cannot be read is treated as a missing one.
LanguageFileResult LoadLanguageFile(const QStringList &dirs);

} // namespace halmon
