// OutPUnit.cpp - the text file output options dialog.
#include "OutPUnit.h"

#include "SharedTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal {

TfrmOutPDlg::TfrmOutPDlg(QWidget *parent, const OutPOptions &options)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Any nonzero value counts as ticked and is stored as 1, because the row box below is ticked
    // only on an exact 1.
    OneRowList = options.OneRowList != 0 ? 1 : 0;
    ShowCompress = options.ShowCompress;
    setObjectName(QStringLiteral("frmOutPDlg"));
    setWindowTitle(QStringLiteral("OutPut Parameter"));
    // Laid out, not placed: the dialog takes the size its captions need in any font.
    auto *grid = new QGridLayout(this);
    auto *checks = new QVBoxLayout;
    // Every box starts ticked, which matches Header and ChannelNumbers defaulting to 1; only the
    // row box is then set from the options.
    auto check = [this, checks](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setChecked(true);
        checks->addWidget(b);
        return b;
    };
    chkbxHead = check("chkbxHead", QStringLiteral("Header"));
    chkbxRow = check("chkbxRow", QStringLiteral("one Row list"));
    chkbxRow->setChecked(OneRowList == 1);
    chkbxChn = check("chkbxChn", QStringLiteral("Add ch number"));
    checks->addStretch(1);
    grid->addLayout(checks, 0, 0);
    connect(chkbxHead, &QCheckBox::clicked, this, &TfrmOutPDlg::chkbxHeadClick);
    connect(chkbxRow, &QCheckBox::clicked, this, &TfrmOutPDlg::chkbxRowClick);
    connect(chkbxChn, &QCheckBox::clicked, this, &TfrmOutPDlg::chkbxChnClick);

    GroupBox2 = new QGroupBox(QStringLiteral("Compress Rate"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *rates = new QGridLayout(GroupBox2);
    // Item index i holds rate i+1, so the change slots map index 0 to 1 and index 63 to 64. The
    // signals are connected after index 0 is set, so XRate and YRate stay at 1 until the user
    // picks a value.
    auto combo = [this, rates](const char *name, const QString &caption, int row) {
        rates->addWidget(new QLabel(caption, GroupBox2), row, 0);
        auto *c = new QComboBox(GroupBox2);
        c->setObjectName(QString::fromLatin1(name));
        for (int i = 1; i <= 64; ++i)
            c->addItem(QString::number(i));
        c->setCurrentIndex(0);
        rates->addWidget(c, row, 1);
        return c;
    };
    cmbbxXCmp = combo("cmbbxXCmp", QStringLiteral("X Axis"), 0);
    cmbbxYCmp = combo("cmbbxYCmp", QStringLiteral("Y Axis"), 1);
    grid->addWidget(GroupBox2, 0, 1);
    connect(cmbbxXCmp, &QComboBox::currentIndexChanged, this, &TfrmOutPDlg::cmbbxXCmpChange);
    connect(cmbbxYCmp, &QComboBox::currentIndexChanged, this, &TfrmOutPDlg::cmbbxYCmpChange);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // BtnCntrl reads this Tag: 1 accepts and reads the boxes, any other value rejects.
    Button1->setProperty("Tag", 1);
    Button1->setDefault(true);
    Button2 = new QPushButton(hal::SharedTextOf(hal::SharedText::CancelButton), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setProperty("Tag", 2);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 1, 0, 1, 2);
    // A fixed size constraint lets the dialog shrink when FormShow hides the compress group.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (QPushButton *b : {Button1, Button2})
        connect(b, &QPushButton::clicked, this, [this, b] { BtnCntrl(b); });
}

int32_t TfrmOutPDlg::Checked(const QCheckBox *box) { return box->isChecked() ? 1 : 0; }

void TfrmOutPDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so the compress group is already hidden when the window
    // first appears; repeating hide on a later show does nothing.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmOutPDlg::FormShow()
{
    if (ShowCompress != 0)
        return;
    // Without the compress group the dialog shrinks to the check boxes and the buttons.
    GroupBox2->hide();
    adjustSize();
}

// Ok reads all three boxes afresh, so the results do not rest on the clicked slots having fired.
// The rates are not read here; they follow the combo signals. Any other sender leaves Accepted at
// 0.
void TfrmOutPDlg::BtnCntrl(QObject *sender)
{
    Accepted = 0;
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

} // namespace hal
