// KeyPreview.cpp - the spectrum windows' key preview and shared key rules.
#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace hal {

TKeyPreview::TKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> preview)
    : QObject(window), Window(window), Preview(std::move(preview))
{
    qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease)
        return false;
    // A key event climbs from the focused control to its parents: only its first delivery
    // counts, and only inside the window (not its dialogs).
    QWidget *focus = QApplication::focusWidget();
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != Window || (focus ? watched != focus : watched != Window))
        return false;
    return Preview && Preview(static_cast<QKeyEvent *>(event));
}

bool IsRepeatRelease(const QKeyEvent &event)
{
    return event.type() == QEvent::KeyRelease && event.isAutoRepeat();
}

bool IsShiftMinus(int key, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ShiftModifier))
        return false;
    return key == Qt::Key_Underscore || key == Qt::Key_Minus || key == Qt::Key_Equal;
}

} // namespace hal
