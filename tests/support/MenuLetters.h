// MenuLetters.h - the Alt letters of a window's menus, for the tests that walk them: within the
// menu bar and within each menu every letter is given once.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QStringList>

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

} // namespace menuletters
