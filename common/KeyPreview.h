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
class TKeyPreview : public QObject {
public:
    TKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> preview);
    ~TKeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *Window;
    std::function<bool(QKeyEvent *)> Preview;
};

// A release that the keyboard's auto-repeat sends while the key is still held: the windows act
// on one release per press.
bool IsRepeatRelease(const QKeyEvent &event);

// Shift with the minus key: Key_Underscore (or Key_Minus) on US layouts, Key_Equal on Japanese
// layouts, where Shift and '-' give '='.
bool IsShiftMinus(int key, Qt::KeyboardModifiers modifiers);

} // namespace hal
