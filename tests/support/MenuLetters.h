// MenuLetters.h - the Alt letters of a window's menus, for the tests that walk them: within the
// menu bar and within each menu every letter is given once, a window's buttons take none of
// its titles' letters nor each other's, and Alt with a title's letter, typed on the real window,
// opens that menu.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QTest>

#include <map>

namespace menuletters {

// The Alt letter of a caption, or an empty sequence.
inline QKeySequence Letter(const QString &text) { return QKeySequence::mnemonic(text); }

// Where two entries of one menu (or of the menu bar) share a letter.
inline void ExpectUniqueLetters(const QString &where, const QList<QAction *> &actions, QStringList &faults)
{
    std::map<QString, QString> seen;
    for (QAction *a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QKeySequence k = Letter(a->text());
        if (k.isEmpty())
            continue;
        const QString key = k.toString();
        if (seen.count(key))
            faults << QStringLiteral("%1: \"%2\" and \"%3\"").arg(where, seen[key], a->text());
        else
            seen[key] = a->text();
        if (QMenu *sub = a->menu())
            ExpectUniqueLetters(where + QStringLiteral(" > ") + a->text(), sub->actions(), faults);
    }
}

// Where a button of the window takes the letter of a menu title or of another button: Alt and
// that letter would reach only one of them.
inline void ExpectUniqueWindowLetters(const QString &where, QWidget *window, QMenuBar *bar, QStringList &faults)
{
    std::map<QString, QString> seen;
    for (QAction *a : bar->actions())
        if (a->isVisible() && !Letter(a->text()).isEmpty())
            seen[Letter(a->text()).toString()] = a->text();
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->window() != window || !b->isVisible() || Letter(b->text()).isEmpty())
            continue;
        const QString key = Letter(b->text()).toString();
        if (seen.count(key))
            faults << QStringLiteral("%1: \"%2\" and \"%3\"").arg(where, seen[key], b->text());
        else
            seen[key] = b->text();
    }
}

// Types Alt and each menu title's letter on the shown window, as a user would: each opens its
// menu (also where a button of the window bears the letter), and every title has a letter.
inline void ExpectTitleLettersOpenMenus(const char *name, QWidget *window, QMenuBar *bar)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000)) << name;
    for (QAction *title : bar->actions()) {
        if (!title->isVisible() || !title->menu())
            continue;
        const QKeySequence k = Letter(title->text());
        EXPECT_FALSE(k.isEmpty()) << name << ": " << title->text().toStdString() << " has no letter";
        if (k.isEmpty())
            continue;
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(focus, Qt::Key(k[0].key()), Qt::AltModifier);
        // Waits as long as a busy machine may need; an opened menu ends the wait at once.
        const bool opened = QTest::qWaitFor([&] { return title->menu()->isVisible(); }, 10000);
        EXPECT_TRUE(opened) << name << ": " << k.toString().toStdString() << " for " << title->text().toStdString();
        // Escape closes the menu and a second one leaves the menu bar, as a user would.
        if (opened)
            QTest::keyClick(title->menu(), Qt::Key_Escape);
        if (bar->activeAction())
            QTest::keyClick(bar, Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return !title->menu()->isVisible() && !bar->activeAction(); }, 10000);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 20000)) << name;
    }
}

} // namespace menuletters
