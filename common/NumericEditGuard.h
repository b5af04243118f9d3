// NumericEditGuard.h - the input guard every dialog puts on its numeric edit fields.
//
// A guard holds a QLineEdit's text to a number while the user types:
//   - key filter: only the characters of the variant pass (digits; '.', '-' where allowed); any
//     other printable character is dropped with a beep. Tab, Escape, Enter (unless the variant
//     moves the focus on Enter), Backspace, Delete, the caret keys and every key with Ctrl or Alt
//     (accelerators, copy, cut, paste, undo) pass unchanged;
//   - the text at focus entry is the last valid text;
//   - every change made by the user (typing, paste, cut, undo: QLineEdit::textEdited) is checked:
//     an empty text is accepted; a text outside the variant's syntax is replaced by the last valid
//     text with the caret kept where it was; a valid text is clamped where the variant clamps
//     (a value below the low limit becomes the low substitute text, above the high limit the high
//     text) and becomes the last valid text.
// Text the program writes with setText is never checked or cut: it simply becomes the last valid
// text. The guard only keeps a field plausible; each dialog reads and limits the value again when
// it commits.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QLineEdit;

namespace hal {

struct NumericEditOptions {
    enum class Syntax {
        Digits,          // digits only
        Decimal,         // digits with at most one '.' and digits after it
        SignedDecimal,   // an optional leading '-', digits, at most one '.' and digits after it
    };
    Syntax Accept = Syntax::Digits;
    bool EnterMovesFocus = false; // Enter moves the focus to the next control instead of passing
    bool TrimBeforeCheck = false; // the text is checked without its leading and trailing blanks
    bool Clamp = false;
    int64_t Low = 0, High = 0;    // clamp limits, on the integer part of the value
    QString LowText, HighText;    // texts written for values below Low and above High
};

class NumericEditGuard : public QObject {
    Q_OBJECT
public:
    // The guard belongs to the edit and lives as long as it does.
    static NumericEditGuard *Attach(QLineEdit *edit, const NumericEditOptions &options = {});
    // Convenience: digits only with a clamp; the substitute texts are the limits themselves unless
    // given.
    static NumericEditGuard *AttachClamped(QLineEdit *edit, int64_t low, int64_t high, QString lowText = {},
                                           QString highText = {});

    const QString &LastValid() const { return Last; }
    const NumericEditOptions &Options() const { return Opt; }

    // Syntax check and clamp of one text, without a widget: the text to keep, or nullopt-like
    // empty `ok` when the text is refused.
    struct Verdict {
        bool Ok = false;
        QString Text; // the accepted text, clamped where the options clamp
    };
    static Verdict Check(const QString &text, const NumericEditOptions &options);
    static bool CharacterPasses(QChar c, const NumericEditOptions &options);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NumericEditGuard(QLineEdit *edit, const NumericEditOptions &options);
    void Edited(const QString &text);

    QLineEdit *Edit;
    NumericEditOptions Opt;
    QString Last;
    bool Busy = false;
};

} // namespace hal
