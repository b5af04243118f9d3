// NatChUnit.cpp - the natural channel window.
#include "NatChUnit.h"


#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace hal {

namespace {
constexpr int RowCount = 12;      // header row and eleven channels
constexpr int CountDigits = 11;   // "%10ld" of a count: ten characters, eleven with a sign
constexpr int ChannelDigits = 4;  // channel numbers up to 8191
constexpr int CellPadding = 4;    // pixels on each side of a cell's text

QTableWidgetItem *Cell(QTableWidget *grid, int row, int column)
{
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        // Row 0 and column 0 are the grid's fixed cells.
        if (row == 0 || column == 0)
            item->setBackground(grid->palette().button());
        grid->setItem(row, column, item);
    }
    return item;
}
} // namespace

TFrmNaturalCh::TFrmNaturalCh(QWidget *parent, const NaturalChOptions &options)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowDoesNotAcceptFocus),
      Options(options)
{
    setObjectName(QStringLiteral("FrmNaturalCh"));
    setWindowTitle(QStringLiteral("Natural Channel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    StringGrid = new QTableWidget(RowCount, Options.OverlapColumn ? 3 : 2, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    StringGrid->setFocusPolicy(Qt::NoFocus);
    StringGrid->setShowGrid(true);
    QFont mono = StringGrid->font();
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFamily(QStringLiteral("monospace"));
    StringGrid->setFont(mono);
    // Columns and rows are sized from the font, so every count and all eleven rows show whole
    // at any font size and screen resolution.
    const QFontMetrics fm(mono);
    // Whole strings are measured: a digit's advance is fractional and would add up short.
    ColumnWidths[0] = std::max(fm.horizontalAdvance(QStringLiteral(" Ch ")),
                               fm.horizontalAdvance(QString(ChannelDigits, QLatin1Char('8')))) +
                      2 * CellPadding;
    ColumnWidths[1] = ColumnWidths[2] = fm.horizontalAdvance(QString(CountDigits, QLatin1Char('8'))) + 2 * CellPadding;
    for (int c = 0; c < StringGrid->columnCount(); ++c)
        StringGrid->setColumnWidth(c, ColumnWidths[c]);
    const int rowHeight = fm.height() + CellPadding;
    for (int r = 0; r < RowCount; ++r)
        StringGrid->setRowHeight(r, rowHeight);
    const int frame = 2 * StringGrid->frameWidth();
    GridHeight = RowCount * (rowHeight + 1) + frame; // a grid line below each row
    StringGrid->setGeometry(0, 0, GridWidth(Options.OverlapColumn), GridHeight);
    setFixedSize(GridWidth(Options.OverlapColumn), GridHeight);
}

int TFrmNaturalCh::GridWidth(bool withOverlap) const
{
    const int columns = withOverlap && Options.OverlapColumn ? 3 : 2;
    int w = 2 * StringGrid->frameWidth();
    for (int c = 0; c < columns; ++c)
        w += ColumnWidths[c] + 1; // a grid line right of each column
    return w;
}

int32_t TFrmNaturalCh::FirstRowChannel(int32_t c, int32_t start, int32_t width)
{
    int32_t m = c;
    if (c <= 5)
        m = 5;
    if (c + 5 >= start + width - 1)
        m = start + width - 6;
    return m - 5;
}

void TFrmNaturalCh::ShowCounts(const int32_t *counts, const int32_t *overlap, int32_t c, int32_t start,
                               int32_t width)
{
    const int32_t first = FirstRowChannel(c, start, width);
    // A channel outside the memory (a view narrower than eleven channels) shows no count.
    auto countText = [](const int32_t *spectrum, int32_t ch) {
        if (ch < 0 || ch >= MaxChannels)
            return QString();
        return QString::asprintf("%10ld", long(spectrum[ch]));
    };
    for (int row = 1; row < RowCount; ++row) {
        const int32_t ch = first + row - 1;
        Cell(StringGrid, row, 0)->setText(QString::number(ch));
        Cell(StringGrid, row, 1)->setText(countText(counts, ch));
        if (Options.OverlapColumn)
            Cell(StringGrid, row, 2)->setText(overlap ? countText(overlap, ch) : QString());
    }
    const int gridWidth = GridWidth(overlap != nullptr);
    StringGrid->resize(gridWidth, GridHeight);
    setFixedSize(gridWidth, GridHeight);
}

void TFrmNaturalCh::FormShow()
{
    Cell(StringGrid, 0, 0)->setText(QStringLiteral(" Ch "));
    Cell(StringGrid, 0, 1)->setText(QStringLiteral("     data"));
    if (Options.OverlapColumn)
        Cell(StringGrid, 0, 2)->setText(QStringLiteral("      Ovr"));
    Shown = 1;
}

bool TFrmNaturalCh::FormCloseQuery()
{
    Shown = 0;
    return true;
}

void TFrmNaturalCh::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmNaturalCh::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
}

} // namespace hal
