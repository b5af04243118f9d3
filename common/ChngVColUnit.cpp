// ChngVColUnit.cpp - the display colour dialog.
#include "ChngVColUnit.h"

#include "DialogButtons.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hal {

namespace {

// The palette's full size; PaletteColour and FormCloseQuery range over all entries, not just the
// fifteen clickable labels.
constexpr int PaletteEntries = PaletteSize;

// A QLabel does not paint its own background by default, so auto-fill must be on for the Window
// colour to show as a swatch.
void Paint(QLabel *label, QRgb colour)
{
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(colour));
    label->setPalette(p);
}

} // namespace

TChngVColDlg::TChngVColDlg(const std::array<int32_t, PaletteSize> &palette, SlotSettings &record,
                           const ViewColourOptions &options, QWidget *parent)
    : QDialog(parent), Palette(palette), Record(record), Options(options)
{
    // Any count other than 5 becomes 10, so every loop over RadioButtons and Swatches stays inside
    // their ten slots; for example, Items 7 becomes 10.
    Options.Items = Options.Items == 5 ? 5 : 10;
    setObjectName(QStringLiteral("ChngVColDlg"));
    // Title is dereferenced, so it must not be null; an empty title keeps the dialog's default
    // title.
    if (*Options.Title)
        setWindowTitle(QString::fromUtf8(Options.Title));
    auto *v = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Setting Item"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("MCA"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    g->addWidget(Label1, 0, 0, 1, 2);
    if (Options.Items == 10) {
        Label2 = new QLabel(QStringLiteral("MEM"), GroupBox1);
        Label2->setObjectName(QStringLiteral("Label2"));
        g->addWidget(Label2, 0, 2, 1, 2);
    }
    // Swatch sizes follow the font: item swatches are two line heights wide and one high, and
    // palette labels are two by two.
    const int swatchSide = fontMetrics().height();
    for (int i = 0; i < Options.Items; ++i) {
        // Captions repeat for each column, so item 7 (the MEM column) takes caption 2.
        auto *b = new QRadioButton(QString::fromUtf8(Options.Captions[std::size_t(i % 5)]), GroupBox1);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        b->setProperty("Tag", i);
        connect(b, &QRadioButton::clicked, this, [this, i] { MCASelButton(i); });
        RadioButtons[std::size_t(i)] = b;
        auto *s = new QLabel(GroupBox1);
        s->setObjectName(QString::fromLatin1(Options.SwatchNames[std::size_t(i)]));
        s->setFixedSize(swatchSide * 2, swatchSide);
        s->setFrameShape(QFrame::Box);
        Swatches[std::size_t(i)] = s;
        // Items 0..4 go in grid columns 0 and 1, and items 5..9 in columns 2 and 3. Row 0 holds
        // the MCA and MEM heads, so item i sits in row 1 + i % 5.
        const int col = i < 5 ? 0 : 2;
        g->addWidget(b, 1 + i % 5, col);
        g->addWidget(s, 1 + i % 5, col + 1);
    }
    v->addWidget(GroupBox1);
    auto *pal = new QGridLayout;
    for (int j = 0; j < PaletteLabelCount; ++j) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label%1").arg(j + 3));
        l->setFixedSize(swatchSide * 2, swatchSide * 2);
        l->setFrameShape(QFrame::Box);
        l->setCursor(Qt::PointingHandCursor);
        // The palette labels are painted once here and are not repainted when the dialog is shown
        // again.
        Paint(l, PaletteColour(j));
        // QLabel has no click signal, so eventFilter turns a mouse release on one of these labels
        // into PaletteLabelClick.
        l->installEventFilter(this);
        PaletteLabels[std::size_t(j)] = l;
        // Eight labels per row: entries 0..7 in row 0 and 8..14 in row 1.
        pal->addWidget(l, j / 8, j % 8);
    }
    v->addLayout(pal);
    auto *h = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Default"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    h->addWidget(Button1);
    // Checking the first button matches SelectedItem's starting value of 0.
    RadioButtons[0]->setChecked(true);
    connect(Button1, &QPushButton::clicked, this, &TChngVColDlg::Button1Click);
    v->addLayout(h);
    // The OK and Cancel row is added inside the Default button's row, and the template overload
    // wires it to OKBtnClick and CancelBtnClick.
    const auto buttons = AddOkCancelRow(this, h);
    OKBtn = buttons.OKBtn;
    CancelBtn = buttons.CancelBtn;
}

QRgb TChngVColDlg::PaletteColour(int index, int fallback) const
{
    // Indexes come from settings files: one outside the palette shows the fallback.
    if (index < 0 || index >= PaletteEntries)
        index = fallback;
    // Only the low 24 bits of the entry are used, with the alpha forced opaque; for example,
    // 0x12FF0000 gives 0xFFFF0000. The fallback index is used as given.
    return 0xFF000000u | QRgb(Palette[std::size_t(index)] & 0xFFFFFF);
}

void TChngVColDlg::SetItemColour(int item, QRgb colour)
{
    // The colour value is kept, not the palette index; FormCloseQuery maps it back to an index on
    // OK.
    ItemColours[std::size_t(item)] = colour;
    Paint(Swatches[std::size_t(item)], colour);
}

bool TChngVColDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int j = 0; j < PaletteLabelCount; ++j)
            if (watched == PaletteLabels[std::size_t(j)]) {
                // Returning true consumes the release, so it goes no further than the palette
                // label.
                PaletteLabelClick(j);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void TChngVColDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base handler on every show, so Accepted is reset and swatches are
    // reread from Record; colours picked but not confirmed with OK are dropped.
    FormShow();
    QDialog::showEvent(event);
}

void TChngVColDlg::FormShow()
{
    Accepted = 0;
    // An out-of-range index in the record shows the item's default when DefaultWhenOutOfRange is
    // set (the controller), else palette entry 7.
    for (int i = 0; i < Options.Items; ++i)
        SetItemColour(i, PaletteColour(Record.ColorIndex[std::size_t(i)],
                                       Options.DefaultWhenOutOfRange ? Options.Defaults[std::size_t(i)] : 7));
}

// The clamp keeps SelectedItem within the shown items, so SetItemColour never indexes past them.
void TChngVColDlg::MCASelButton(int tag) { SelectedItem = std::clamp(tag, 0, Options.Items - 1); }

void TChngVColDlg::PaletteLabelClick(int entry)
{
    if (entry >= 0 && entry < PaletteLabelCount)
        SetItemColour(SelectedItem, PaletteColour(entry));
}

void TChngVColDlg::Button1Click()
{
    // Default changes only the shown colours; the record changes only through OK.
    for (int i = 0; i < Options.Items; ++i)
        SetItemColour(i, PaletteColour(Options.Defaults[std::size_t(i)]));
}

void TChngVColDlg::OKBtnClick()
{
    Accepted = 1;
    // Accepted must be 1 before this call, or FormCloseQuery writes nothing; its result is ignored
    // because it always returns true.
    FormCloseQuery();
    accept();
}

void TChngVColDlg::CancelBtnClick()
{
    Accepted = 0;
    reject();
}

bool TChngVColDlg::FormCloseQuery()
{
    if (Accepted != 1)
        return true;
    // Both sides are masked to 24 bits because ItemColours carry the opaque alpha added by
    // PaletteColour.
    for (int i = 0; i < Options.Items; ++i)
        for (int j = 0; j < PaletteEntries; ++j)
            // The last equal entry wins: gray is stored as 16. No match leaves the entry as it is.
            if ((Palette[std::size_t(j)] & 0xFFFFFF) == int32_t(ItemColours[std::size_t(i)] & 0xFFFFFF))
                Record.ColorIndex[std::size_t(i)] = int16_t(j);
    return true;
}

} // namespace hal
