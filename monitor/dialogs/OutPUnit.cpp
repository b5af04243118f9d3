// OutPUnit.cpp - the text file output options dialog.
#include "OutPUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace halmon {

TfrmOutPDlg::TfrmOutPDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmOutPDlg"));
    setWindowTitle(QStringLiteral("OutPut Parameter"));
    // Each box starts checked and sits at x 8, with rows 24 px apart (y 8, 32, 56), so all three
    // options are on until the user clears one.
    auto check = [this](const char *name, const QString &caption, int y) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        b->setGeometry(8, y, 128, 20);
        return b;
    };
    chkbxHead = check("chkbxHead", QStringLiteral("Header"), 8);
    chkbxRow = check("chkbxRow", QStringLiteral("one Row list"), 32);
    chkbxChn = check("chkbxChn", QStringLiteral("Add ch number"), 56);
    connect(chkbxHead, &QCheckBox::clicked, this, &TfrmOutPDlg::chkbxHeadClick);
    connect(chkbxRow, &QCheckBox::clicked, this, &TfrmOutPDlg::chkbxRowClick);
    connect(chkbxChn, &QCheckBox::clicked, this, &TfrmOutPDlg::chkbxChnClick);

    GroupBox2 = new QGroupBox(QStringLiteral("Compress Rate"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(144, 4, 120, 76);
    // Each combo lists the rates 1 to 64 in order, so item index 0 shows "1" and the index is
    // always the rate minus one.
    auto combo = [this](const char *name, const QString &caption, int y) {
        auto *l = new QLabel(caption, GroupBox2);
        l->setGeometry(8, y, 48, 20);
        auto *c = new QComboBox(GroupBox2);
        c->setObjectName(QString::fromLatin1(name));
        for (int i = 1; i <= 64; ++i)
            c->addItem(QString::number(i));
        c->setCurrentIndex(0);
        c->setGeometry(56, y, 56, 22);
        return c;
    };
    cmbbxXCmp = combo("cmbbxXCmp", QStringLiteral("X Axis"), 20);
    cmbbxYCmp = combo("cmbbxYCmp", QStringLiteral("Y Axis"), 46);
    connect(cmbbxXCmp, &QComboBox::currentIndexChanged, this, &TfrmOutPDlg::cmbbxXCmpChange);
    connect(cmbbxYCmp, &QComboBox::currentIndexChanged, this, &TfrmOutPDlg::cmbbxYCmpChange);

    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The "Tag" property is what BtnCntrl tests: 1 marks OK and 2 marks Cancel.
    Button1->setProperty("Tag", 1);
    Button1->setDefault(true);
    Button1->setGeometry(144, 88, 56, 25);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setProperty("Tag", 2);
    Button2->setGeometry(208, 88, 56, 25);
    for (QPushButton *b : {Button1, Button2})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnCntrl(b); });
    resize(272, 120);
}

int32_t TfrmOutPDlg::Checked(const QCheckBox *box) { return box->isChecked() ? 1 : 0; }

void TfrmOutPDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so a dialog without the compress group is already
    // narrowed when it first appears.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmOutPDlg::FormShow()
{
    // With ShowCompress at 0, the compress group is hidden and both buttons move under the check
    // boxes (x 4 and 70, each 61 wide). The width shrinks to 144, which is the right edge of the
    // check-box column.
    if (ShowCompress != 0)
        return;
    GroupBox2->hide();
    Button1->setGeometry(4, Button1->y(), 61, Button1->height());
    Button2->setGeometry(70, Button2->y(), 61, Button2->height());
    resize(144, height());
}

void TfrmOutPDlg::BtnCntrl(QObject *sender)
{
    // Accepted is cleared first, so every path except a Tag of 1 ends with 0. Header, OneRowList
    // and ChannelNumbers change only on OK, so Cancel leaves the earlier values.
    Accepted = 0;
    // A null sender or any Tag other than 1 ends in reject().
    if (sender && sender->property("Tag").toInt() == 1) {
        Header = Checked(chkbxHead);
        OneRowList = Checked(chkbxRow);
        ChannelNumbers = Checked(chkbxChn);
        Accepted = 1;
        accept();
        return;
    }
    reject();
}

} // namespace halmon
