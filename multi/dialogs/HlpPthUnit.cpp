// HlpPthUnit.cpp - the controller's path dialog.
#include "HlpPthUnit.h"

#include "EncodedLengthLimit.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SlotSettings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmulti {

TfrmHelpPath::TfrmHelpPath(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelpPath"));
    setWindowTitle(QStringLiteral("Setup Path"));
    Label1 = new QLabel(QStringLiteral("Path Name :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    // The edit accepts at most PathBytes encoded bytes, so OK's copy fits PathBuffer along with
    // its NUL.
    hal::LimitEncodedLength(Edit1, PathBytes);

    auto *top = new QVBoxLayout(this);
    auto *path = new QHBoxLayout;
    path->addWidget(Label1);
    path->addWidget(Edit1, 1);
    top->addLayout(path);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // These three arrays run in parallel; a button's index is both its Tag and the value btnCntrl
    // receives.
    const char *names[] = {"Button1", "Button2", "Button3"};
    const QString captions[] = {QStringLiteral("OK"), QStringLiteral("CANCEL"), QStringLiteral("Ref. ...")};
    QPushButton **buttons[] = {&Button1, &Button2, &Button3};
    for (int tag = 0; tag < 3; ++tag) {
        auto *b = new QPushButton(captions[tag], this);
        b->setObjectName(QString::fromLatin1(names[tag]));
        b->setProperty("Tag", tag);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, tag] { btnCntrl(tag); });
        row->addWidget(b);
        *buttons[tag] = b;
    }
    // Enter presses OK. AutoDefault is off on all three buttons, so focusing CANCEL or Ref. does
    // not make Enter press them.
    Button1->setDefault(true);
    top->addLayout(row);
}

// Every show reloads the edit from PathBuffer and sets Accepted to 0, so closing or cancelling
// leaves 0.
void TfrmHelpPath::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmHelpPath::ShowBuffer()
{
    const QString path = QString::fromStdString(hal::GetText(PathBuffer));
    Edit1->setText(path);
    Edit1->setToolTip(path);
}

void TfrmHelpPath::FormShow()
{
    ShowBuffer();
    Accepted = 0;
}

void TfrmHelpPath::btnCntrl(int tag)
{
    switch (tag) {
    case 0:
        // Only OK stores the edit into PathBuffer; CANCEL leaves PathBuffer as it was.
        hal::SetText(PathBuffer, Edit1->text().toStdString());
        Accepted = 1;
        accept();
        break;
    case 1:
        Accepted = 0;
        reject();
        break;
    case 2: {
        // The folder is chosen by browsing to it and confirming any file name there; the
        // process's current folder is left alone.
        const QString start = hal::JoinPath(QString::fromStdString(hal::GetText(PathBuffer)), DefaultName);
        // The save dialog opens at PathBuffer's folder, offering DefaultName. An empty result
        // (cancelled) changes nothing.
        const QString chosen = win::CurrentPrompter().SaveFileName(windowTitle(), start, hal::DialogFilter(Filter));
        if (chosen.isEmpty())
            return;
        // The chosen file's folder replaces PathBuffer and then the edit, discarding anything
        // typed there. The dialog stays open with Accepted unchanged.
        hal::SetText(PathBuffer, QFileInfo(chosen).absolutePath().toStdString());
        ShowBuffer();
        break;
    }
    default:
        break;
    }
}

} // namespace halmulti
