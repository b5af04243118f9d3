// EcalMUnit.cpp - TfrmEcalM, the 3-20 point energy calibration window.
#include "EcalMUnit.h"

#include "CalcUnit.h"
#include "CellEditorMove.h"
#include "ComUnit.h"
#include "DialogFilter.h"
#include "Forms.h"
#include "mensura.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "TextLines.h"
#include "UiTexts.h"
#include "Win.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halmon {

namespace {
const QString TxtFilter = QStringLiteral("txt data(*.txt)|*.txt|All(*.*)|*.*");

void SortBytes(QStringList &list)
{
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
}
} // namespace

TfrmEcalM::TfrmEcalM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEcalM"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // -1 marks each of the 14 marker slots as empty until the caller fills them, so FormShow skips
    // them.
    MarkerCh.fill(-1);
    auto *v = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    File1 = MainMenu->addMenu(QString());
    File1->setObjectName(QStringLiteral("File1"));
    ReadTextFile1 = File1->addAction(QString());
    ReadTextFile1->setObjectName(QStringLiteral("ReadTextFile1"));
    WriteTextFile1 = File1->addAction(QString());
    WriteTextFile1->setObjectName(QStringLiteral("WriteTextFile1"));
    File1->addSeparator();
    NewCreate1 = File1->addAction(QString());
    NewCreate1->setObjectName(QStringLiteral("NewCreate1"));
    v->setMenuBar(MainMenu);
    // The grid is fixed at Rows (20) rows by two columns, energy then channel; Cell and SetCell
    // address it 1-based.
    StringGrid1 = new QTableWidget(Rows, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Energy"), QStringLiteral("Channel")});
    QStringList numbers;
    for (int r = 1; r <= Rows; ++r)
        numbers << QString::number(r);
    StringGrid1->setVerticalHeaderLabels(numbers);
    StringGrid1->verticalHeader()->setDefaultSectionSize(std::max(16, StringGrid1->fontMetrics().height() + 4));
    // All 20 rows in view, as the design's grid shows them.
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the minimum size fits the row header, two 100-pixel columns and
    // every row; e.g. a 14-pixel font gives 18-pixel rows, 360 pixels for the 20 rows plus header
    // and frames.
    StringGrid1->setMinimumSize(StringGrid1->verticalHeader()->sizeHint().width() + 2 * 100 + 2 * StringGrid1->frameWidth(),
                                StringGrid1->verticalHeader()->defaultSectionSize() * Rows +
                                    StringGrid1->horizontalHeader()->sizeHint().height() + 2 * StringGrid1->frameWidth());
    StringGrid1->horizontalHeader()->setDefaultSectionSize(100);
    // The dialog filters the grid's keys so it can handle Enter itself in eventFilter.
    StringGrid1->installEventFilter(this);
    v->addWidget(StringGrid1);
    auto *h = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    h->addWidget(Button1);
    h->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(UiTextOf(UiText::CancelButton), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    h->addWidget(OKBtn);
    h->addWidget(CancelBtn);
    v->addLayout(h);
    ApplyUiTexts();
    connect(OKBtn, &QPushButton::clicked, this, &TfrmEcalM::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TfrmEcalM::CancelBtnClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmEcalM::Button1Click);
    connect(ReadTextFile1, &QAction::triggered, this, &TfrmEcalM::ReadTextFile1Click);
    connect(WriteTextFile1, &QAction::triggered, this, &TfrmEcalM::WriteTextFile1Click);
    connect(NewCreate1, &QAction::triggered, this, &TfrmEcalM::NewCreate1Click);
    // currentCellChanged gives a 0-based row, -1 when no cell is current; the clamp maps that into
    // 1..20, so -1 becomes row 1 and SelRow always names a grid row for Button1Click.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SelRow = std::clamp(row + 1, 1, Rows); });
}

void TfrmEcalM::ApplyUiTexts()
{
    setWindowTitle(UiTextOf(UiText::EcalMTitle));
    File1->setTitle(UiTextOf(UiText::EcalMFile));
    ReadTextFile1->setText(UiTextOf(UiText::EcalMReadText));
    WriteTextFile1->setText(UiTextOf(UiText::EcalMWriteText));
    NewCreate1->setText(UiTextOf(UiText::EcalMNew));
    Button1->setText(UiTextOf(UiText::EcalChnSet));
    CancelBtn->setText(UiTextOf(UiText::CancelButton));
}

QString TfrmEcalM::Cell(int col, int row) const
{
    // Converts the 1-based coordinates to the table's 0-based ones; a cell never written has no
    // item and reads as empty, which CountPoints treats as the end of the table.
    const QTableWidgetItem *item = StringGrid1->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

void TfrmEcalM::SetCell(int col, int row, const QString &text)
{
    // Coordinates outside 20 rows by 2 columns are ignored.
    if (row < 1 || row > Rows || col < 1 || col > 2)
        return;
    QTableWidgetItem *item = StringGrid1->item(row - 1, col - 1);
    if (!item)
        StringGrid1->setItem(row - 1, col - 1, new QTableWidgetItem(text));
    else
        item->setText(text);
}

void TfrmEcalM::showEvent(QShowEvent *event)
{
    // Markers are loaded before the base class shows the window, on every opening.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmEcalM::FormShow()
{
    // Each opening resets the selection to row 1 and PointCount to 1; grid text from an earlier
    // opening stays unless markers overwrite it.
    SelRow = 1;
    PointCount = 1;
    if (UseMarkers != '1')
        return;
    QStringList channels, energies;
    for (std::size_t k = 0; k < MarkerCh.size(); ++k) {
        if (MarkerCh[k] == -1)
            continue;
        // Fixed widths ("%4d", "%8.2f") pad with spaces, so the byte sort below orders
        // non-negative values numerically: "  98" sorts before " 120" because a space is below any
        // digit.
        channels << QString::asprintf("%4d", MarkerCh[k]);
        energies << QString::asprintf("%8.2f", double(MarkerEnergy[k]));
    }
    // Each list is sorted on its own; row r receives the r-th text of each sorted list.
    SortBytes(channels);
    SortBytes(energies);
    // At most 14 markers exist, so all fit the 20 rows; rows past the markers keep their text.
    for (int r = 1; r <= int(channels.size()) && r <= Rows; ++r) {
        SetCell(1, r, energies[r - 1]);
        SetCell(2, r, channels[r - 1]);
    }
}

bool TfrmEcalM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter moves from energy to channel in the same row, then to the next row's energy;
            // on the last row's channel it beeps and stays. The move is handed to
            // hal::MoveAfterCellEditor.
            hal::MoveAfterCellEditor(*StringGrid1, [grid = StringGrid1] {
                const int row = std::max(0, grid->currentRow()), col = grid->currentColumn();
                if (col == 0)
                    grid->setCurrentCell(row, 1);
                else if (row + 1 < Rows)
                    grid->setCurrentCell(row + 1, 0);
                else
                    win::MessageBeep(0);
            });
            // Consuming the key keeps the table's own Enter handling from acting as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEcalM::Button1Click()
{
    // Puts the shared cursor channel into the channel column of the last selected row; without
    // ComData nothing happens.
    if (ComData)
        SetCell(2, SelRow, QString::number(ComData->CursorCh));
}

void TfrmEcalM::CountPoints()
{
    // r starts one past the last row, so a full table gives 20 points.
    int r = Rows + 1;
    for (int row = 1; row <= Rows; ++row)
        if (Cell(1, row).isEmpty()) {
            r = row;
            break;
        }
    // The second pass looks only above the first row without an energy. E.g. energies in rows 1-5
    // and channels in rows 1-3 give r = 4 and PointCount = 3; an empty row 1 gives 0.
    for (int row = 1; row < r; ++row)
        if (Cell(2, row).isEmpty()) {
            r = row;
            break;
        }
    PointCount = r - 1;
}

bool TfrmEcalM::ApplyFit()
{
    std::array<float, Rows> channels{}, energies{};
    // Needs PointCount from CountPoints; only rows 1..PointCount are read, the rest of the arrays
    // stay zero.
    for (int row = 1; row <= PointCount; ++row) {
        for (int col = 1; col <= 2; ++col) {
            bool ok = false;
            // C locale after trimming, so the decimal point is '.' whatever the system language.
            const double v = QLocale::c().toDouble(Cell(col, row).trimmed(), &ok);
            // The fit works in single precision: a value beyond it is no usable value either.
            if (!ok || !(std::fabs(v) <= double(std::numeric_limits<float>::max()))) {
                CalcMessage(win::MsgIcon::Critical,
                            UiTextOf(UiText::EcalNotANumber).arg(Cell(col, row)));
                return false;
            }
            (col == 1 ? energies : channels)[std::size_t(row - 1)] = float(v);
        }
    }
    float coefficients[3] = {};
    // Channels go in as x and energies as y; a nonzero result means the points give no
    // calibration, and nothing is stored.
    if (CalcKaikiSquare(channels.data(), energies.data(), PointCount, coefficients) != 0) {
        CalcMessage(win::MsgIcon::Warning, EcalMessage(UiTextOf(UiText::EcalTwoPoints)));
        return false;
    }
    if (!ComData)
        return false;
    TComData &d = *ComData;
    // The coefficients go into the slot at ComData's CurSlot, clamped to 0..SlotCount-1, and into
    // McaSetup; coefficients 0, 1, 2 become EnergyA, B and C.
    for (hal::SlotSettings *s : {&d.Slots[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))], &d.McaSetup}) {
        s->EnergyA = coefficients[0];
        s->EnergyB = coefficients[1];
        s->EnergyC = coefficients[2];
    }
    d.RedrawAll = 1;
    return true;
}

void TfrmEcalM::OKBtnClick()
{
    // CountPoints must run first because ApplyFit reads only PointCount rows; the window closes
    // only when the fit was stored.
    CountPoints();
    if (ApplyFit())
        close();
}

void TfrmEcalM::NewCreate1Click()
{
    // The table is cleared only when the confirmation returns true; without ComData nothing
    // happens.
    if (!ComData || !ComData->ConfirmMessage(MsgText[1], MsgText[0], 'i'))
        return;
    for (int row = 1; row <= Rows; ++row) {
        SetCell(1, row, QString());
        SetCell(2, row, QString());
    }
}

QString TfrmEcalM::TableText()
{
    CountPoints();
    QStringList lines;
    for (int row = 1; row <= PointCount; ++row)
        lines << Cell(1, row) + QLatin1Char(',') + Cell(2, row);
    return lines.join(QLatin1Char('\n'));
}

void TfrmEcalM::WriteTextFile1Click()
{
    const QString name =
        hal::AskSaveFileName(UiTextOf(UiText::EcalMWriteTitle), QString(), hal::DialogFilter(TxtFilter),
                             [](const QString &chosen) { return hal::DefaultExtension(chosen, QStringLiteral(".txt")); });
    if (name.isEmpty())
        return;
    WriteTableFile(name, TableText(), QStringLiteral("txt"));
}

int TfrmEcalM::WriteTableFile(const QString &path, const QString &text, const QString &extension)
{
    const QString name = hal::DefaultExtension(path, QLatin1Char('.') + extension);
    QString crlf = text;
    // CR LF ends each line in the file; the last gets none because the text has no trailing '\n'.
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray data = crlf.toUtf8();
    // Returns the byte count of the UTF-8 data, or -1 when saving fails.
    return hal::SaveFileReplacing(name, data) ? int(data.size()) : -1;
}

int TfrmEcalM::ReadTableFile(const QString &path, QString &text)
{
    QStringList lines;
    // Cleared first, so text is empty when the read fails.
    text.clear();
    if (!ReadTextLines(path, lines))
        return -1;
    text = lines.join(QLatin1Char('\n'));
    return int(lines.size());
}

void TfrmEcalM::FillFromText(const QString &text, int lines)
{
    const QStringList all = text.split(QLatin1Char('\n'));
    // Only rows 1..min(lines, 20) are overwritten; later rows keep their contents and file lines
    // past 20 are dropped.
    for (int row = 1; row <= lines && row <= Rows; ++row) {
        const auto [energy, channel] = SplitTableLine(row - 1 < all.size() ? all[row - 1] : QString());
        SetCell(1, row, energy);
        SetCell(2, row, channel);
    }
}

void TfrmEcalM::ReadTextFile1Click()
{
    const QString name = win::CurrentPrompter().OpenFileName(UiTextOf(UiText::EcalMReadTitle),
                                                             QString(), hal::DialogFilter(TxtFilter));
    if (name.isEmpty())
        return;
    QString text;
    const int n = ReadTableFile(name, text);
    // A failed read (-1) or an empty file (0) leaves the grid untouched.
    if (n > 0)
        FillFromText(text, n);
}

} // namespace halmon
