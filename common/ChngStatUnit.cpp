// ChngStatUnit.cpp - the status dialog.
#include "ChngStatUnit.h"
#include "DialogButtons.h"

#include "CodeMaps.h"
#include "EncodedLengthLimit.h"
#include "NumericEditGuard.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>
#include <limits>

namespace hal {

namespace {

// The memory sizes in combo order: a slot's channel count is shown as its position here, and the
// index read back is turned into the count again.
constexpr int ChannelEntries[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192};
// PHA time unit i is shown with entry PhaUnitNames[i] of the options' time unit names; e.g. unit 2
// shows name 8.
constexpr int PhaUnitNames[] = {5, 6, 8, 9};  // "1sec", "10sec", "100sec", "255sec": units 0..3
// MCS dwell units use names 0 to 8 directly: the unit number is the combo index.
constexpr int McsUnitCount = 9;               // names 0 .. 8
constexpr int Int16Chars = 6, Int32Chars = 11, RealChars = 13; // "-32768", "-2147483648", "-1.234567E+00"
constexpr int EnergyUnitChars = 3, CommentBytes = 63; // the comment field holds 63 bytes of UTF-8
constexpr double PresetLimit = 2000000000.0;
// The dynamic property that holds the text or index a control was last filled with.
const char *const ShownProperty = "ShownValue";

// e.g. 2048 gives 5; a count not in the list gives -1, which leaves the combo box with no current
// item.
int ChannelEntry(int channels)
{
    for (int i = 0; i < int(std::size(ChannelEntries)); ++i)
        if (ChannelEntries[i] == channels)
            return i;
    return -1;
}

// The value a control showed when it was last filled; a control whose value still equals it
// was not changed by the user.
void MarkShown(QLineEdit *e, const QString &text)
{
    e->setText(text);
    e->setProperty(ShownProperty, text);
}
void MarkShown(QComboBox *c, int index)
{
    c->setCurrentIndex(index);
    c->setProperty(ShownProperty, index);
}
bool Changed(const QLineEdit *e) { return e->text() != e->property(ShownProperty).toString(); }
// No current item (-1) never counts as a change, so a slot value that was not in the list is kept.
bool Changed(const QComboBox *c) { return c->currentIndex() >= 0 && c->currentIndex() != c->property(ShownProperty).toInt(); }

// The leading decimal number of a text ("%lf"); false when there is none.
bool ReadReal(const QString &text, double &value)
{
    // strtod reads only the leading number, so "12.5 s" gives 12.5; the trimmed text may start
    // with blanks no longer.
    const std::string s = text.trimmed().toStdString();
    char *end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Text with no number, and infinity or NaN (e.g. "1e999"), leave the field untouched.
    if (end == s.c_str() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

template <class T> bool ReadInt(const QString &text, T &field)
{
    double v = 0;
    if (!ReadReal(text, v))
        return false;
    // Truncates toward zero, then clamps into T's range: "-3.9" gives -3, and "70000" into an
    // int16_t gives 32767.
    field = T(std::clamp(std::trunc(v), double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
    return true;
}

// Up to three numbers of a date or time text, split at '/', ',', '.', ':' and blanks; a missing
// or unreadable part keeps its field.
void ReadParts(const QString &text, int16_t *a, int16_t *b, int16_t *c)
{
    static const QRegularExpression separators(QStringLiteral("[/,.: ]+"));
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    int16_t *fields[] = {a, b, c};
    // Parts past the third are ignored, and ReadInt's result is ignored, so "12/5" sets only the
    // first two fields.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        ReadInt(parts[i], *fields[i]);
}

// One digit, six decimals and an exponent: a negative value takes 13 characters, RealChars.
QString RealText(float v) { return QString::asprintf("%9.6E", double(v)); }

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, int maxChars)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxChars);
    // The width fits up to 24 zeros plus a margin, so longer fields are not drawn wider than 24
    // digits.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(maxChars, 24), QLatin1Char('0'))) + 12);
    return e;
}

} // namespace

QString StartDateText(const SlotSettings &s)
{
    // The year's width follows its size: 5 shows as "05", 123 as "123", larger years as four
    // digits.
    const char *format = s.StartYear < 100 ? "%02d/%02d/%02d" : s.StartYear < 1000 ? "%03d/%02d/%02d" : "%04d/%02d/%02d";
    return QString::asprintf(format, s.StartYear, s.StartMonth, s.StartDay);
}

TChngStatDlg::TChngStatDlg(const ChngStatOptions &options, QWidget *parent) : QDialog(parent), Opt(options)
{
    setObjectName(QStringLiteral("ChngStatDlg"));
    setWindowTitle(QStringLiteral("ｽﾃｰﾀｽﾃﾞｰﾀの変更"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("MCA No."));
    MaskEdit1 = MakeEdit(this, "MaskEdit1", Int16Chars);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Mode"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("PHA"), QStringLiteral("MCS")});
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Memory size"));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    for (int c : ChannelEntries)
        ComboBox3->addItem(QString::number(c));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Time unit"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Label5 = MakeLabel(this, "Label5", QString());
    ComboBox4 = new QComboBox(this);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Preset Time"));
    MaskEdit2 = MakeEdit(this, "MaskEdit2", Int32Chars);
    Label14 = MakeLabel(this, "Label14", QStringLiteral("Dwell"));
    MaskEdit7 = MakeEdit(this, "MaskEdit7", Int16Chars);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("Live time"));
    MaskEdit3 = MakeEdit(this, "MaskEdit3", Int32Chars);
    Label8 = MakeLabel(this, "Label8", QStringLiteral("Real time"));
    MaskEdit4 = MakeEdit(this, "MaskEdit4", Int32Chars);
    Label9 = MakeLabel(this, "Label9", QStringLiteral("Start date / time"));
    // Room for three 16-bit numbers and the two separators.
    MaskEdit5 = MakeEdit(this, "MaskEdit5", 3 * Int16Chars + 2);
    MaskEdit6 = MakeEdit(this, "MaskEdit6", 3 * Int16Chars + 2);
    Label10 = MakeLabel(this, "Label10", QStringLiteral("Eng=A*Ch^2+B*Ch+C A:B:C:"));
    Edit7 = MakeEdit(this, "Edit7", RealChars);
    Edit8 = MakeEdit(this, "Edit8", RealChars);
    Edit9 = MakeEdit(this, "Edit9", RealChars);
    Label11 = MakeLabel(this, "Label11", QStringLiteral("FWHM=A*sqrt(Eng)+B  A: B:"));
    Edit10 = MakeEdit(this, "Edit10", RealChars);
    Edit11 = MakeEdit(this, "Edit11", RealChars);
    Label12 = MakeLabel(this, "Label12", QStringLiteral("Energy unit"));
    Edit1 = MakeEdit(this, "Edit1", EnergyUnitChars);
    Label13 = MakeLabel(this, "Label13", QStringLiteral("Comment"));
    Edit2 = MakeEdit(this, "Edit2", CommentBytes);
    LimitEncodedLength(Edit2, CommentBytes);
    // This width replaces the one MakeEdit gave, to show 48 wide characters.
    Edit2->setMinimumWidth(Edit2->fontMetrics().horizontalAdvance(QString(48, QLatin1Char('M'))));

    int row = 0;
    // One grid row per call: the label in column 0, then its widgets in the next columns.
    auto put = [&](QLabel *l, std::initializer_list<QWidget *> ws) {
        g->addWidget(l, row, 0);
        int col = 1;
        for (QWidget *w : ws)
            g->addWidget(w, row, col++);
        ++row;
    };
    put(Label1, {MaskEdit1});
    put(Label2, {ComboBox1});
    put(Label3, {ComboBox3});
    put(Label4, {ComboBox2});
    put(Label5, {ComboBox4});
    put(Label6, {MaskEdit2});
    put(Label14, {MaskEdit7});
    put(Label7, {MaskEdit3});
    put(Label8, {MaskEdit4});
    put(Label9, {MaskEdit5, MaskEdit6});
    put(Label10, {Edit7, Edit8, Edit9});
    put(Label11, {Edit10, Edit11});
    put(Label12, {Edit1});
    g->addWidget(Label13, row, 0);
    // The comment edit spans columns 1 to 3.
    g->addWidget(Edit2, row, 1, 1, 3);

    const auto buttons = hal::AddOkCancelRow(this, v);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;

    for (QLineEdit *e : {MaskEdit1, MaskEdit2, MaskEdit3, MaskEdit4, MaskEdit7})
        NumericEditGuard::Attach(e);
    // Enter in any field moves the focus to the next control.
    for (QWidget *w : std::initializer_list<QWidget *>{MaskEdit1, ComboBox1, ComboBox3, ComboBox2, ComboBox4, MaskEdit2,
                                                       MaskEdit7, MaskEdit3, MaskEdit4, MaskEdit5, MaskEdit6, Edit7,
                                                       Edit8, Edit9, Edit10, Edit11, Edit1, Edit2})
        w->installEventFilter(this);
    // activated comes only from the user's choice, not from MarkShown's setCurrentIndex, so
    // filling the dialog does not run ComboBox1Change.
    connect(ComboBox1, &QComboBox::activated, this, &TChngStatDlg::ComboBox1Change);
}

// Return and Enter are consumed here, so they never reach the dialog's own key handling; the focus
// moves on instead.
bool TChngStatDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

SlotSettings *TChngStatDlg::Record() const
{
    // Null when there is no slot array or Slot is out of range; CopySlotStatus then does nothing.
    if (!Opt.Slots || Slot < 0 || Slot >= Opt.SlotCount)
        return nullptr;
    return &Opt.Slots[Slot];
}

void TChngStatDlg::CopySlotStatus(int direction)
{
    SlotSettings *rec = Record();
    if (!rec)
        return;
    // Only the fields named here are copied; any other field of SlotSettings is left as it is in
    // the target.
    auto copy = [](const SlotSettings &from, SlotSettings &to) {
        to.McaNumber = from.McaNumber;
        to.PhaChannels = from.PhaChannels;
        to.EnergyA = from.EnergyA;
        to.EnergyB = from.EnergyB;
        to.EnergyC = from.EnergyC;
        to.StartYear = from.StartYear;
        to.StartMonth = from.StartMonth;
        to.StartDay = from.StartDay;
        to.StartHour = from.StartHour;
        to.StartMinute = from.StartMinute;
        to.StartSecond = from.StartSecond;
        to.Mode = from.Mode;
        to.PhaTimeUnit = from.PhaTimeUnit;
        to.StopMode = from.StopMode;
        to.PresetTime = from.PresetTime;
        to.LiveTime = from.LiveTime;
        to.RealTime = from.RealTime;
        std::memcpy(to.EnergyUnit, from.EnergyUnit, sizeof to.EnergyUnit);
        std::memcpy(to.Comment, from.Comment, sizeof to.Comment);
        to.FwhmA = from.FwhmA;
        to.FwhmB = from.FwhmB;
        to.McsDwellUnit = from.McsDwellUnit;
        to.McsChannels = from.McsChannels;
        to.McsDwell = from.McsDwell;
        to.McsKind = from.McsKind;
        to.PresetSweeps = from.PresetSweeps;
    };
    // Direction 0 loads Work from the slot; any other value stores Work back.
    if (direction == 0) {
        copy(*rec, Work);
        return;
    }
    copy(Work, *rec);
    // When the slot edited is the setup slot, the setup record gets the same values.
    if (Slot == Opt.SetupSlot && Opt.Setup)
        copy(Work, *Opt.Setup);
}

void TChngStatDlg::showEvent(QShowEvent *event)
{
    // Each show refills the controls from the slot, so edits not committed before are dropped.
    FormShow();
    QDialog::showEvent(event);
}

void TChngStatDlg::FormShow()
{
    // Accepted reads 0 until OK is clicked in this showing.
    Accepted = 0;
    CopySlotStatus(0);
    const SlotSettings &w = Work;
    MarkShown(MaskEdit1, QString::number(w.McaNumber));
    // Mode 1 is PHA; any other value but 0, e.g. 2 or -1, is shown as MCS.
    const bool mcs = w.Mode != 1 && w.Mode != 0; // 0 reads as PHA
    MarkShown(ComboBox1, mcs ? 1 : 0);
    // The mode combo is set first, then ShowMode fills the controls whose meaning depends on it.
    ShowMode(mcs);
    MarkShown(MaskEdit5, StartDateText(w));
    MarkShown(MaskEdit6, QString::asprintf("%02d:%02d:%02d", w.StartHour, w.StartMinute, w.StartSecond));
    MarkShown(MaskEdit3, QString::number(w.LiveTime));
    MarkShown(MaskEdit4, QString::number(w.RealTime));
    MarkShown(Edit7, RealText(w.EnergyA));
    MarkShown(Edit8, RealText(w.EnergyB));
    MarkShown(Edit9, RealText(w.EnergyC));
    MarkShown(Edit10, RealText(w.FwhmA));
    MarkShown(Edit11, RealText(w.FwhmB));
    MarkShown(Edit1, QString::fromStdString(GetText(w.EnergyUnit)));
    MarkShown(Edit2, QString::fromStdString(GetText(w.Comment)));
}

void TChngStatDlg::ShowMode(bool mcs)
{
    const SlotSettings &w = Work;
    // The same two combo boxes hold PHA or MCS items, so both lists are rebuilt on each call.
    ComboBox2->clear();
    ComboBox4->clear();
    if (mcs) {
        Label5->setText(PresetTexts[2]);
        Label6->setText(PresetTexts[3]);
        // MaskEdit2 holds sweeps in MCS and the preset time in PHA; each switch marks it shown
        // again, so a value typed before a mode switch does not count as changed.
        MarkShown(MaskEdit2, QString::number(w.PresetSweeps));
        Label14->show();
        MaskEdit7->show();
        MarkShown(MaskEdit7, QString::number(w.McsDwell));
        MarkShown(ComboBox3, ChannelEntry(w.McsChannels));
        for (int i = 0; i < McsUnitCount; ++i)
            ComboBox2->addItem(Opt.TimeUnitNames[std::size_t(i)]);
        // A dwell unit outside 0..8 shows no item, and Commit then keeps the stored unit.
        MarkShown(ComboBox2, w.McsDwellUnit >= 0 && w.McsDwellUnit < McsUnitCount ? w.McsDwellUnit : -1);
        ComboBox4->addItems({QStringLiteral("MCSS"), QStringLiteral("MCSR")});
        // A McsKindNumber of 0 selects MCSS; any other result selects MCSR.
        MarkShown(ComboBox4, McsKindNumber(w.McsKind) == 0 ? 0 : 1);
    } else {
        Label5->setText(PresetTexts[0]);
        Label6->setText(PresetTexts[1]);
        MarkShown(MaskEdit2, QString::number(w.PresetTime));
        Label14->hide();
        MaskEdit7->hide();
        MarkShown(ComboBox3, ChannelEntry(w.PhaChannels));
        for (int n : PhaUnitNames)
            ComboBox2->addItem(Opt.TimeUnitNames[std::size_t(n)]);
        MarkShown(ComboBox2, w.PhaTimeUnit >= 0 && w.PhaTimeUnit < int(std::size(PhaUnitNames)) ? w.PhaTimeUnit : -1);
        ComboBox4->addItems({QStringLiteral("RTime"), QStringLiteral("LTime")});
        // A stop mode other than 0 or 1 shows no item, and is kept on commit.
        MarkShown(ComboBox4, w.StopMode == 0 || w.StopMode == 1 ? w.StopMode : -1);
    }
}

// Switching the mode refills the mode's controls from Work, dropping edits made in them under the
// other mode.
void TChngStatDlg::ComboBox1Change() { ShowMode(ComboBox1->currentIndex() == 1); }

// Only controls whose value differs from what they were filled with are read, so an untouched
// field keeps its exact stored value instead of the rounded shown text.
void TChngStatDlg::Commit()
{
    SlotSettings &w = Work;
    if (Changed(MaskEdit1))
        ReadInt(MaskEdit1->text(), w.McaNumber);
    // The mode is stored as index plus one: PHA 1, MCS 2.
    if (Changed(ComboBox1))
        w.Mode = int16_t(ComboBox1->currentIndex() + 1);
    // Which fields are read follows the mode now shown, whether or not the user changed it.
    const bool mcs = ComboBox1->currentIndex() == 1;
    // Index -1 gives 0, but then Changed is false and the count is not stored.
    const int channels = ComboBox3->currentIndex() >= 0 ? ChannelEntries[ComboBox3->currentIndex()] : 0;
    // The preset is truncated and clamped to [INT32_MIN, PresetLimit]: "3000000000" stores
    // 2000000000.
    auto readPreset = [this](int32_t &field) {
        double v = 0;
        if (Changed(MaskEdit2) && ReadReal(MaskEdit2->text(), v))
            field = int32_t(std::clamp(std::trunc(v), double(INT32_MIN), PresetLimit));
    };
    // Only the shown mode's fields are read; the other mode's fields keep their values in Work.
    if (mcs) {
        if (Changed(ComboBox3))
            w.McsChannels = uint16_t(channels);
        if (Changed(ComboBox2))
            w.McsDwellUnit = int16_t(ComboBox2->currentIndex());
        if (Changed(ComboBox4))
            w.McsKind = int16_t(ComboBox4->currentIndex());
        readPreset(w.PresetSweeps);
        if (Changed(MaskEdit7))
            ReadInt(MaskEdit7->text(), w.McsDwell);
    } else {
        if (Changed(ComboBox3))
            w.PhaChannels = uint16_t(channels);
        if (Changed(ComboBox2))
            w.PhaTimeUnit = int16_t(ComboBox2->currentIndex());
        if (Changed(ComboBox4))
            w.StopMode = int16_t(ComboBox4->currentIndex());
        readPreset(w.PresetTime);
    }
    if (Changed(MaskEdit5))
        ReadParts(MaskEdit5->text(), &w.StartYear, &w.StartMonth, &w.StartDay);
    if (Changed(MaskEdit6))
        ReadParts(MaskEdit6->text(), &w.StartHour, &w.StartMinute, &w.StartSecond);
    if (Changed(MaskEdit3))
        ReadInt(MaskEdit3->text(), w.LiveTime);
    if (Changed(MaskEdit4))
        ReadInt(MaskEdit4->text(), w.RealTime);
    const std::pair<QLineEdit *, float *> reals[] = {
        {Edit7, &w.EnergyA}, {Edit8, &w.EnergyB}, {Edit9, &w.EnergyC}, {Edit10, &w.FwhmA}, {Edit11, &w.FwhmB}};
    for (const auto &[edit, field] : reals) {
        double v = 0;
        if (Changed(edit) && ReadReal(edit->text(), v))
            *field = float(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
    }
    if (Changed(Edit1))
        SetText(w.EnergyUnit, Edit1->text().left(EnergyUnitChars).toStdString());
    if (Changed(Edit2))
        SetText(w.Comment, FitEncodedLength(Edit2->text(), CommentBytes).toStdString());
    // Work goes back to the slot, and to the setup record for the setup slot.
    CopySlotStatus(1);
}

void TChngStatDlg::OKBtnClick()
{
    // Set before Commit, so Accepted is 1 while the values are written.
    Accepted = 1;
    Commit();
    accept();
}

void TChngStatDlg::CancelBtnClick()
{
    // Nothing is stored: Work reaches the slot only through Commit.
    Accepted = 0;
    reject();
}

} // namespace hal
