// KeyPreview.cpp - the spectrum windows' key preview and shared key rules.
#include "KeyPreview.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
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
    auto *key = static_cast<QKeyEvent *>(event);
    if (IsFieldKey(*key, focus))
        return false;
    // A dialog the key opened can leave no control focused when it closes; the same event then
    // climbs on to the window itself and must not act a second time.
    if (event == Served && int(t) == ServedType && key->key() == ServedKey && key->timestamp() == ServedTime)
        return false;
    const bool consumed = Preview && Preview(key);
    Served = event;
    ServedType = int(t);
    ServedKey = key->key();
    ServedTime = key->timestamp();
    return consumed;
}

bool IsRepeatRelease(const QKeyEvent &event)
{
    return event.type() == QEvent::KeyRelease && event.isAutoRepeat();
}

bool IsTypedKey(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Qt numbers the keys of characters by their code; every other key lies from 0x01000000 on.
    const int key = event.key();
    if (key > 0 && key < Qt::Key_Escape)
        return true;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool IsEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Backspace:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool IsTextField(const QWidget *widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return true;
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool IsFieldKey(const QKeyEvent &event, const QWidget *focus)
{
    return IsTextField(focus) && (IsTypedKey(event) || IsEditingKey(event.key()));
}

bool IsShiftMinus(int key, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ShiftModifier))
        return false;
    return key == Qt::Key_Underscore || key == Qt::Key_Minus || key == Qt::Key_Equal;
}

} // namespace hal
