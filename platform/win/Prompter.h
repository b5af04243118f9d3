// Prompter.h - the one seam for every modal question the programs ask: message boxes, input
// queries, file dialogs, modal forms and the print dialogs. Production installs nothing and gets QtPrompter, which
// shows Qt dialogs; tests install a ScriptedPrompter that records what was asked and answers from
// a queue. Nothing else in the programs calls exec() on a dialog.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QPrinter;

namespace win {

enum class MsgIcon { None, Critical, Information, Warning, Question };

// Buttons of a message box, combinable; the answer is one of them.
enum MsgButton : unsigned { BtnOk = 1, BtnCancel = 2, BtnYes = 4, BtnNo = 8 };

class Prompter {
public:
    virtual ~Prompter();
    // Shows a message box; returns the button pressed (Cancel or No when the box was dismissed).
    virtual MsgButton MessageBox(MsgIcon icon, const QString &title, const QString &text, unsigned buttons) = 0;
    // Asks for one line of text pre-filled with `value`; false when cancelled (value unchanged).
    virtual bool InputQuery(const QString &caption, const QString &prompt, QString &value) = 0;
    // File dialogs; an empty result means cancelled.
    virtual QString OpenFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString SaveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    // The save dialog without its own question about replacing an existing file, for callers that
    // write another name than the one chosen (an extension added or replaced) and ask about that
    // one themselves (hal::AskSaveFileName).
    virtual QString SaveFileNameUnasked(const QString &caption, const QString &dir, const QString &filter) = 0;
    // Runs a modal form (any QDialog, print dialogs included) and returns its result code.
    virtual int ExecModal(QDialog &dialog) = 0;
    // The print dialog on `printer` (printer, copies, output file); false when cancelled. With
    // `setupOnly` the printer set-up dialog (paper and orientation) instead.
    virtual bool PrintDialog(QPrinter &printer, bool setupOnly) = 0;
};

// The prompter in force: the installed one, else the Qt one.
Prompter &CurrentPrompter();
// Installs a prompter (not owned); nullptr goes back to the Qt one.
void InstallPrompter(Prompter *prompter);

class QtPrompter : public Prompter {
public:
    MsgButton MessageBox(MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString OpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFileNameUnasked(const QString &caption, const QString &dir, const QString &filter) override;
    int ExecModal(QDialog &dialog) override;
    bool PrintDialog(QPrinter &printer, bool setupOnly) override;
};

// Asks nothing, for a program that ends on a signal and must not wait for a click: a message
// box's caption and text go to standard error as one line, and the box counts as dismissed (OK
// when that is its only button); input and file dialogs are cancelled, modal forms and print
// dialogs rejected. While it lives it is the installed prompter.
class StderrPrompter : public Prompter {
public:
    StderrPrompter();
    ~StderrPrompter() override;
    StderrPrompter(const StderrPrompter &) = delete;
    StderrPrompter &operator=(const StderrPrompter &) = delete;

    // The line a message box becomes: "PROGRAM: caption: text", the text's line breaks as spaces.
    static QString Line(const QString &title, const QString &text);

    MsgButton MessageBox(MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString OpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFileNameUnasked(const QString &caption, const QString &dir, const QString &filter) override;
    int ExecModal(QDialog &dialog) override;
    bool PrintDialog(QPrinter &printer, bool setupOnly) override;

private:
    Prompter *Previous = nullptr;
};

// Records every question and answers from a queue; an empty queue answers Cancel / false / ""
// / rejected. While it lives it is the installed prompter.
class ScriptedPrompter : public Prompter {
public:
    struct Question {
        QString Kind; // "message", "input", "open", "save", "modal", "print", "printsetup"
        MsgIcon Icon = MsgIcon::None;
        QString Title, Text; // caption and text (prompt or filter for the other kinds)
        unsigned Buttons = 0;
        QString Value; // pre-filled value of an input query, start folder of a file dialog
        bool AsksReplace = false; // a save dialog that asks itself before the chosen file is replaced
    };
    struct Answer {
        MsgButton Button = BtnCancel;           // message
        bool Accept = false;                    // input, print
        QString Text;                           // input value or file name (print: a PDF file chosen)
        int Result = 0;                         // modal result
        std::function<void(QDialog &)> Fill;    // modal: runs on the form before it "closes"
        int Copies = 1;                         // print: the copies chosen
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void Push(Answer answer) { Answers.push_back(std::move(answer)); }
    void PushButton(MsgButton b) { Answer a; a.Button = b; Push(a); }
    void PushInput(const QString &text) { Answer a; a.Accept = true; a.Text = text; Push(a); }
    void PushPrint(bool accept, int copies = 1, const QString &file = {})
    {
        Answer a;
        a.Accept = accept;
        a.Copies = copies;
        a.Text = file;
        Push(a);
    }

    std::vector<Question> Asked;
    std::deque<Answer> Answers;

    MsgButton MessageBox(MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override;
    bool InputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString OpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString SaveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    // Asked and answered as a "save" like SaveFileName, without AsksReplace.
    QString SaveFileNameUnasked(const QString &caption, const QString &dir, const QString &filter) override;
    int ExecModal(QDialog &dialog) override;
    bool PrintDialog(QPrinter &printer, bool setupOnly) override;

private:
    Answer Next();
    Prompter *Previous = nullptr;
};

} // namespace win
