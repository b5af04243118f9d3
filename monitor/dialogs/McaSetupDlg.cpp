// McaSetupDlg.cpp - the MCA set-up dialog.
#include "McaSetupDlg.h"

#include "ComUnit.h"
#include "DialogButtons.h"
#include "NumericEditGuard.h"
#include "UiTexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace halmon {

namespace {

// These limits bound both what the edits accept and what a commit stores. FormShow also lowers
// live values above them.
constexpr int32_t MaxPreset = 65535, MaxSweepFactor = 255, MaxDwell = 9;
constexpr int16_t MaxLld = 4095, MaxZero = 511;
// PHA unit item i shows TimeUnitNames[PhaUnitNames[i]]; for example, unit 2 shows name 8. The MCS
// list uses names 0..7 directly.
constexpr int PhaUnitNames[] = {5, 6, 8, 9}; // "1sec", "10sec", "100sec", "255sec": units 0..3
constexpr int McsUnitCount = 8;              // "10μs" .. "EXT"

// Buttons get ids 0, 1, … in item order and names such as "MCAModeGrp0". The QButtonGroup is owned
// by the box.
TRadioGroup MakeGroup(QWidget *parent, const char *name, std::initializer_list<QString> items)
{
    TRadioGroup g;
    g.Box = new QGroupBox(parent);
    g.Box->setObjectName(QString::fromLatin1(name));
    g.Buttons = new QButtonGroup(g.Box);
    auto *h = new QHBoxLayout(g.Box);
    int id = 0;
    for (const QString &item : items) {
        auto *b = new QRadioButton(item, g.Box);
        b->setObjectName(QString::fromLatin1(name) + QString::number(id));
        g.Buttons->addButton(b, id++);
        h->addWidget(b);
    }
    return g;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, int maxChars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxChars);
    // The width fits one more digit than the edit allows, plus 12 pixels. A 5-character edit is
    // six zeros wide.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(maxChars + 1, QLatin1Char('0'))) + 12);
    return e;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The integer an edit holds ("%ld"); false for an empty or unreadable text, which keeps the
// field's value.
bool ReadValue(const QLineEdit *e, int64_t &value)
{
    bool ok = false;
    // Text after the first '.' is dropped, so " 12.7 " reads as 12. An empty or non-numeric text
    // returns false, as does one with no digits before the dot.
    const qlonglong v = e->text().trimmed().section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

// Stores one value into both the live slot record and the set-up record. The value is clamped to
// [low, high], so "70000" in PresetMask stores 65535 and "0" stores 1. Unreadable text leaves both
// records untouched.
template <class T> void Commit(const QLineEdit *e, int64_t low, int64_t high, T &live, T &setup)
{
    int64_t v = 0;
    if (!ReadValue(e, v))
        return;
    live = setup = T(std::clamp(v, low, high));
}

} // namespace

// QButtonGroup::checkedId gives -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return Buttons->checkedId(); }

// An index without a button, such as -1 or 2 in a two-button group, unchecks every button.
void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = Buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // None selected: an exclusive group only lets go of its button while not exclusive.
    Buttons->setExclusive(false);
    for (QAbstractButton *b : Buttons->buttons())
        b->setChecked(false);
    Buttons->setExclusive(true);
}

TfrmMCASetup::TfrmMCASetup(TComData &data, QWidget *parent) : QDialog(parent), Data(data)
{
    setObjectName(QStringLiteral("frmMCASetup"));
    auto *v = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    Label1 = MakeLabel(this, "Label1", QStringLiteral("MCA No. :"));
    Label2 = MakeLabel(this, "Label2");
    Label3 = MakeLabel(this, "Label3", QStringLiteral("IP Address :"));
    PortLbl = MakeLabel(this, "PortLbl");
    head->addWidget(Label1, 0, 0);
    head->addWidget(Label2, 0, 1);
    head->addWidget(Label3, 1, 0);
    head->addWidget(PortLbl, 1, 1);
    v->addLayout(head);

    MCAModeGrp = MakeGroup(this, "MCAModeGrp", {QStringLiteral("1.PHA"), QStringLiteral("2.MCS")});
    MCAModeGrp.Box->setTitle(QStringLiteral("Mode"));
    StopModeGrp = MakeGroup(this, "StopModeGrp", {UiTextOf(UiText::McaRealItem), UiTextOf(UiText::McaLiveItem)});
    SetupModeGrp = MakeGroup(this, "SetupModeGrp", {QStringLiteral("0.MCSS"), QStringLiteral("1.MCSR")});
    v->addWidget(MCAModeGrp.Box);
    v->addWidget(StopModeGrp.Box);
    v->addWidget(SetupModeGrp.Box);

    auto *g = new QGridLayout;
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Memory size :"));
    MemSizCmb = new QComboBox(this);
    MemSizCmb->setObjectName(QStringLiteral("MemSizCmb"));
    Label5 = MakeLabel(this, "Label5", QStringLiteral("Time unit :"));
    TUnitComb = new QComboBox(this);
    TUnitComb->setObjectName(QStringLiteral("TUnitComb"));
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Preset time :"));
    PresetMask = MakeEdit(this, "PresetMask", 5);
    Label10 = MakeLabel(this, "Label10", QStringLiteral("Dwell time :"));
    DowelMask = MakeEdit(this, "DowelMask", 1);
    Label11 = MakeLabel(this, "Label11", QStringLiteral("Preset sweeps :"));
    PSweepMask = MakeEdit(this, "PSweepMask", 5);
    Label8 = MakeLabel(this, "Label8", UiTextOf(UiText::McaSweepFactor));
    edtSweepS = MakeEdit(this, "edtSweepS", 3);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("(1-255)"));
    lblLLD = MakeLabel(this, "lblLLD");
    edtLLD = MakeEdit(this, "edtLLD", 5);
    lblULD = MakeLabel(this, "lblULD");
    edtULD = MakeEdit(this, "edtULD", 5);
    lblZERO = MakeLabel(this, "lblZERO");
    edtZERO = MakeEdit(this, "edtZERO", 5);
    int row = 0;
    // Rows 0..8 follow this list's order. edtSweepS is the sixth pair, so it lands on row 5.
    for (auto [l, w] : std::initializer_list<std::pair<QLabel *, QWidget *>>{
             {Label4, MemSizCmb}, {Label5, TUnitComb}, {Label6, PresetMask}, {Label10, DowelMask},
             {Label11, PSweepMask}, {Label8, edtSweepS}, {lblLLD, edtLLD}, {lblULD, edtULD}, {lblZERO, edtZERO}}) {
        g->addWidget(l, row, 0);
        g->addWidget(w, row, 1);
        ++row;
    }
    // Puts the "(1-255)" note beside the sweep factor edit on row 5.
    g->addWidget(Label7, 5, 2);
    v->addLayout(g);

    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;

    hal::NumericEditGuard::AttachClamped(PresetMask, 1, MaxPreset);
    hal::NumericEditGuard::AttachClamped(edtSweepS, 1, MaxSweepFactor);
    hal::NumericEditGuard::AttachClamped(DowelMask, 1, MaxDwell);
    hal::NumericEditGuard::AttachClamped(PSweepMask, 1, MaxPreset);
    hal::NumericEditGuard::AttachClamped(edtLLD, 0, MaxLld, QStringLiteral("1"));
    hal::NumericEditGuard::AttachClamped(edtULD, 0, MaxLld, QStringLiteral("1"));
    hal::NumericEditGuard::AttachClamped(edtZERO, 0, MaxZero, QStringLiteral("1"));
    // Only a mode click rebuilds the layout. The other groups are read when the dialog is
    // accepted.
    connect(MCAModeGrp.Buttons, &QButtonGroup::idClicked, this, &TfrmMCASetup::MCAModeGrpClick);
}

bool TfrmMCASetup::HasMcs() const
{
    // Models 0 and 2 measure PHA only. Every set-up here reads and writes slot 1.
    const int16_t model = Data.Slots[1].McaModel;
    return model != 0 && model != 2;
}

void TfrmMCASetup::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmMCASetup::FormShow()
{
    // FormShow edits the live record directly. Its clamps and the forced PHA mode stay in place
    // even when the dialog is cancelled.
    hal::SlotSettings &s = Data.Slots[1];
    Accepted = 0;
    Label2->setText(QString::number(McaNo));
    PortLbl->setText(QString::fromStdString(hal::GetText(s.IpAddress)));
    StopModeGrp.SetItemIndex(s.StopMode);
    // Values beyond what the fields hold are held at their limits in the live record too.
    s.PresetTime = std::min(s.PresetTime, MaxPreset);
    PresetMask->setText(QString::number(s.PresetTime));
    if (!HasMcs())
        s.Mode = 1;
    // Mode 1 (PHA) and 2 (MCS) map to button ids 0 and 1. Any other Mode checks no button, and the
    // layout below then falls to PHA.
    MCAModeGrp.SetItemIndex(s.Mode - 1);
    s.PresetSweeps = std::min(s.PresetSweeps, MaxPreset);
    PSweepMask->setText(QString::number(s.PresetSweeps));
    s.SweepFactor = std::min(s.SweepFactor, MaxSweepFactor);
    edtSweepS->setText(QString::number(s.SweepFactor));
    SetupModeGrp.SetItemIndex(hal::McsKindNumber(s.McsKind));
    s.McsDwell = std::min<int16_t>(s.McsDwell, MaxDwell);
    DowelMask->setText(QString::number(s.McsDwell));
    lblLLD->setText(UiTextOf(UiText::McaLld));
    lblULD->setText(UiTextOf(UiText::McaUld));
    lblZERO->setText(UiTextOf(UiText::McaZero));
    edtLLD->setText(QString::number(s.Lld));
    edtULD->setText(QString::number(s.Uld));
    edtZERO->setText(QString::number(s.Zero));
    // A mode other than MCS, including none checked, lays the dialog out for PHA.
    ApplyModeLayout(MCAModeGrp.ItemIndex() == 1 ? 1 : 0);
}

// Switching mode reloads the sweep and preset texts from the live record. Edits the user has not
// committed are lost on a mode switch.
void TfrmMCASetup::ApplyModeLayout(int mode)
{
    const hal::SlotSettings &s = Data.Slots[1];
    const bool mcs = mode == 1;
    const bool zeroGain = Data.ZeroGainMode == 1;
    StopModeGrp.Box->setVisible(!mcs);
    SetupModeGrp.Box->setVisible(mcs);
    for (QWidget *w : {static_cast<QWidget *>(Label6), static_cast<QWidget *>(PresetMask)})
        w->setEnabled(!mcs);
    for (QWidget *w : std::initializer_list<QWidget *>{Label10, DowelMask, Label11, PSweepMask, Label8, Label7, edtSweepS})
        w->setEnabled(mcs);
    if (mcs) {
        PSweepMask->setText(QString::number(s.PresetSweeps));
        edtSweepS->setText(QString::number(s.SweepFactor));
    } else {
        PresetMask->setText(QString::number(s.PresetTime));
    }

    // A zero-gain model measures PHA in at most 4096 channels.
    MemSizCmb->clear();
    // Items are MemSizeCode(0..sizes-1). In zero-gain mode PHA lists one size fewer than MCS.
    const int sizes = !mcs && zeroGain ? 4 : 5;
    for (int i = 0; i < sizes; ++i)
        MemSizCmb->addItem(QString::number(hal::MemSizeCode(int16_t(i))));
    // A stored size not in the list selects the largest listed size below it (else the first), so
    // the commit always stores a listed size.
    const int channels = mcs ? s.McsChannels : s.PhaChannels;
    int pick = 0;
    // The last index whose code does not exceed the stored channel count wins. A count below every
    // listed size keeps index 0.
    for (int i = 0; i < sizes; ++i)
        if (hal::MemSizeCode(int16_t(i)) <= channels)
            pick = i;
    MemSizCmb->setCurrentIndex(pick);

    TUnitComb->clear();
    if (mcs) {
        for (int i = 0; i < McsUnitCount; ++i)
            TUnitComb->addItem(Data.TimeUnitNames[std::size_t(i)]);
        // An MCS dwell unit outside 0..7, or a PHA unit outside 0..3, selects the first item.
        TUnitComb->setCurrentIndex(s.McsDwellUnit >= 0 && s.McsDwellUnit < McsUnitCount ? s.McsDwellUnit : 0);
    } else {
        for (int n : PhaUnitNames)
            TUnitComb->addItem(Data.TimeUnitNames[std::size_t(n)]);
        TUnitComb->setCurrentIndex(s.PhaTimeUnit >= 0 && s.PhaTimeUnit <= 3 ? s.PhaTimeUnit : 0);
    }
    // The LLD, ULD and ZERO edits are enabled only in zero-gain mode. FormCloseQuery still commits
    // their texts in every mode.
    for (QWidget *w : std::initializer_list<QWidget *>{lblLLD, edtLLD, lblULD, edtULD, lblZERO, edtZERO})
        w->setEnabled(zeroGain);
}

void TfrmMCASetup::MCAModeGrpClick()
{
    if (!HasMcs()) {
        // Only PHA: choosing MCS beeps and goes back.
        if (MCAModeGrp.ItemIndex() != 0 && Data.Seams.Beep)
            Data.Seams.Beep(0);
        MCAModeGrp.SetItemIndex(0);
        return;
    }
    ApplyModeLayout(MCAModeGrp.ItemIndex() == 1 ? 1 : 0);
}

void TfrmMCASetup::OKBtnClick()
{
    // Accepted is set before FormCloseQuery, which stores nothing otherwise. The dialog has no
    // done() override, so the store happens here before accept().
    Accepted = 1;
    FormCloseQuery();
    accept();
}

void TfrmMCASetup::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

bool TfrmMCASetup::FormCloseQuery()
{
    // A cancelled dialog stores nothing.
    if (Accepted != 1)
        return true;
    hal::SlotSettings &s = Data.Slots[1];
    hal::SlotSettings &m = Data.McaSetup;
    const bool mcs = MCAModeGrp.ItemIndex() == 1;
    // s is the live slot 1 record and m the set-up record. Every value below is written to both.
    s.Mode = m.Mode = mcs ? 2 : 1;
    // An empty combo gives index -1, which is taken as 0.
    const int16_t size = hal::MemSizeCode(int16_t(std::max(MemSizCmb->currentIndex(), 0)));
    const int16_t unit = int16_t(std::max(TUnitComb->currentIndex(), 0));
    if (!mcs) {
        // With no stop-mode button checked, both records keep their stop mode.
        if (StopModeGrp.ItemIndex() >= 0)
            s.StopMode = m.StopMode = int16_t(StopModeGrp.ItemIndex());
        s.PhaChannels = m.PhaChannels = uint16_t(size);
        s.PhaTimeUnit = m.PhaTimeUnit = unit;
        Commit(PresetMask, 1, MaxPreset, s.PresetTime, m.PresetTime);
    } else {
        if (SetupModeGrp.ItemIndex() >= 0)
            s.McsKind = m.McsKind = int16_t(SetupModeGrp.ItemIndex());
        s.McsChannels = m.McsChannels = uint16_t(size);
        // MCS stores the chosen size as the PHA channel count too. Both counts then hold the same
        // listed size.
        s.PhaChannels = m.PhaChannels = uint16_t(size);
        s.McsDwellUnit = m.McsDwellUnit = unit;
        Commit(DowelMask, 1, MaxDwell, s.McsDwell, m.McsDwell);
        Commit(PSweepMask, 1, MaxPreset, s.PresetSweeps, m.PresetSweeps);
        Commit(edtSweepS, 1, MaxSweepFactor, s.SweepFactor, m.SweepFactor);
    }
    // The thresholds and zero are committed in both modes, within their limits.
    Commit(edtLLD, 0, MaxLld, s.Lld, m.Lld);
    Commit(edtULD, 0, MaxLld, s.Uld, m.Uld);
    Commit(edtZERO, 0, MaxZero, s.Zero, m.Zero);
    return true;
}

} // namespace halmon
