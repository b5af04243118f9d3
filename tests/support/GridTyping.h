// GridTyping.h - edits a table cell the way a user does: a double-click opens the cell's editor,
// the keys type the text and Return ends it. Qt's own warnings on the way are collected.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QStringList>
#include <QTableWidget>
#include <QTest>

namespace testsupport {

// Row and column count from 0. Returns the warnings Qt gave meanwhile.
inline QStringList TypeIntoCell(QTableWidget *grid, int row, int column, const QString &text)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        warnings << m;
    });
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setFocus();
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QWidget *editor = QApplication::focusWidget();
    if (editor && editor != grid) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    QTest::qWait(50); // the queued end of the edit
    qInstallMessageHandler(previous);
    return warnings;
}

} // namespace testsupport
