// ChngRColUnit.cpp - TChngRoiColDlg, the ROI colour dialog.
#include "ChngRColUnit.h"

#include "ComUnit.h"
#include "UiTexts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halmon {

// The caller sets Slot before showing the dialog. Label1 is created without text. Data stays a
// reference for the dialog's whole life, and every read and write goes straight to the shared
// TComData.
TChngRoiColDlg::TChngRoiColDlg(TComData &data, QWidget *parent) : QDialog(parent), Data(data)
{
    setObjectName(QStringLiteral("ChngRoiColDlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *v = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    v->addWidget(Label1);
    auto *swatches = new QHBoxLayout;
    for (int i = 0; i < 8; ++i) {
        QLabel *l = Swatches[i] = new QLabel(this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 2));
        l->setFixedSize(24, 24);
        l->setFrameShape(QFrame::Box);
        // Palette entries carry no alpha. OR-ing in 0xFF000000 fills the top byte of the QRgb,
        // which is its alpha, so each swatch is painted opaque.
        Paint(l, QRgb(0xFF000000u | uint32_t(Data.Palette[std::size_t(i)])));
        // The dialog filters each swatch's events. A mouse release on swatch i reaches
        // LabelClick(i) through eventFilter.
        l->installEventFilter(this);
        swatches->addWidget(l);
    }
    v->addLayout(swatches);
    auto *row = new QHBoxLayout;
    Label11 = new QLabel(QStringLiteral("ROI #"), this);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label12 = new QLabel(this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label10 = new QLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setFixedSize(48, 24);
    Label10->setFrameShape(QFrame::Box);
    row->addWidget(Label11);
    row->addWidget(Label12);
    row->addSpacing(12);
    row->addWidget(Label10);
    row->addStretch();
    v->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(UiTextOf(UiText::CancelButton), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    v->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TChngRoiColDlg::OKBtnClick);
    // Cancel goes through reject() and so through done() as well. Accepted is still 0 there, so
    // FormCloseQuery stores nothing.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// QLabel only draws the Window role of its palette when autoFillBackground is on.
void TChngRoiColDlg::Paint(QLabel *label, QRgb colour)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(colour));
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    // Only the preview Label10 updates ChosenColour, so the stored choice always matches the
    // preview. While the constructor paints the swatches, Label10 is still null, so this test
    // fails for them.
    if (label == Label10)
        ChosenColour = colour;
}

void TChngRoiColDlg::showEvent(QShowEvent *event)
{
    // FormShow runs before the base show, so the ROI number and preview are set before the dialog
    // first paints.
    FormShow();
    QDialog::showEvent(event);
}

void TChngRoiColDlg::FormShow()
{
    // Accepted is reset on every show. Otherwise a dialog that was accepted once would store its
    // colour again on a later Cancel.
    Accepted = 0;
    // Slot, ROI number and colour index are each clamped into range. A stored colour index of -3
    // shows palette entry 0, and one past the palette's end shows its last entry.
    const hal::SlotSettings &s = Data.Slots[std::size_t(std::clamp<int>(Slot, 0, SlotCount - 1))];
    const int n = std::clamp<int>(s.CurrentRoi, 0, hal::RoiCount - 1);
    Label12->setText(QString::number(n));
    const int colour = std::clamp<int>(s.RoiColor[std::size_t(n)], 0, int(Data.Palette.size()) - 1);
    Paint(Label10, QRgb(0xFF000000u | uint32_t(Data.Palette[std::size_t(colour)])));
}

void TChngRoiColDlg::LabelClick(int index)
{
    // Indices outside 0..7 are ignored.
    if (index >= 0 && index < 8)
        Paint(Label10, QRgb(0xFF000000u | uint32_t(Data.Palette[std::size_t(index)])));
}

void TChngRoiColDlg::OKBtnClick()
{
    // Accepted must be set before accept(), because accept() reaches done(), which calls
    // FormCloseQuery.
    Accepted = 1;
    accept();
}

bool TChngRoiColDlg::FormCloseQuery()
{
    if (!Accepted)
        return true;
    // This looks up the colour's index again. It takes the first palette entry whose low 24 bits
    // (RGB, alpha ignored) equal the choice. When nothing matches, j stays 0.
    int j = 0;
    for (int i = 0; i < int(Data.Palette.size()); ++i)
        if ((uint32_t(Data.Palette[std::size_t(i)]) & 0xFFFFFF) == (ChosenColour & 0xFFFFFF)) {
            j = i;
            break;
        }
    const auto slot = std::size_t(std::clamp<int>(Slot, 0, SlotCount - 1));
    const auto n = std::size_t(std::clamp<int>(Data.Slots[slot].CurrentRoi, 0, hal::RoiCount - 1));
    // The index is written both to the set-up record and to the slot's own record.
    Data.McaSetup.RoiColor[n] = int16_t(j);
    Data.Slots[slot].RoiColor[n] = int16_t(j);
    return true;
}

void TChngRoiColDlg::done(int result)
{
    // Every close goes through done(), whether by OK, Cancel or Escape. FormCloseQuery's result is
    // not used here.
    FormCloseQuery();
    QDialog::done(result);
}

bool TChngRoiColDlg::eventFilter(QObject *watched, QEvent *event)
{
    // A release of any mouse button counts as a click.
    if (event->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 8; ++i)
            if (watched == Swatches[i])
                LabelClick(i);
    // The event is passed on, not consumed.
    return QDialog::eventFilter(watched, event);
}

} // namespace halmon
