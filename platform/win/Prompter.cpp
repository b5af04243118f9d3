// Prompter.cpp - the Qt prompter, the scripted prompter and the installed-prompter switch.
#include "Prompter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

namespace win {
namespace {

// The installed prompter, not owned; null means the Qt default.
Prompter *Installed = nullptr;

// Built on first call and kept until the program ends, so every caller without an installed
// prompter shares one instance.
QtPrompter &QtDefault()
{
    static QtPrompter prompter;
    return prompter;
}

} // namespace

Prompter::~Prompter() = default;

Prompter &CurrentPrompter() { return Installed ? *Installed : QtDefault(); }

void InstallPrompter(Prompter *prompter) { Installed = prompter; }

MsgButton QtPrompter::MessageBox(MsgIcon icon, const QString &title, const QString &text, unsigned buttons)
{
    QMessageBox::Icon qi = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::Critical: qi = QMessageBox::Critical; break;
    case MsgIcon::Information: qi = QMessageBox::Information; break;
    case MsgIcon::Warning: qi = QMessageBox::Warning; break;
    case MsgIcon::Question: qi = QMessageBox::Question; break;
    case MsgIcon::None: break;
    }
    // Only the four known bits are mapped; any other bits in `buttons` are ignored.
    QMessageBox::StandardButtons qb;
    if (buttons & BtnOk) qb |= QMessageBox::Ok;
    if (buttons & BtnCancel) qb |= QMessageBox::Cancel;
    if (buttons & BtnYes) qb |= QMessageBox::Yes;
    if (buttons & BtnNo) qb |= QMessageBox::No;
    QMessageBox box(qi, title, text, qb);
    // Ok, Yes and No come back as pressed. Anything else, such as Cancel or a dismissed box,
    // becomes Cancel when Cancel was offered or No was not, and otherwise No. So a Yes|No box
    // answers BtnNo, and an Ok-only box answers BtnCancel.
    switch (box.exec()) {
    case QMessageBox::Ok: return BtnOk;
    case QMessageBox::Yes: return BtnYes;
    case QMessageBox::No: return BtnNo;
    default: return (buttons & BtnCancel) || !(buttons & BtnNo) ? BtnCancel : BtnNo;
    }
}

bool QtPrompter::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    // The dialog is pre-filled with `value`, and `value` changes only when the user accepts.
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

QString QtPrompter::OpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, dir, filter);
}

QString QtPrompter::SaveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(nullptr, caption, dir, filter);
}

QString QtPrompter::SaveFileNameUnasked(const QString &caption, const QString &dir, const QString &filter)
{
    // DontConfirmOverwrite leaves the replace question to the caller, who may save under a
    // different name.
    return QFileDialog::getSaveFileName(nullptr, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

int QtPrompter::ExecModal(QDialog &dialog) { return dialog.exec(); }

bool QtPrompter::PrintDialog(QPrinter &printer, bool setupOnly)
{
    // Both dialogs edit `printer` in place; only an Accepted result counts as true.
    if (setupOnly) {
        QPageSetupDialog dialog(&printer);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

// The constructor remembers the previous prompter and installs itself; the destructor reinstalls
// it. Nested instances must therefore be destroyed in reverse order of construction.
StderrPrompter::StderrPrompter() : Previous(Installed) { InstallPrompter(this); }

StderrPrompter::~StderrPrompter() { InstallPrompter(Previous); }

QString StderrPrompter::Line(const QString &title, const QString &text)
{
    // Empty parts are dropped together with their separators. With application name "HALMULTI",
    // title "Error" and text "a\nb", the line is "HALMULTI: Error: a b".
    QString line = QCoreApplication::applicationName();
    if (!line.isEmpty())
        line += QStringLiteral(": ");
    if (!title.isEmpty())
        line += title + QStringLiteral(": ");
    line += text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

MsgButton StderrPrompter::MessageBox(MsgIcon, const QString &title, const QString &text, unsigned buttons)
{
    std::fprintf(stderr, "%s\n", Line(title, text).toLocal8Bit().constData());
    // The flush puts the line out at once, even if the program ends right after.
    std::fflush(stderr);
    // Only a box whose sole button is Ok counts as acknowledged. Otherwise the same dismissal rule
    // as the Qt box applies, so Yes|No gives BtnNo.
    if (buttons == BtnOk)
        return BtnOk;
    return (buttons & BtnCancel) || !(buttons & BtnNo) ? BtnCancel : BtnNo;
}

bool StderrPrompter::InputQuery(const QString &, const QString &, QString &) { return false; }

QString StderrPrompter::OpenFileName(const QString &, const QString &, const QString &) { return {}; }

QString StderrPrompter::SaveFileName(const QString &, const QString &, const QString &) { return {}; }

QString StderrPrompter::SaveFileNameUnasked(const QString &, const QString &, const QString &) { return {}; }

int StderrPrompter::ExecModal(QDialog &dialog)
{
    // The dialog's own result is set too, so code that reads result() afterwards sees Rejected.
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
}

bool StderrPrompter::PrintDialog(QPrinter &, bool) { return false; }

ScriptedPrompter::ScriptedPrompter() : Previous(Installed) { InstallPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { InstallPrompter(Previous); }

// An empty queue yields a default Answer: BtnCancel, Accept false, empty Text, Result 0
// (QDialog::Rejected), no Fill and one copy.
ScriptedPrompter::Answer ScriptedPrompter::Next()
{
    if (Answers.empty())
        return Answer{};
    Answer a = std::move(Answers.front());
    Answers.pop_front();
    return a;
}

MsgButton ScriptedPrompter::MessageBox(MsgIcon icon, const QString &title, const QString &text, unsigned buttons)
{
    // Every method records its question before consuming one answer, so Asked[i] pairs with the
    // i-th answer pushed.
    Asked.push_back({QStringLiteral("message"), icon, title, text, buttons, {}});
    return Next().Button;
}

bool ScriptedPrompter::InputQuery(const QString &caption, const QString &prompt, QString &value)
{
    // The question records the pre-filled value before it may be overwritten.
    Asked.push_back({QStringLiteral("input"), MsgIcon::None, caption, prompt, 0, value});
    const Answer a = Next();
    if (a.Accept)
        value = a.Text;
    return a.Accept;
}

QString ScriptedPrompter::OpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // For file dialogs, the filter goes in Text and the start folder in Value.
    Asked.push_back({QStringLiteral("open"), MsgIcon::None, caption, filter, 0, dir});
    return Next().Text;
}

QString ScriptedPrompter::SaveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    // AsksReplace is true here and false for SaveFileNameUnasked; it is the only difference
    // between the two records.
    Asked.push_back({QStringLiteral("save"), MsgIcon::None, caption, filter, 0, dir, true});
    return Next().Text;
}

QString ScriptedPrompter::SaveFileNameUnasked(const QString &caption, const QString &dir, const QString &filter)
{
    Asked.push_back({QStringLiteral("save"), MsgIcon::None, caption, filter, 0, dir, false});
    return Next().Text;
}

int ScriptedPrompter::ExecModal(QDialog &dialog)
{
    // Fill runs before the result is set, so a test can put values into the form's fields as a
    // user would before closing.
    Asked.push_back({QStringLiteral("modal"), MsgIcon::None, dialog.windowTitle(), dialog.metaObject()->className(), 0, {}});
    Answer a = Next();
    if (a.Fill)
        a.Fill(dialog);
    dialog.setResult(a.Result);
    return a.Result;
}

bool ScriptedPrompter::PrintDialog(QPrinter &printer, bool setupOnly)
{
    Asked.push_back({setupOnly ? QStringLiteral("printsetup") : QStringLiteral("print"), MsgIcon::None,
                     printer.docName(), {}, 0, {}});
    const Answer a = Next();
    // Copies and an output file are applied only to an accepted print dialog, never to the set-up
    // dialog. A non-empty Text switches the printer to PDF output into that file.
    if (a.Accept && !setupOnly) {
        printer.setCopyCount(a.Copies);
        if (!a.Text.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(a.Text);
        }
    }
    return a.Accept;
}

} // namespace win
