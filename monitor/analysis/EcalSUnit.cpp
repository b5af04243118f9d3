// EcalSUnit.cpp - TfrmEcalS, the 2-point energy calibration window.
#include "EcalSUnit.h"

#include "CalcUnit.h"
#include "ComUnit.h"
#include "DialogButtons.h"
#include "Forms.h"
#include "NumericEditGuard.h"
#include "Prompter.h"
#include "TextLines.h"
#include "UiTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace halmon {

// B is the slope (E2 - E1) / (c2 - c1), C the intercept through the first point using the rounded
// B; e.g. (ch 50, E 100) and (ch 150, E 300) give B = 2 and C = 0. Equal channels return false and
// leave b and c unchanged.
bool TwoPointCalibration(double e1, double c1, double e2, double c2, float &b, float &c)
{
    if (c1 == c2)
        return false;
    b = float((e2 - e1) / (c2 - c1));
    c = float(e1 - double(b) * c1);
    return true;
}

TfrmEcalS::TfrmEcalS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEcalS"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    MarkerCh.fill(-1);
    auto *v = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    hal::NumericEditOptions energy;
    energy.Accept = hal::NumericEditOptions::Syntax::SignedDecimal;
    energy.EnterMovesFocus = true;
    hal::NumericEditOptions channel = energy;
    channel.Accept = hal::NumericEditOptions::Syntax::Digits;
    // Builds one grid row: label in column 0, the guarded edit in column 1 and, when a button
    // pointer is given, a cursor button in column 2.
    auto row = [&](int r, QLabel *&label, const char *labelName, QLineEdit *&edit,
                   const char *editName, int max, const hal::NumericEditOptions &o, QPushButton **button,
                   const char *buttonName) {
        label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        grid->addWidget(label, r, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(max);
        edit->setMinimumWidth(90);
        hal::NumericEditGuard::Attach(edit, o);
        grid->addWidget(edit, r, 1);
        if (button) {
            *button = new QPushButton(this);
            (*button)->setObjectName(QString::fromLatin1(buttonName));
            grid->addWidget(*button, r, 2);
        }
    };
    // Rows 0 and 2 take signed decimal energies up to 10 characters; rows 1 and 3 take channels of
    // at most 4 digits and carry the buttons that copy the cursor channel.
    row(0, Label1, "Label1", Edit1, "Edit1", 10, energy, nullptr, nullptr);
    row(1, Label2, "Label2", Edit2, "Edit2", 4, channel, &Button1, "Button1");
    row(2, Label3, "Label3", Edit3, "Edit3", 10, energy, nullptr, nullptr);
    row(3, Label4, "Label4", Edit4, "Edit4", 4, channel, &Button2, "Button2");
    v->addLayout(grid);
    // OK and Cancel come from the shared button row helper; only the two cursor buttons are
    // connected here.
    const hal::OkCancelButtons buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
    connect(Button1, &QPushButton::clicked, this, &TfrmEcalS::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmEcalS::Button2Click);
    ApplyUiTexts();
}

void TfrmEcalS::ApplyUiTexts()
{
    setWindowTitle(UiTextOf(UiText::EcalSTitle));
    Label1->setText(UiTextOf(UiText::EcalSLowEnergy));
    Label2->setText(UiTextOf(UiText::EcalSPeakCh));
    Label3->setText(UiTextOf(UiText::EcalSHighEnergy));
    Label4->setText(UiTextOf(UiText::EcalSPeakCh));
    Button1->setText(UiTextOf(UiText::EcalChnSet));
    Button2->setText(UiTextOf(UiText::EcalChnSet));
    CancelBtn->setText(UiTextOf(UiText::CancelButton));
}

void TfrmEcalS::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmEcalS::FormShow()
{
    // Without markers the edits keep what they held.
    if (UseMarkers != '1')
        return;
    QStringList channels;
    for (int32_t ch : MarkerCh)
        if (ch != -1)
            channels << QString::asprintf("%4d", ch);
    // Ascending byte order, as the texts stand (" 120" before " 900").
    std::sort(channels.begin(), channels.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    // The two lowest marker channels fill the lower and upper peak channels; the energies are left
    // to the user.
    if (channels.size() > 0)
        Edit2->setText(channels[0]);
    if (channels.size() > 1)
        Edit4->setText(channels[1]);
}

void TfrmEcalS::Button1Click()
{
    // Copies the shared cursor channel into the lower peak's channel; without ComData nothing
    // happens.
    if (ComData)
        Edit2->setText(QString::number(ComData->CursorCh));
}

void TfrmEcalS::Button2Click()
{
    // Same as Button1Click, for the upper peak's channel.
    if (ComData)
        Edit4->setText(QString::number(ComData->CursorCh));
}

void TfrmEcalS::OKBtnClick()
{
    if (!ComData)
        return;
    double e1 = 0, c1 = 0, e2 = 0, c2 = 0;
    // All four fields must start with a number; any that does not gives one warning, nothing is
    // stored and the window stays open.
    if (!LeadingNumber(Edit1->text(), e1) || !LeadingNumber(Edit2->text(), c1) || !LeadingNumber(Edit3->text(), e2) ||
        !LeadingNumber(Edit4->text(), c2)) {
        CalcMessage(win::MsgIcon::Warning, EcalMessage(UiTextOf(UiText::EcalNeedAll)));
        return;
    }
    float b = 0, c = 0;
    if (!TwoPointCalibration(e1, c1, e2, c2, b, c)) {
        CalcMessage(win::MsgIcon::Warning, EcalMessage(UiTextOf(UiText::EcalSameChannels)));
        return;
    }
    TComData &d = *ComData;
    // The caller's Slot is clamped into 0..SlotCount-1 before indexing.
    hal::SlotSettings &slot = d.Slots[std::size_t(std::clamp<int>(Slot, 0, SlotCount - 1))];
    for (hal::SlotSettings *s : {&slot, &d.McaSetup}) {
        // A = 0 makes the calibration linear; the same B and C go into the slot and McaSetup.
        s->EnergyA = 0;
        s->EnergyB = b;
        s->EnergyC = c;
    }
    d.RedrawAll = 1;
    close();
}

} // namespace halmon
