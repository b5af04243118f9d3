// HlpPthUnit.cpp - TfrmHelpPath, the path entry dialog.
#include "HlpPthUnit.h"

#include "Forms.h"
#include "Prompter.h"
#include "SetDirUnit.h"
#include "SlotSettings.h"
#include "UiTexts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {
namespace {
// Passes the field's size so GetText is given the fixed char array's bound.
QString FieldText(const char *field, std::size_t width) { return QString::fromStdString(hal::GetText(field, width)); }
} // namespace

TfrmHelpPath::TfrmHelpPath(QWidget *parent, TfrmSetDir *chooser)
    : QDialog(parent), Chooser(chooser ? chooser : frmSetDir)
{
    setObjectName(QStringLiteral("frmHelpPath"));
    setWindowTitle(UiTextOf(UiText::HelpPathTitle));
    Label1 = new QLabel(UiTextOf(UiText::HelpPathName), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(300);
    Button1 = new QPushButton(UiTextOf(UiText::HelpPathRefer), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(UiTextOf(UiText::CancelButton), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *top = new QVBoxLayout(this);
    auto *path = new QHBoxLayout;
    path->addWidget(Label1);
    path->addWidget(Edit1, 1);
    path->addWidget(Button1);
    top->addLayout(path);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    top->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TfrmHelpPath::showEvent(QShowEvent *event)
{
    // FormShow runs on every show, so Params filled in by the caller before each run are loaded
    // each time.
    QDialog::showEvent(event);
    FormShow();
}

void TfrmHelpPath::FormShow()
{
    const QString path = FieldText(Params.Path, sizeof Params.Path);
    Edit1->setText(path);
    Edit1->setToolTip(path);
    // Result starts at 0, so any close other than OK reports 0.
    Params.Result = 0;
}

void TfrmHelpPath::Button1Click()
{
    if (!Chooser)
        return;
    // The chooser starts on the edit's folder when there is one (the process's current folder is
    // left alone: relative names of this program resolve against its start folder).
    const QString edit = Edit1->text();
    // The chooser opens in the edit's text when it names an existing folder. An empty edit, a file
    // path or a missing folder opens FallbackDir instead.
    Chooser->InitialDir = !edit.isEmpty() && QFileInfo(edit).isDir() ? edit : FieldText(Params.FallbackDir, sizeof Params.FallbackDir);
    Chooser->SetFilter(Params.Filter);
    Chooser->FileMode = Params.FileMode;
    // Each caption field is read with its 16-byte width. Indices 0..4 go to the window title, then
    // Label7, Label6, Label1 and Label2 in that order.
    Chooser->setWindowTitle(FieldText(Params.SetDirCaptions[0], 16));
    Chooser->Label7->setText(FieldText(Params.SetDirCaptions[1], 16));
    Chooser->Label6->setText(FieldText(Params.SetDirCaptions[2], 16));
    Chooser->Label1->setText(FieldText(Params.SetDirCaptions[3], 16));
    Chooser->Label2->setText(FieldText(Params.SetDirCaptions[4], 16));
    // ExecModal returns once the chooser closes, and FormActivate then reads the chooser's state.
    win::CurrentPrompter().ExecModal(*Chooser);
    FormActivate();
}

void TfrmHelpPath::FormActivate()
{
    if (!Chooser)
        return;
    // Nothing is taken unless the chooser was accepted. Even then, the edit's text only changes
    // when Closed is 1, while the tooltip always shows the chosen folder.
    if (Chooser->Accepted == 1) {
        Edit1->setToolTip(Chooser->InitialDir);
        if (Chooser->Closed == 1)
            Edit1->setText(Chooser->InitialDir);
        // Only file mode copies the chooser's file name into Params.FileName.
        if (Params.FileMode == 1)
            hal::SetText(Params.FileName, Chooser->FNameEdit->text().toStdString());
    }
    // Closed is cleared after every browse, so the next browse does not see a stale 1.
    Chooser->Closed = 0;
}

void TfrmHelpPath::OKBtnClick()
{
    // Params.Path is written only here. Cancel leaves it exactly as the caller set it.
    hal::SetText(Params.Path, Edit1->text().toStdString());
    Params.Result = 1;
    accept();
}

void TfrmHelpPath::CancelBtnClick()
{
    Params.Result = 0;
    reject();
}

} // namespace halmon
