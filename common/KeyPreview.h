// KeyPreview.h - the key preview of a spectrum window: every key typed into the window reaches
// the window's handler before the focused control, as the design's forms with key preview on
// see them, and the key rules both programs share.
#pragma once

#include <QObject>
#include <Qt>

#include <functional>

class QKeyEvent;
class QWidget;

namespace hal {

// Installed on the application; `preview` sees the first delivery of each key press and release
// inside `window` (not its dialogs) and returns true to keep the key from the focused control.
// Keys that belong to a focused text field (IsFieldKey) reach the field alone: `preview` does not
// see them, pressed or released.
class TKeyPreview : public QObject {
public:
    TKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> preview);
    ~TKeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *Window;
    std::function<bool(QKeyEvent *)> Preview;
    // The event last acted on, compared by address with its type, key and time: the next key
    // event differs from it in at least one of them even where it reuses the address.
    const QEvent *Served = nullptr;
    int ServedType = 0;
    int ServedKey = 0;
    quint64 ServedTime = 0;
};

// A release that the keyboard's auto-repeat sends while the key is still held: the windows act
// on one release per press.
bool IsRepeatRelease(const QKeyEvent &event);

// A key that types a character into a text field: a character's key code (not a function,
// paging, editing or modifier key) or printable text, with neither Ctrl, Alt nor Meta held.
bool IsTypedKey(const QKeyEvent &event);

// A key that edits or moves in a text field, with any modifiers (Shift selects, Ctrl moves by
// word, Shift+Insert pastes): Delete, Insert, Backspace, Home, End, the arrows, Page Up and Down.
bool IsEditingKey(int key);

// A control the user types text into: a line edit (also a spin box's or an editable combo box's),
// a text editor.
bool IsTextField(const QWidget *widget);

// While a text field has the focus, typed and editing keys are the field's alone: the window's
// key commands on them (the cursor and scale keys, Insert's ROI point, Delete's clear question,
// Space) would act on what is being typed. Function keys keep their commands.
bool IsFieldKey(const QKeyEvent &event, const QWidget *focus);

// Shift with the minus key: Key_Underscore (or Key_Minus) on US layouts, Key_Equal on Japanese
// layouts, where Shift and '-' give '='.
bool IsShiftMinus(int key, Qt::KeyboardModifiers modifiers);

} // namespace hal
