// SetRMCSUnit.cpp - TfrmSetROIMCS, the ROI-MCS set-up dialog.
#include "SetRMCSUnit.h"

#include "ComUnit.h"
#include "Forms.h"
#include "HlpPthUnit.h"
#include "NumericEditGuard.h"
#include "Prompter.h"
#include "UiTexts.h"
#include "Win.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace halmon {

// Fills the path dialog's Params from the caller's folder and file name, runs it modally through
// the current prompter, and writes back only when Params.Result is 1; on any other result dir and
// fileName keep their incoming values and false is returned.
bool BrowseRoiMcsPath(QWidget *parent, QString &dir, QString &fileName)
{
    TfrmHelpPath dialog(parent);
    dialog.setWindowTitle(UiTextOf(UiText::RmcsPathTitle));
    dialog.Label1->setText(UiTextOf(UiText::RmcsPathName));
    dialog.Button1->setText(UiTextOf(UiText::RmcsPathRefer));
    // Without ComData the fallback folder handed to the dialog is an empty string.
    const QString start = ComData ? ComData->StartDir : QString();
    hal::SetText(dialog.Params.FallbackDir, start.toStdString());
    dialog.Params.Filter = QStringLiteral(
        "ROIMCS file (*.rmc)|*.rmc|Kivo format file (*.dat)|*.dat|Text file (*.asc)|*.asc|All(*.*)|*.*");
    const UiText captions[5] = {UiText::RmcsPathGroup, UiText::RmcsPathFile, UiText::RmcsPathCapacity,
                                UiText::RmcsPathUsed, UiText::RmcsPathFree};
    for (int i = 0; i < 5; ++i)
        hal::SetText(dialog.Params.SetDirCaptions[i], UiTextOf(captions[i]).toStdString());
    // Only the first 63 characters of the incoming folder reach the dialog.
    hal::SetText(dialog.Params.Path, dir.left(63).toStdString());
    hal::SetText(dialog.Params.FileName, fileName.toStdString());
    dialog.Params.FileMode = 1;
    win::CurrentPrompter().ExecModal(dialog);
    if (dialog.Params.Result != 1)
        return false;
    QString value = QString::fromStdString(hal::GetText(dialog.Params.Path));
    // Trailing slashes are stripped but one character is always kept, so "/data//" becomes "/data"
    // while "/" stays "/".
    while (value.size() > 1 && value.endsWith(QLatin1Char('/')))
        value.chop(1);
    dir = value;
    // The file name coming back is cut to 15 characters; the folder is not cut here, and
    // Button1Click cuts it afterwards.
    fileName = QString::fromStdString(hal::GetText(dialog.Params.FileName)).left(15);
    return true;
}

namespace {

// Creates a titled group box with two radio buttons parented to it, stores them in the caller's
// two-slot array, and checks out[0] so every group starts on index 0; twoColumns puts them side by
// side, otherwise they are stacked.
QGroupBox *RadioGroup(QWidget *parent, const char *name, const QString &title, const QString &a, const QString &b,
                      QRadioButton *(&out)[2], bool twoColumns)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    // The cast gives both branches of the conditional the common QBoxLayout type.
    QBoxLayout *l = twoColumns ? static_cast<QBoxLayout *>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    out[0] = new QRadioButton(a, g);
    out[1] = new QRadioButton(b, g);
    l->addWidget(out[0]);
    l->addWidget(out[1]);
    out[0]->setChecked(true);
    return g;
}

} // namespace

TfrmSetROIMCS::TfrmSetROIMCS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetROIMCS"));
    setWindowTitle(UiTextOf(UiText::RmcsTitle));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *grid = new QGridLayout;
    int row = 0;
    // The lambda captures row by reference, so each call places caption, widget and optional note
    // in columns 0, 1 and 2 of the next row, and rows appear in call order.
    auto addRow = [&](const QString &caption, QWidget *w, const QString &note = {}) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row, 1);
        if (!note.isEmpty())
            grid->addWidget(new QLabel(note, this), row, 2);
        ++row;
    };
    edtPSet = new QLineEdit(this);
    edtPSet->setObjectName(QStringLiteral("edtPSet"));
    // Five characters fit the upper limit 65000, as four fit 8192 for edtMeasCnt.
    edtPSet->setMaxLength(5);
    addRow(UiTextOf(UiText::RmcsPreset), edtPSet, QStringLiteral("(1 - 65000) "));
    TUnitComb = new QComboBox(this);
    TUnitComb->setObjectName(QStringLiteral("TUnitComb"));
    TUnitComb->addItems({QStringLiteral("1   sec"), QStringLiteral("10  sec"), QStringLiteral("100sec"),
                         QStringLiteral("255sec")});
    addRow(UiTextOf(UiText::RmcsTimeUnit), TUnitComb);
    edtMeasCnt = new QLineEdit(this);
    edtMeasCnt->setObjectName(QStringLiteral("edtMeasCnt"));
    edtMeasCnt->setMaxLength(4);
    addRow(UiTextOf(UiText::RmcsMeasCount), edtMeasCnt, QStringLiteral("(1 - 8192) "));
    // Both numeric edits get the same guard options except the upper limit, 65000 for the preset
    // and 8192 for the count, with 1 as the lower limit and the limits also given as text.
    for (auto [edit, high] : {std::pair{edtPSet, 65000}, std::pair{edtMeasCnt, 8192}}) {
        hal::NumericEditOptions o;
        o.EnterMovesFocus = true;
        o.Clamp = true;
        o.Low = 1;
        o.High = high;
        o.LowText = QStringLiteral("1");
        o.HighText = QString::number(high);
        hal::NumericEditGuard::Attach(edit, o);
    }
    edtFName = new QLineEdit(this);
    edtFName->setObjectName(QStringLiteral("edtFName"));
    edtFName->setToolTip(UiTextOf(UiText::RmcsFileHint));
    addRow(UiTextOf(UiText::RmcsFileName), edtFName);
    edtFPath = new QLineEdit(this);
    edtFPath->setObjectName(QStringLiteral("edtFPath"));
    Button1 = new QPushButton(UiTextOf(UiText::RmcsRefer), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TfrmSetROIMCS::Button1Click);
    addRow(UiTextOf(UiText::RmcsPath), edtFPath);
    // addRow has already advanced row, so row - 1 puts Button1 in column 2 of the path row.
    grid->addWidget(Button1, row - 1, 2);

    auto *groups = new QHBoxLayout;
    groups->addWidget(RadioGroup(this, "rgrpRorL", UiTextOf(UiText::RmcsStopMode), UiTextOf(UiText::RealText),
                                 UiTextOf(UiText::LiveText), rgrpRorL, false));
    groups->addWidget(RadioGroup(this, "rgrpNetGross", UiTextOf(UiText::RmcsRoiMode), QStringLiteral("NET"),
                                 QStringLiteral("GROSS"), rgrpNetGross, false));
    QGroupBox *clear = RadioGroup(this, "rgrpMDataClear", UiTextOf(UiText::RmcsClearMode),
                                  UiTextOf(UiText::RmcsContinue), UiTextOf(UiText::ClearText), rgrpMDataClear, true);
    // Every click on either clear-mode button goes to rgrpMDataClearClick, which puts the
    // selection back on index 1.
    for (QRadioButton *b : rgrpMDataClear)
        connect(b, &QRadioButton::clicked, this, &TfrmSetROIMCS::rgrpMDataClearClick);
    ckbxMCASave = new QCheckBox(UiTextOf(UiText::RmcsMcaSave), this);
    ckbxMCASave->setObjectName(QStringLiteral("ckbxMCASave"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Cancel is the default button and OK is not auto-default, so pressing Enter on a
    // button-focused dialog answers Cancel, not OK.
    CancelBtn->setDefault(true);
    OKBtn->setAutoDefault(false);
    // OK passes tag 1 and Cancel tag 0; only tag 1 sets Accepted.
    connect(OKBtn, &QPushButton::clicked, this, [this] { BtnCntrClick(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { BtnCntrClick(0); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(groups);
    v->addWidget(clear);
    v->addWidget(ckbxMCASave);
    v->addLayout(buttons);
}

// Returns 1 only when the second button is checked; otherwise 0, including when neither is.
int TfrmSetROIMCS::Selected(QRadioButton *const (&group)[2]) { return group[1]->isChecked() ? 1 : 0; }

// Any index other than 1 checks the first button, so -1 or 5 both select index 0.
void TfrmSetROIMCS::Select(QRadioButton *const (&group)[2], int index) { group[index == 1 ? 1 : 0]->setChecked(true); }

// Accepted is set to 1 before accept() and is never reset here, so the owner reads it after the
// modal run ends.
void TfrmSetROIMCS::BtnCntrClick(int tag)
{
    if (tag == 1) {
        Accepted = 1;
        accept();
    } else {
        reject();
    }
}

void TfrmSetROIMCS::rgrpMDataClearClick()
{
    // Whichever button was clicked, index 1 is checked again and a beep sounds.
    rgrpMDataClear[1]->setChecked(true);
    win::MessageBeep(0);
}

void TfrmSetROIMCS::Button1Click()
{
    QString dir = edtFPath->text();
    QString name = edtFName->text();
    if (!BrowseRoiMcsPath(this, dir, name))
        return;
    // The folder is cut to 63 characters before it is shown and passed on, whatever the chooser
    // returned.
    dir = dir.left(63);
    edtFPath->setText(dir);
    edtFPath->setToolTip(dir);
    edtFName->setText(name);
    // The choice reaches the owner immediately, before the dialog is answered with OK or Cancel.
    if (PathChosen)
        PathChosen(dir, name);
}

} // namespace halmon
