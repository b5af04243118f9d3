// MainAdc.cpp - the main window: the ADC panel (software discriminators of models 2 and 3) and
// the remaining handlers of the window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"
#include "MainWidgets.h"
#include "NumericEditGuard.h"
#include "ViewMath.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace halmon {
namespace {

// The tags index AdcEdits and AdcBars, and StoreAdcValue passes tag + 1 to SendAdcSetting, so LLD,
// ULD and ZERO go as 1, 2 and 3; AdcStep has an edit but no bar and is never sent.
constexpr int AdcLld = 0, AdcUld = 1, AdcZero = 2, AdcStep = 4;

} // namespace

// Expects a "grpROI" group whose parent has a QVBoxLayout, and a central widget with a QHBoxLayout
// holding "Panel6"; the ADC group and the vertical scroll panel are built hidden and shown only by
// their menu actions.
void TMainForm::ServeAdc()
{
    auto *grpROI = findChild<QGroupBox *>(QStringLiteral("grpROI"));
    auto *column = qobject_cast<QVBoxLayout *>(grpROI->parentWidget()->layout());
    ADCSetupGrp = new QGroupBox(grpROI->parentWidget());
    ADCSetupGrp->setObjectName(QStringLiteral("ADCSetupGrp"));
    auto *g = new QGridLayout(ADCSetupGrp);
    // Max sets each bar's range; edtADCChange repeats these limits (511 for ZERO, 4095 otherwise),
    // so the two must change together.
    const struct {
        const char *Label, *Caption, *Edit, *Bar;
        int Tag, Max;
    } rows[] = {{"Label13", "LLD", "edtLLD", "LLDScroll", AdcLld, 4095},
                {"Label14", "ULD", "edtULD", "ULDScroll", AdcUld, 4095},
                {"Label15", "ZERO", "edtZERO", "ZEROScroll", AdcZero, 511}};
    int row = 0;
    for (const auto &r : rows) {
        auto *l = new QLabel(QString::fromLatin1(r.Caption), ADCSetupGrp);
        l->setObjectName(QString::fromLatin1(r.Label));
        auto *e = new QLineEdit(ADCSetupGrp);
        e->setObjectName(QString::fromLatin1(r.Edit));
        // Four characters hold the largest value, 4095.
        e->setMaxLength(4);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16); // the bar takes the rest
        auto *b = new QScrollBar(Qt::Horizontal, ADCSetupGrp);
        b->setObjectName(QString::fromLatin1(r.Bar));
        b->setRange(0, r.Max);
        b->setSingleStep(1);
        AdcEdits[r.Tag] = e;
        AdcBars[r.Tag] = b;
        // One row per discriminator, the bar beside its edit: the panel is no taller than it must
        // be, so it fits where the ROI group stood on a small or high-dpi screen.
        g->addWidget(l, row, 0);
        g->addWidget(e, row, 1);
        g->addWidget(b, row, 2);
        ++row;
        const int tag = r.Tag;
        // A bar move writes its edit and stores and sends the value through ADCScrollChange; code
        // that sets a bar without sending blocks its signals first.
        connect(b, &QScrollBar::valueChanged, this, [this, tag](int position) { ADCScrollChange(tag, position); });
    }
    auto *stepLabel = new QLabel(QStringLiteral("STEP :"), ADCSetupGrp);
    stepLabel->setObjectName(QStringLiteral("Label16"));
    AdcEdits[AdcStep] = new QLineEdit(ADCSetupGrp);
    AdcEdits[AdcStep]->setObjectName(QStringLiteral("edtStep"));
    AdcEdits[AdcStep]->setMaxLength(3);
    AdcEdits[AdcStep]->setMaximumWidth(AdcEdits[AdcStep]->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    g->addWidget(stepLabel, row, 0);
    g->addWidget(AdcEdits[AdcStep], row, 1);
    auto *close = new QPushButton(QStringLiteral("Close(&o)"), ADCSetupGrp);
    close->setObjectName(QStringLiteral("btnADCClose"));
    g->addWidget(close, row + 1, 0, 1, 3);
    g->setColumnStretch(2, 1);
    connect(close, &QPushButton::clicked, this, &TMainForm::btnADCCloseClick);
    // textEdited fires only on typing, not on setText, so the panel filling its own edits never
    // loops back into edtADCChange.
    for (int tag : {AdcLld, AdcUld, AdcZero, AdcStep}) {
        hal::NumericEditOptions o;
        o.EnterMovesFocus = true;
        hal::NumericEditGuard::Attach(AdcEdits[tag], o);
        connect(AdcEdits[tag], &QLineEdit::textEdited, this, [this, tag] { edtADCChange(tag); });
    }
    // The panel sits right under the ROI group, whose place it takes while open.
    column->insertWidget(column->indexOf(grpROI) + 1, ADCSetupGrp);
    ADCSetupGrp->hide();
    Serve("menADC", &TMainForm::menADCClick);

    // The vertical scroll of a linear view, beside the plot.
    auto *centre = qobject_cast<QHBoxLayout *>(centralWidget()->layout());
    auto *panel6 = findChild<QWidget *>(QStringLiteral("Panel6"));
    pnlVScroll = new QWidget(centralWidget());
    pnlVScroll->setObjectName(QStringLiteral("pnlVScroll"));
    auto *vs = new QVBoxLayout(pnlVScroll);
    vs->setContentsMargins(0, 0, 0, 0);
    scrbarYScrol = new QScrollBar(Qt::Vertical, pnlVScroll);
    scrbarYScrol->setObjectName(QStringLiteral("scrbarYScrol"));
    vs->addWidget(scrbarYScrol);
    // The scroll panel goes just before Panel6, on the plot's left.
    centre->insertWidget(centre->indexOf(panel6), pnlVScroll);
    pnlVScroll->hide();
    connect(scrbarYScrol, &QScrollBar::valueChanged, this, &TMainForm::scrbarYScrolChange);
    Serve("VerticalScrollOnOff1", &TMainForm::VerticalScrollOnOff1Click);

    // The comment of the template and of the displayed slot, typed in place.
    edtCmnt->setReadOnly(false);
    // textEdited is used rather than textChanged, so a comment put in the edit by code is not
    // written back into the settings.
    connect(edtCmnt, &QLineEdit::textEdited, this, &TMainForm::edtCmntChange);
}

void TMainForm::edtCmntChange()
{
    if (!ComData)
        return;
    const QString text = edtCmnt->text();
    // The tooltip shows the whole comment when the edit is too narrow for it.
    edtCmnt->setToolTip(PlainToolTip(text));
    const std::string bytes = text.toStdString();
    // The same text goes to the template and to the slot on display.
    hal::SetText(ComData->McaSetup.Comment, bytes);
    hal::SetText(ComData->Slots[std::size_t(std::clamp(ComData->CurSlot, 0, SlotCount - 1))].Comment, bytes);
}

void TMainForm::VerticalScrollOnOff1Click()
{
    if (!ComData)
        return;
    const char on = Action("VerticalScrollOnOff1")->isChecked() ? '1' : '0';
    // The setting is kept as the characters '1' or '0', in the template and in the live slot 1.
    ComData->McaSetup.VerticalScroll = on;
    ComData->Slots[1].VerticalScroll = on;
    LayoutSPCView();
    // The relayout changes the plot's size, so all of it is redrawn, not just the changed parts.
    ComData->RedrawAll = 1;
    RedrawSPC();
}

void TMainForm::ShowVerticalScroll()
{
    if (!ComData || !scrbarYScrol)
        return;
    TComData &d = *ComData;
    const bool on = d.McaSetup.VerticalScroll == '1';
    Action("VerticalScrollOnOff1")->setChecked(on);
    pnlVScroll->setVisible(on);
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    // The bar only acts on a linear view; on a log view it is visible but disabled.
    scrbarYScrol->setEnabled(on && d.Views[std::size_t(slot)].Linear == 1);
    if (!on)
        d.Views[0].YOffset = d.Views[1].YOffset = 0;
}

void TMainForm::SetupYScrollBar()
{
    if (!ComData || !scrbarYScrol)
        return;
    TComData &d = *ComData;
    ViewParams &v = d.Views[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))];
    // A non-linear view has no vertical offset, so both view offsets are cleared.
    if (v.Linear != 1) {
        d.Views[0].YOffset = d.Views[1].YOffset = 0;
        return;
    }
    if (d.McaSetup.VerticalScroll != '1')
        return;
    const ScrollSetup s = SetupScroll(v.Vfs, v.ScrollDivisions, v.FullScaleReal, v.YOffset);
    // The range is kept for scrbarYScrolChange, which turns bar positions back into offsets with
    // this same range.
    ScrollRange = s.Range;
    v.YOffset = s.YOffset;
    // Without the blocker, setting the range and value would run scrbarYScrolChange and turn
    // autoscale off.
    const QSignalBlocker quiet(scrbarYScrol);
    scrbarYScrol->setRange(0, s.Range);
    scrbarYScrol->setSingleStep(1);
    scrbarYScrol->setPageStep(std::max(v.ScrollDivisions, 1));
    scrbarYScrol->setValue(s.Position);
}

void TMainForm::scrbarYScrolChange(int position)
{
    if (!ComData || ComData->McaSetup.VerticalScroll != '1')
        return;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    ViewParams &v = d.Views[std::size_t(slot)];
    ScrollSetup s = SetupScroll(v.Vfs, v.ScrollDivisions, v.FullScaleReal, 0);
    // The setup is rebuilt with offset 0 and then given the saved range, so a position maps to the
    // offset it had when SetupYScrollBar placed the bar.
    s.Range = ScrollRange;
    v.YOffset = ScrollOffset(s, position);
    // A hand-chosen offset ends autoscaling in the template and the slot, or the next autoscale
    // would undo it.
    d.McaSetup.AutoScale = 0;
    d.Slots[std::size_t(slot)].AutoScale = 0;
    UpdateDispItem(2);
    d.RedrawAll = 1;
    Renderer.DrawSpectrum(slot);
    Blit();
}

void TMainForm::AutoVFS()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    ViewParams &v = d.Views[std::size_t(slot)];
    if (v.Linear != 1)
        return;
    // AutoVfsStep looks only at the channels from v.Start over v.Width and returns an index into
    // VfsTable.
    const int32_t step = AutoVfsStep(d.Spectra[std::size_t(slot)].data(), hal::MaxChannels, v.Start, v.Width,
                                     d.Slots[std::size_t(slot)].Mode == 1, d.VfsTable);
    d.VfsStep = step;
    v.FullScaleReal = d.VfsTable[std::size_t(step)];
    // Vfs keeps the integer part of the real full scale: 1234.7 gives 1234.
    v.Vfs = int32_t(std::trunc(v.FullScaleReal));
    v.YOffset = 0;
}

// The size is recorded only on the first opening, so opening again while open does not store the
// already enlarged size.
void TMainForm::menADCClick()
{
    if (!AdcPanelOpen)
        SizeBeforeAdc = size();
    SetupAdcPanel();
    ADCSetupGrp->show();
    findChild<QGroupBox *>(QStringLiteral("grpROI"))->hide();
    AdcPanelOpen = true;
}

void TMainForm::btnADCCloseClick()
{
    findChild<QGroupBox *>(QStringLiteral("grpROI"))->show();
    ADCSetupGrp->hide();
    AdcPanelOpen = false;
    // The window gives back any height the panel took (a window the user maximised keeps its size).
    if (SizeBeforeAdc.isValid() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The layouts learn first that the panel is gone, from the panel's column up to the
        // window, each pass before the one above it: each layout's new minimum reaches its parent
        // only as a layout request of its own, and until the window's minimum has dropped, the
        // window cannot be made smaller.
        for (QWidget *w = ADCSetupGrp->parentWidget(); w; w = w->parentWidget())
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
        resize(SizeBeforeAdc);
    }
    // Cleared so the next opening records a fresh size.
    SizeBeforeAdc = QSize();
}

void TMainForm::SetupAdcPanel()
{
    if (!ComData)
        return;
    const hal::SlotSettings &m = ComData->McaSetup;
    // Filling the panel is not a change: nothing is sent and no spectrum is cleared.
    const int16_t values[3] = {m.Lld, m.Uld, m.Zero};
    for (int tag : {AdcLld, AdcUld, AdcZero}) {
        // Blocked so filling the bar does not run ADCScrollChange, which would send the value.
        const QSignalBlocker quiet(AdcBars[tag]);
        AdcBars[tag]->setValue(values[tag]);
        // The edit shows the bar's value, not the stored one: a stored ZERO of 600 shows as 511,
        // because the bar's range stops there, while McaSetup keeps 600.
        AdcEdits[tag]->setText(QString::number(AdcBars[tag]->value()));
    }
    AdcEdits[AdcStep]->setText(QString::number(m.AdcStep));
}

void TMainForm::ADCScrollChange(int tag, int position)
{
    // AdcStep has no bar, so its tag is refused here.
    if (!ComData || tag < AdcLld || tag > AdcZero)
        return;
    AdcEdits[tag]->setText(QString::number(position));
    StoreAdcValue(tag, int16_t(position));
}

// ComData must not be null; every caller checks it first.
void TMainForm::StoreAdcValue(int tag, int16_t value)
{
    TComData &d = *ComData;
    // The member pointer picks the field, so the template and slot 1 get the same value from one
    // assignment each.
    int16_t hal::SlotSettings::*field =
        tag == AdcLld ? &hal::SlotSettings::Lld : tag == AdcUld ? &hal::SlotSettings::Uld : &hal::SlotSettings::Zero;
    d.McaSetup.*field = value;
    d.Slots[1].*field = value;
    d.SendAdcSetting(tag + 1);
}

void TMainForm::edtADCChange(int tag)
{
    if (!ComData)
        return;
    const QString text = AdcEdits[tag]->text();
    // An empty edit is ignored, so clearing the field to retype it stores and sends nothing.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int v = text.toInt(&ok);
    hal::SlotSettings &m = ComData->McaSetup;
    if (tag == AdcStep) {
        // Unparsable or negative text keeps the stored step; the step only sets how far a bar's
        // arrows move and is not sent.
        const int16_t step = ok && v >= 0 ? int16_t(v) : m.AdcStep;
        m.AdcStep = step;
        ComData->Slots[1].AdcStep = step;
        for (int bar : {AdcLld, AdcUld, AdcZero})
            AdcBars[bar]->setSingleStep(step);
        return;
    }
    const int high = tag == AdcZero ? 511 : 4095;
    const int16_t stored = tag == AdcLld ? m.Lld : tag == AdcUld ? m.Uld : m.Zero;
    // Text out of range falls back to the stored value: typing 600 into ZERO sends the stored ZERO
    // again, and the edit keeps showing 600.
    const int16_t value = ok && v >= 0 && v <= high ? int16_t(v) : stored;
    // The bar follows without its change handler; the value is stored and sent once, here.
    {
        const QSignalBlocker quiet(AdcBars[tag]);
        AdcBars[tag]->setValue(value);
    }
    StoreAdcValue(tag, value);
}

} // namespace halmon
