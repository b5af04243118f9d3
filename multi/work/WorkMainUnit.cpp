// WorkMainUnit.cpp - the work window: form, panel layout, panel drawing, clicks and header.
#include "WorkMainUnit.h"

#include "ComDataUnit.h"
#include "FormScale.h"
#include "Main.h"
#include "MainUnit.h"
#include "TrendGrid.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halmulti {
namespace {

// Sizes of the design at 96 dpi.
constexpr int MinWidth = 422, MinHeight = 256;
constexpr int DefaultWidth = 680, DefaultHeight = 430;
constexpr int PanelsSpareWidth = 37, PanelsSpareHeight = 12, PanelGap = 7, PanelLeft = 8, PanelTop = 6;
constexpr int CaptionHeight = 24; // the caption and address labels above each paint box
constexpr int MinPlotHeight = 24; // the least paint box height at the least window size
constexpr int TraceRole = 0, BackgroundRole = 1, GridRole = 2; // slot 0's ColorIndex entries

// Looks up slot 0's ColorIndex entry for the role and falls back to opaque black without ComData
// or when the index lies outside the palette; the colour keeps the low 24 bits and is forced
// opaque, so a palette entry 0x12345678 gives 0xFF345678.
QRgb PaletteColour(int role)
{
    if (!ComData)
        return qRgb(0, 0, 0);
    const int index = ComData->Slots[0].ColorIndex[std::size_t(role)];
    if (index < 0 || index >= int(ComData->Palette.size()))
        return qRgb(0, 0, 0);
    return 0xFF000000u | QRgb(ComData->Palette[std::size_t(index)] & 0xFFFFFF);
}

// trunc toward zero of a value held to the int range first.
int TruncClamped(double v)
{
    // Only NaN compares unequal to itself, and it gives 0.
    if (!(v == v))
        return 0;
    // Clamping to ±1e9 keeps the conversion inside int's range; 2.7 gives 2 and -2.7 gives -2.
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

QLabel *NamedLabel(QWidget *parent, const char *name, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// ---- paint boxes -------------------------------------------------------------------------------

TWorkPaintBox::TWorkPaintBox(TfrmWorkMain &owner, int tag, QWidget *parent) : QWidget(parent), Owner(owner), BoxTag(tag)
{
    setObjectName(QStringLiteral("PaintBox%1").arg(tag + 1));
    // Every pixel is covered by paintEvent, either the picture or a black fill, so Qt need not
    // erase the box first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TWorkPaintBox::paintEvent(QPaintEvent *)
{
    // Brings the picture up to date before painting it; UpdatePanel leaves it alone when nothing
    // it is drawn from changed.
    Owner.PaintBox1Paint(BoxTag);
    QPainter p(this);
    if (Picture.isNull())
        p.fillRect(rect(), QColor(0, 0, 0));
    else
        p.drawImage(0, 0, Picture);
}

// Every button is passed on; DispSpcMouseDown keeps only the left one.
void TWorkPaintBox::mousePressEvent(QMouseEvent *e) { Owner.DispSpcMouseDown(BoxTag, e->button()); }

void TWorkPaintBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        Owner.DispSpcDblClick(BoxTag);
}

// ---- form --------------------------------------------------------------------------------------

TfrmWorkMain::TfrmWorkMain(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmWorkMain"));
    setWindowTitle(QStringLiteral("Multi Diplay"));
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the window frees itself
    // Scale must be known before CreateComponents and FitMinimumToTexts, which size everything
    // through ScaledPx.
    Scale = hal::FormScale(*this);
    CreateComponents();
    FitMinimumToTexts();
    // Expanding to the minimum keeps the default size from undercutting what FitMinimumToTexts
    // reserved for the texts.
    resize(QSize(hal::ScaledPx(DefaultWidth, Scale), hal::ScaledPx(DefaultHeight, Scale)).expandedTo(minimumSize()));
}

void TfrmWorkMain::CreateComponents()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    grpINF = new QGroupBox(QStringLiteral("Information"), client);
    grpINF->setObjectName(QStringLiteral("grpINF"));
    auto *row = new QHBoxLayout(grpINF);
    // Adds a caption, a sunken value label stored through the reference, and a gap after it.
    auto pair = [&](const char *captionName, const QString &caption, QLabel *&value, const char *valueName) {
        row->addWidget(NamedLabel(grpINF, captionName, caption));
        value = NamedLabel(grpINF, valueName);
        value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        value->setMinimumWidth(hal::ScaledPx(48, Scale));
        row->addWidget(value);
        row->addSpacing(hal::ScaledPx(8, Scale));
    };
    pair("Label14", QStringLiteral("Acq. mode"), Label12, "Label12");
    pair("Label15", QStringLiteral("Mem. size"), Label13, "Label13");
    pair("Label16", QStringLiteral("PT"), Label17, "Label17");
    lblTUnit = NamedLabel(grpINF, "lblTUnit");
    // Inserting before the last item puts the unit before the gap that follows the preset value,
    // so the two read as one field.
    row->insertWidget(row->count() - 1, lblTUnit);
    for (QLabel *l : {Label17, lblTUnit})
        l->setStatusTip(QStringLiteral("Preset time"));
    row->addWidget(NamedLabel(grpINF, "Label18", QStringLiteral("Comment")));
    lblCmnt = NamedLabel(grpINF, "lblCmnt");
    lblCmnt->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(lblCmnt, 1);
    column->addWidget(grpINF);

    Panel2 = new QWidget(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Panel2 has no layout: the filter lays the eight panels out by hand each time Panel2 is
    // resized.
    Panel2->installEventFilter(this);
    column->addWidget(Panel2, 1);
    for (int k = 0; k < 8; ++k) {
        auto *panel = new QFrame(Panel2);
        panel->setObjectName(QStringLiteral("Panel%1").arg(k + 5));
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        Panel[std::size_t(k)] = panel;
        Label[std::size_t(k)] = NamedLabel(panel, "", QStringLiteral("MCA#%1").arg(k + 1));
        Label[std::size_t(k)]->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        lblPort[std::size_t(k)] = NamedLabel(panel, "");
        lblPort[std::size_t(k)]->setObjectName(QStringLiteral("lblPort%1").arg(k + 1));
        lblPort[std::size_t(k)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The tag 0..7 ties the box to slot WorkFirstSlot + tag for painting and clicks.
        PaintBox[std::size_t(k)] = new TWorkPaintBox(*this, k, panel);
    }

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
}

void TfrmWorkMain::FitMinimumToTexts()
{
    auto px = [this](int v) { return hal::ScaledPx(v, Scale); };
    // The header's values as wide as they get, and each panel's caption beside the longest
    // address, so that the least size holds for any instrument.
    hal::ReserveTextWidth(*Label12, {QStringLiteral("PHA"), QStringLiteral("MCSS"), QStringLiteral("MCSR"),
                                     QStringLiteral("RMCS")});
    hal::ReserveTextWidth(*Label13, {QStringLiteral("8192")});
    hal::ReserveTextWidth(*Label17, {QStringLiteral("99999999")});
    hal::ReserveTextWidth(*lblTUnit, {QStringLiteral("100μs"), QStringLiteral("100ms"), QStringLiteral("100sec"),
                                      QStringLiteral("255sec")});
    hal::ReserveTextWidth(*lblCmnt, {QStringLiteral("Kivo:")});
    // Invalidating the layouts makes the minimumSizeHint calls below see the widths just reserved.
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    const QFontMetrics fm(Label[0]->font());
    CaptionWidth = fm.horizontalAdvance(QStringLiteral("MCA#16"));
    const int address = fm.horizontalAdvance(QStringLiteral("255.255.255.255"));
    // A panel: margin, caption, a gap, address, margin; four of them and the layout's spare width.
    const int panel = px(4) + CaptionWidth + px(8) + address + px(4);
    // At scale 1 with a caption 50 px and an address 100 px wide, a panel needs 4 + 50 + 8 + 100 +
    // 4 = 166 px and the row 4 × 166 + 37 = 701 px, above the 422 px floor.
    const int w = std::max({px(MinWidth), grpINF->minimumSizeHint().width(), 4 * panel + px(PanelsSpareWidth)});
    // Two rows of panels, each its caption over a plot of a few decades.
    const int caption = std::max(px(CaptionHeight), Label[0]->sizeHint().height());
    // The header, the spare height, two panel rows of caption plus least plot, and the status bar,
    // stacked.
    const int h = std::max(px(MinHeight), grpINF->minimumSizeHint().height() + px(PanelsSpareHeight) +
                                              2 * (caption + px(MinPlotHeight)) + StatusBar1->sizeHint().height());
    setMinimumSize(w, h);
}

bool TfrmWorkMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize)
        LayoutWorkPanels();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmWorkMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only, not again when the window is shown after being hidden.
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

void TfrmWorkMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmWorkMain::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery as shown always returns true, so a close is always accepted after its side
    // effects.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void TfrmWorkMain::FormShow()
{
    LayoutWorkPanels();
    // Without ComData the title names slot 1.
    grpINF->setTitle(QStringLiteral("Information MCA#%1").arg(ComData ? ComData->CurSlot : 1));
}

bool TfrmWorkMain::FormCloseQuery()
{
    // Closing the work window also closes the main form, clears WorkShown and tells frmMain, in
    // that order.
    if (MainForm)
        MainForm->close();
    if (ComData)
        ComData->WorkShown = 0;
    if (frmMain)
        frmMain->CloseWorkWindow(false);
    return true;
}

void TfrmWorkMain::FormCanResize(int &newWidth, int &newHeight) const
{
    // Raises each proposed dimension to the minimum and leaves larger values as they are.
    newWidth = std::max(newWidth, minimumWidth());
    newHeight = std::max(newHeight, minimumHeight());
}

void TfrmWorkMain::LayoutWorkPanels()
{
    auto px = [this](int v) { return hal::ScaledPx(v, Scale); };
    // Panel size after the spare room, shared by four columns and two rows; 600 × 300 at scale 1
    // gives (600 − 37) / 4 = 140 by (300 − 12) / 2 = 144. A tiny Panel2 gives 0, not a negative
    // size.
    const int w = std::max(0, (Panel2->width() - px(PanelsSpareWidth)) / 4);
    const int h = std::max(0, (Panel2->height() - px(PanelsSpareHeight)) / 2);
    const int caption = px(CaptionHeight);
    for (int k = 0; k < 8; ++k) {
        // Panels 0..3 form the top row and 4..7 the bottom; k = 5 is column 1, row 1.
        const int col = k % 4, line = k / 4;
        QWidget *panel = Panel[std::size_t(k)];
        // Columns are PanelGap apart; the rows touch, with no vertical gap.
        panel->setGeometry(px(PanelLeft) + col * (w + px(PanelGap)), px(PanelTop) + line * h, w, h);
        // The caption as wide as "MCA#16", the address right-aligned in the rest: the two never
        // share pixels.
        const int split = std::min(px(4) + CaptionWidth, w);
        Label[std::size_t(k)]->setGeometry(px(4), 0, split - px(4), caption);
        // The address starts 8 px right of the caption and ends 4 px short of the panel's right
        // edge.
        lblPort[std::size_t(k)]->setGeometry(split + px(8), 0, std::max(0, w - split - px(12)), caption);
        PaintBox[std::size_t(k)]->setGeometry(0, caption, w, std::max(0, h - caption));
    }
    const QSize box = PaintBox[0]->size();
    // All boxes share one size, so box 0 sizes the off-screen image; an empty box leaves it null,
    // and UpdatePanel then draws nothing.
    if (Image.size() != box)
        Image = box.isEmpty() ? QImage() : QImage(box, QImage::Format_RGB32);
    // A new image size changes every look's Size, so each panel is composed again here.
    RedrawWorkPanels();
}

// ---- drawing -----------------------------------------------------------------------------------

TPanelLook TfrmWorkMain::LookOf(int slot) const
{
    // ComData is dereferenced unchecked: UpdatePanel, the caller, returns early without it.
    const TComData &d = *ComData;
    const hal::SlotSettings &s0 = d.Slots[0];
    TPanelLook look;
    look.Slot = slot;
    look.Size = Image.size();
    look.Background = PaletteColour(BackgroundRole);
    look.Trace = PaletteColour(TraceRole);
    look.Grid = PaletteColour(GridRole);
    // Only the value 1 turns the grid on.
    look.GridOn = s0.GridOn == 1;
    look.Linear = d.Views[0].Linear != 0;
    // The spectrum window's current full scale: its linear step, or the decades its grid shows, so
    // that the trace follows every step of the scale as the grid does.
    look.Decades = std::clamp<int>(s0.LogDecades, hal::MinLogDecades, hal::MaxLogDecades);
    look.FullScale = look.Linear ? d.VfsTable[std::size_t(std::clamp<int32_t>(d.VfsStep, 17, hal::VfsStepCount - 1))]
                                 : look.Decades;
    // Channels drawn, held between 0 and MaxChannels so the loop in ComposePanel stays within that
    // count.
    look.Width = std::clamp<int32_t>(d.Views[std::size_t(slot)].Width, 0, hal::MaxChannels);
    look.Ln10 = d.Ln10 > 0 ? d.Ln10 : std::log(10.0);
    return look;
}

void TfrmWorkMain::ComposePanel(const TPanelLook &look)
{
    // Counts compositions, so a skipped redraw can be told from a drawn one.
    ++Compositions;
    Canvas.Touch();
    Canvas.FillRect(0, 0, Image.width(), Image.height(), look.Background);
    // Usable extents; a 200 × 100 image gives W = 199 and H = 98.
    const int W = Image.width() - 1, H = Image.height() - 2;
    // Pixels per count (linear) or per decade (logarithmic); a linear full scale of 1000 with H =
    // 98 gives 0.098.
    const double yScale = look.FullScale > 0 ? H / look.FullScale : 0;
    if (look.GridOn) {
        hal::DrawTrendGrid(Image, look.Linear, look.Decades, QColor(look.Grid));
        Canvas.Touch();
    }
    // Maps channels onto x from 1 to W − 1: with 1024 channels and W = 199, channel 1023 lands at
    // trunc(1023 × 198 / 1024 + 1) = 198.
    const float xScale = look.Width > 0 ? float(W - 1) / float(look.Width) : 1.0f;
    const auto &counts = ComData->Spectra[std::size_t(look.Slot)];
    for (int i = 0; i < look.Width; ++i) {
        const int x = TruncClamped(double(i * xScale + 1));
        const int32_t v = counts[std::size_t(i)];
        int64_t y;
        if (look.Linear)
            y = H + 2 - TruncClamped(double(v) * yScale);
        else if (v == 1)
            y = H - 1;
        else
            y = H + 3 - LogDepths.Depth(v, look.Ln10, yScale);
        // Rows are held between 1 and H: counts over full scale sit on the top row, and a linear
        // zero (H + 2) on row H.
        Canvas.SetPixel(x, int(std::clamp<int64_t>(y, 1, std::max(H, 1))), look.Trace);
    }
}

bool TfrmWorkMain::UpdatePanel(int slot)
{
    // Only a slot on the current page of eight, within the instrument range, with an off-screen
    // image to draw into, is drawn.
    if (!ComData || slot < ComData->WorkFirstSlot || slot > ComData->WorkFirstSlot + 7 || slot < FirstInstrument ||
        slot > LastInstrument || Image.isNull())
        return false;
    // Slots 1..8 and 9..16 both map to boxes 0..7; slot 9 uses box 0.
    TWorkPaintBox *box = PaintBox[std::size_t((slot - 1) % 8)];
    const TPanelLook look = LookOf(slot);
    const auto &counts = ComData->Spectra[std::size_t(slot)];
    const auto shown = counts.begin() + look.Width;
    // Skips composing when the box already holds this look and the same first Width counts; a
    // changed Width also changes the look.
    if (box->Drawn && look == box->DrawnLook &&
        std::equal(counts.begin(), shown, box->DrawnCounts.begin(), box->DrawnCounts.end()))
        return false;
    ComposePanel(look);
    // The box keeps a copy of its own: the off-screen image is filled again for the next panel,
    // and a picture shared with it would have that fill copy the whole image first.
    if (box->Picture.size() != Image.size() || box->Picture.format() != Image.format())
        box->Picture = QImage(Image.size(), Image.format());
    std::memcpy(box->Picture.bits(), Image.constBits(), std::size_t(Image.sizeInBytes()));
    box->DrawnLook = look;
    // Kept for the next comparison in UpdatePanel.
    box->DrawnCounts.assign(counts.begin(), shown);
    box->Drawn = true;
    return true;
}

void TfrmWorkMain::DrawWorkPanel(int slot)
{
    // A repaint is asked for only when the picture changed.
    if (UpdatePanel(slot))
        PaintBox[std::size_t((slot - 1) % 8)]->update();
}

void TfrmWorkMain::RedrawWorkPanels()
{
    if (!ComData)
        return;
    // The eight slots of the current page, one per box.
    for (int slot = ComData->WorkFirstSlot; slot <= ComData->WorkFirstSlot + 7; ++slot)
        DrawWorkPanel(slot);
}

void TfrmWorkMain::PaintBox1Paint(int tag)
{
    // The box paints the picture it holds, drawn again here only when it would change: asking
    // for another paint from here would only paint twice.
    if (ComData)
        UpdatePanel(tag + ComData->WorkFirstSlot);
}

// ---- clicks and header -------------------------------------------------------------------------

void TfrmWorkMain::SelectSlot(int tag)
{
    // The spectrum window shows one instrument whole: its trace, caption, readouts and the target
    // of its comment field change together, for a connected instrument or not.
    const int slot = tag + ComData->WorkFirstSlot;
    // ComData is not checked here; both click handlers return before calling without it.
    ComData->CurSlot = slot;
    // Sets RedrawAll, then has the main form load the slot's view and refresh the spectrum view
    // only while SpectrumShown is 1.
    ComData->RedrawAll = 1;
    if (MainForm) {
        MainForm->LoadSlotView(slot);
        if (ComData->SpectrumShown == 1)
            MainForm->RefreshSpectrumView();
    }
    FillWorkHeader();
}

void TfrmWorkMain::DispSpcMouseDown(int tag, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !ComData)
        return;
    SelectSlot(tag);
}

void TfrmWorkMain::DispSpcDblClick(int tag)
{
    if (!ComData)
        return;
    SelectSlot(tag);
    // A double click also selects the slot, then brings the main form up front.
    if (MainForm) {
        MainForm->show();
        MainForm->raise();
    }
}

void TfrmWorkMain::FillWorkHeader()
{
    if (!ComData)
        return;
    const TComData &d = *ComData;
    const int c = d.CurSlot;
    // A current slot outside 0..SlotCount − 1 leaves the header as it was.
    if (c < 0 || c >= SlotCount)
        return;
    const hal::SlotSettings &s = d.Slots[std::size_t(c)];
    // Gives an empty text for an index outside TimeUnitNames.
    auto unitName = [&d](int index) { return index >= 0 && index < int(d.TimeUnitNames.size()) ? d.TimeUnitNames[std::size_t(index)] : QString(); };
    if (s.Mode == 1) {
        Label12->setText(QStringLiteral("PHA"));
        Label17->setText(QString::number(s.PresetTime));
        // PHA units 0..3 read names 8..11; MCS dwell units 0..7 read names 0..7.
        lblTUnit->setText(s.PhaTimeUnit >= 0 && s.PhaTimeUnit <= 3 ? unitName(8 + s.PhaTimeUnit) : QString());
    } else if (s.Mode == 2) {
        Label17->setText(QString::number(s.PresetSweeps));
        lblTUnit->setText(s.McsDwellUnit >= 0 && s.McsDwellUnit <= 7 ? unitName(s.McsDwellUnit) : QString());
        static const char *const kinds[] = {"MCSS", "MCSR", "RMCS"};
        // An out-of-range kind leaves the mode label showing its previous text, as any mode other
        // than 1 or 2 leaves all three labels.
        if (s.McsKind >= 0 && s.McsKind <= 2)
            Label12->setText(QLatin1String(kinds[s.McsKind]));
    }
    // Any mode but 1 shows the MCS channel count.
    Label13->setText(QString::number(s.Mode == 1 ? s.PhaChannels : s.McsChannels));
    const QString comment = QString::fromUtf8(hal::GetText(d.ConnRecords[std::size_t(c)].FileComment).c_str());
    lblCmnt->setText(comment);
    // The status tip repeats the comment for when it is wider than its label.
    lblCmnt->setStatusTip(comment);
    grpINF->setTitle(QStringLiteral("Information MCA#%1").arg(c));
}

} // namespace halmulti
