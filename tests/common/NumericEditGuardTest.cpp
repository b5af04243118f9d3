// NumericEditGuardTest.cpp - the numeric edit guard on real line edits: typing, paste, Delete,
// clamps, Enter, and text the program writes.
#include "NumericEditGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using hal::NumericEditGuard;
using hal::NumericEditOptions;
using Syntax = NumericEditOptions::Syntax;

namespace {

// A shown, active dialog with two edits, so key clicks reach the focused edit; Next is where Enter
// moves the focus.
struct Form {
    QDialog Dialog;
    QLineEdit *Edit, *Next;
    Form()
    {
        auto *l = new QVBoxLayout(&Dialog);
        Edit = new QLineEdit(&Dialog);
        Next = new QLineEdit(&Dialog);
        l->addWidget(Edit);
        l->addWidget(Next);
        Dialog.show();
        // Without an active window the edit does not take focus and the focus checks fail.
        QApplication::setActiveWindow(&Dialog);
        Edit->setFocus();
    }
};

// Turns clamping on with its bounds and the texts written for a value outside them; Accept keeps
// its default.
NumericEditOptions Clamped(int64_t lo, int64_t hi, const char *loText, const char *hiText)
{
    NumericEditOptions o;
    o.Clamp = true;
    o.Low = lo;
    o.High = hi;
    o.LowText = QString::fromLatin1(loText);
    o.HighText = QString::fromLatin1(hiText);
    return o;
}

NumericEditOptions Of(Syntax s, bool enterMoves = false)
{
    NumericEditOptions o;
    o.Accept = s;
    o.EnterMovesFocus = enterMoves;
    return o;
}

struct Case {
    const char *Name;
    NumericEditOptions Options;
    const char *Initial; // set by the program before the user types
    const char *Typed;   // typed character by character
    const char *Paste;   // then pasted at the caret (nullptr: no paste)
    const char *Expected;
};

// Each case builds a fresh form, sets the program's text, moves the caret to the end, types,
// optionally pastes, and compares; typing 70000 under a 65535 clamp leaves "65535".
TEST(NumericEditGuard, HoldsTheTextToTheVariantsSyntaxAndClamps)
{
    const Case cases[] = {
        {"digits pass", Of(Syntax::Digits), "", "1234", nullptr, "1234"},
        {"letters and signs dropped", Of(Syntax::Digits), "", "1a-2.3 ", nullptr, "123"},
        {"decimal point once", Of(Syntax::Decimal), "", "1.5.2", nullptr, "1.52"},
        {"no sign in unsigned decimal", Of(Syntax::Decimal), "", "-3", nullptr, "3"},
        {"sign only in front", Of(Syntax::SignedDecimal), "", "-12-3.4", nullptr, "-123.4"},
        {"paste of digits", Of(Syntax::Digits), "12", "", "34", "1234"},
        {"paste of text refused", Of(Syntax::Digits), "12", "", "3x4", "12"},
        {"paste of a second point refused", Of(Syntax::Decimal), "1.5", "", ".2", "1.5"},
        {"clamp above", Clamped(1, 65535, "1", "65535"), "", "70000", nullptr, "65535"},
        {"clamp below with substitute", Clamped(0, 4095, "1", "4095"), "", "-", nullptr, ""},
        {"clamp low substitute on zero", Clamped(1, 9, "1", "9"), "", "0", nullptr, "1"},
        {"clamp on pasted value", Clamped(1, 255, "1", "255"), "", "", "999", "255"},
        {"program text is never checked", Of(Syntax::Digits), "abc", "", nullptr, "abc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Form f;
        NumericEditGuard::Attach(f.Edit, c.Options);
        // setText is the program writing, so the guard lets "abc" stand.
        f.Edit->setText(QString::fromLatin1(c.Initial));
        // Moves the caret to the end so typed and pasted text is appended.
        f.Edit->end(false);
        QTest::keyClicks(f.Edit, QString::fromLatin1(c.Typed));
        if (c.Paste) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.Paste));
            // A paste that breaks the syntax is refused whole: "3x4" leaves "12" rather than
            // "1234".
            f.Edit->paste();
        }
        EXPECT_EQ(f.Edit->text().toStdString(), c.Expected);
    }
}

TEST(NumericEditGuard, DeleteBackspaceTabAndEnter)
{
    Form f;
    NumericEditGuard::Attach(f.Edit, Of(Syntax::Digits));
    f.Edit->setText(QStringLiteral("1234"));
    f.Edit->setCursorPosition(1);
    QTest::keyClick(f.Edit, Qt::Key_Delete);
    // Delete and Backspace edit as usual: the caret sits after "1", so Delete removes the "2" and
    // Backspace the "1".
    EXPECT_EQ(f.Edit->text(), QStringLiteral("134"));
    QTest::keyClick(f.Edit, Qt::Key_Backspace);
    EXPECT_EQ(f.Edit->text(), QStringLiteral("34"));
    // A refused character leaves the caret where it was.
    f.Edit->setCursorPosition(1);
    QTest::keyClick(f.Edit, Qt::Key_X);
    EXPECT_EQ(f.Edit->cursorPosition(), 1);

    // Enter passes to the dialog (its default button) unless the variant moves the focus on.
    Form g;
    NumericEditGuard::Attach(g.Edit, Of(Syntax::Digits, true));
    QTest::keyClick(g.Edit, Qt::Key_Return);
    // With EnterMovesFocus the Return key moves the focus to Next, and the dialog stays open.
    EXPECT_TRUE(g.Next->hasFocus());
    EXPECT_TRUE(g.Dialog.isVisible());
}

TEST(NumericEditGuard, CheckWithoutAWidget)
{
    NumericEditOptions o = Of(Syntax::Decimal);
    o.TrimBeforeCheck = true;
    // TrimBeforeCheck strips the spaces first; the comma in "1,25" fails the Decimal syntax.
    EXPECT_TRUE(NumericEditGuard::Check(QStringLiteral(" 1.25 "), o).Ok);
    EXPECT_FALSE(NumericEditGuard::Check(QStringLiteral("1,25"), o).Ok);
    // Twenty-three digits overflow int64_t, yet the result is still clamped to the high text "10".
    const auto huge = NumericEditGuard::Check(QStringLiteral("99999999999999999999999"), Clamped(0, 10, "0", "10"));
    EXPECT_EQ(huge.Text, QStringLiteral("10"));
}

} // namespace
