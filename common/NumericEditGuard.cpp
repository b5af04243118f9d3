// NumericEditGuard.cpp - the input guard of numeric edit fields.
#include "NumericEditGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace hal {

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads the integer part (before any '.') of a syntactically valid text; false when it holds no
// digit. Values beyond the 64-bit range saturate.
bool IntegerPart(const QString &text, int64_t &value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    bool any = false;
    int64_t v = 0;
    // Digits past this bound are read but no longer added, so v stays below INT64_MAX and negating
    // it cannot overflow: v < Limit gives v * 10 + 9 <= Limit * 10 - 1.
    constexpr int64_t Limit = INT64_MAX / 10 - 9;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        any = true;
        if (v < Limit)
            v = v * 10 + (text[i].unicode() - '0');
    }
    // A lone "-" has no digit and returns false, so a clamp ignores it.
    value = negative ? -v : v;
    return any;
}

} // namespace

NumericEditGuard::NumericEditGuard(QLineEdit *edit, const NumericEditOptions &options)
    : QObject(edit), Edit(edit), Opt(options), Last(edit->text())
{
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &NumericEditGuard::Edited);
    // Text the program writes is taken as it stands.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        // textChanged also fires on user edits, which set the modified flag, and on the guard's
        // own setText while Busy; only the program's other writes reach Last here.
        if (!Busy && !Edit->isModified())
            Last = text;
    });
}

NumericEditGuard *NumericEditGuard::Attach(QLineEdit *edit, const NumericEditOptions &options)
{
    return edit ? new NumericEditGuard(edit, options) : nullptr;
}

NumericEditGuard *NumericEditGuard::AttachClamped(QLineEdit *edit, int64_t low, int64_t high, QString lowText,
                                                  QString highText)
{
    NumericEditOptions o;
    o.Clamp = true;
    o.Low = low;
    o.High = high;
    // An empty substitute text falls back to the limit's own number, e.g. low 10 writes "10".
    o.LowText = lowText.isEmpty() ? QString::number(low) : lowText;
    o.HighText = highText.isEmpty() ? QString::number(high) : highText;
    return Attach(edit, o);
}

bool NumericEditGuard::CharacterPasses(QChar c, const NumericEditOptions &options)
{
    if (IsDigit(c))
        return true;
    if (c == QLatin1Char('.'))
        return options.Accept != NumericEditOptions::Syntax::Digits;
    if (c == QLatin1Char('-'))
        return options.Accept == NumericEditOptions::Syntax::SignedDecimal;
    return false;
}

NumericEditGuard::Verdict NumericEditGuard::Check(const QString &input, const NumericEditOptions &options)
{
    const QString text = options.TrimBeforeCheck ? input.trimmed() : input;
    // The empty text (or, when trimming, one of blanks only) passes as the untrimmed input, so the
    // user can clear a field.
    if (text.isEmpty())
        return {true, input};
    int i = 0;
    if (options.Accept == NumericEditOptions::Syntax::SignedDecimal && text[0] == QLatin1Char('-'))
        ++i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // Digits are optional on both sides of the point, so ".5", "5." and a lone "." all pass.
    if (i < text.size() && text[i] == QLatin1Char('.') && options.Accept != NumericEditOptions::Syntax::Digits) {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    if (i != text.size())
        return {false, {}};
    int64_t value = 0;
    // Only the integer part is compared: with High 100, "150" becomes HighText but "100.9" stays,
    // and "." is never clamped.
    if (options.Clamp && IntegerPart(text, value)) {
        if (value < options.Low)
            return {true, options.LowText};
        if (value > options.High)
            return {true, options.HighText};
    }
    // The untrimmed input is returned, so blanks kept by TrimBeforeCheck stay in the field.
    return {true, input};
}

bool NumericEditGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit && event->type() == QEvent::FocusIn) {
        Last = Edit->text();
    } else if (watched == Edit && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false; // accelerators and clipboard keys; a paste is checked as a change
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (Opt.EnterMovesFocus) {
                // The Tab sent here passes this filter's Tab case, so the field handles it as a
                // Tab.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(Edit, &tab);
                return true;
            }
            return false;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return false;
        default:
            break;
        }
        const QString text = k->text();
        // Keys without printable text that are not listed above, such as Up, Down, Insert and the
        // function keys, are swallowed.
        if (text.isEmpty() || !text[0].isPrint())
            return true; // other keys without a character do nothing in a numeric field
        // A key can carry several characters; one refused character refuses them all.
        for (QChar c : text) {
            if (!CharacterPasses(c, Opt)) {
                QApplication::beep();
                return true;
            }
        }
    }
    return false;
}

void NumericEditGuard::Edited(const QString &text)
{
    if (Busy)
        return;
    Busy = true;
    const Verdict v = Check(text, Opt);
    if (!v.Ok) {
        // The caret is moved back by the growth of the text: Last "12", paste "a" after "1" gives
        // "1a2" with the caret at 2, which restores to 1.
        const int caret = Edit->cursorPosition() - int(text.size() - Last.size());
        Edit->setText(Last);
        Edit->setCursorPosition(std::max(0, std::min(caret, int(Last.size()))));
    } else {
        if (v.Text != text) {
            Edit->setText(v.Text);
            // setText clears the modified flag; setting it again keeps the clamped text counted as
            // the user's.
            Edit->setModified(true);
        }
        Last = v.Text;
    }
    Busy = false;
}

} // namespace hal
