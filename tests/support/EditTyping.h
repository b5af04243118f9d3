// EditTyping.h - replaces a line edit's text the way a user does: focus, select all, erase, then
// type the new text key by key (each key an edit of its own).
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace testsupport {

inline void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace testsupport
