// StatusUnit.cpp - the status panel: its form, headers and menu.
#include "StatusUnit.h"

#include "ComDataUnit.h"
#include "FormScale.h"
#include "Prompter.h"
#include "RefrshUnit.h"

#include <QAction>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <initializer_list>

namespace halmulti {

namespace {

// The design's sizes in pixels at 96 dpi.
constexpr int ClientWidth = 716, ClientHeight = 315;
constexpr int RowHeight = 16;
constexpr int Margin = 4, GridGap = 8;

struct ColumnDesign {
    int Width;                                // at 96 dpi
    const char *Pha, *Mcs;                    // header rows 0 and 1
    std::initializer_list<const char *> Widest; // the widest contents the column shows
};

// Numbers are plain decimal text: the samples are as wide as the fields' values get in use (a
// preset in seconds of up to ten digits), and the date has its full year.
const ColumnDesign Grid1Design[TfrmStatusPanel::Grid1Columns] = {
    {32, " No.", "", {"  16", "----"}},
    {64, "PHA Mode", "MCS Mode", {"PHA Live", "PHA Real", "MCS MCSS", "MCS MCSR", "MCS RMCS"}},
    {32, " Ch", "", {"8192"}},
    {44, " TUnit", "", {"100μs", "255sec", "10sec"}},
    {62, "   Preset", "Preset Swp", {"8888888888"}},
    {54, "    LLD", "Dwl Time", {"-32768"}},
    {34, " ULD", "", {"4095"}},
    {34, " Zero", "", {"-32768"}},
};
const ColumnDesign Grid2Design[TfrmStatusPanel::Grid2Columns] = {
    {37, "Status", "", {"Done", "Busy"}},
    {110, "      Start Date", "", {"2088/08/28 28:58:58"}},
    {80, "  Live Time", "     Sweep", {"8888888888"}},
    {74, "  Real Time", "  Sweep Chn", {"8888888888"}},
    {34, "DT(%)", "", {"100"}},
};

QTableWidget *MakeGrid(QWidget *parent, const char *name, const ColumnDesign *design, int columns, double scale)
{
    auto *grid = new QTableWidget(TfrmStatusPanel::RowCount, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setEnabled(false);
    // Disabled, yet its texts read as those of an enabled grid.
    QPalette pal = grid->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Button, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    grid->setPalette(pal);

    // Columns and rows keep the design's sizes scaled with the font, and grow where a text
    // would not show whole in the font in use.
    const QFontMetrics fm(grid->font());
    // The item's text margins, the grid line, and the fraction of a pixel an advance is rounded
    // down by (the grid elides a text that misses by less than one pixel).
    const int textMargin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    int width = 2 * grid->frameWidth();
    for (int c = 0; c < columns; ++c) {
        int w = hal::ScaledPx(design[c].Width, scale);
        for (const char *text : {design[c].Pha, design[c].Mcs})
            w = std::max(w, fm.horizontalAdvance(QString::fromUtf8(text)) + textMargin);
        for (const char *text : design[c].Widest)
            w = std::max(w, fm.horizontalAdvance(QString::fromUtf8(text)) + textMargin);
        grid->setColumnWidth(c, w);
        width += w;
    }
    // The hidden row header still holds rows to its own minimum, which the design's 16 pixels
    // are below.
    const int rowHeight = std::max(hal::ScaledPx(RowHeight, scale), fm.height() + 2);
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    int height = 2 * grid->frameWidth();
    for (int r = 0; r < TfrmStatusPanel::RowCount; ++r) {
        grid->setRowHeight(r, rowHeight);
        height += grid->rowHeight(r);
    }
    grid->setFixedSize(width, height);
    return grid;
}

} // namespace

TfrmStatusPanel::TfrmStatusPanel(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmStatusPanel"));
    setWindowTitle(QStringLiteral("Connect Network MCA Status"));
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    Option1 = bar->addMenu(QStringLiteral("&Option"));
    Option1->setObjectName(QStringLiteral("Option1"));
    connect(Option1, &QMenu::aboutToShow, this, &TfrmStatusPanel::MenuDispClick);
    RefInterval1 = Option1->addAction(QStringLiteral("Ref. &Interval..."));
    RefInterval1->setObjectName(QStringLiteral("RefInterval1"));
    Option1->addSeparator();
    Close1 = Option1->addAction(QStringLiteral("&Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(RefInterval1, &QAction::triggered, this, &TfrmStatusPanel::RefInterval1Click);
    connect(Close1, &QAction::triggered, this, &TfrmStatusPanel::Close1Click);

    const double scale = hal::FormScale(*this);
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);
    StringGrid1 = MakeGrid(client, "StringGrid1", Grid1Design, Grid1Columns, scale);
    StringGrid2 = MakeGrid(client, "StringGrid2", Grid2Design, Grid2Columns, scale);
    QPalette white = StringGrid1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        white.setColor(group, QPalette::Base, Qt::white);
    StringGrid1->setPalette(white);
    const int margin = hal::ScaledPx(Margin, scale);
    StringGrid1->move(margin, margin);
    StringGrid2->move(StringGrid1->geometry().right() + 1 + hal::ScaledPx(GridGap, scale), margin);
    client->setFixedSize(std::max(hal::ScaledPx(ClientWidth, scale), StringGrid2->geometry().right() + 1 + margin),
                         std::max(hal::ScaledPx(ClientHeight, scale),
                                  std::max(StringGrid1->height(), StringGrid2->height()) + 2 * margin));
    // Single border: the window keeps the size its contents give it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

void TfrmStatusPanel::FormCreate()
{
    for (int r = 0; r < RowCount; ++r) {
        for (QTableWidget *grid : {StringGrid1, StringGrid2})
            for (int c = 0; c < grid->columnCount(); ++c)
                SetCell(grid, c, r, QString());
    }
    for (int c = 0; c < Grid1Columns; ++c) {
        SetCell(StringGrid1, c, 0, QString::fromUtf8(Grid1Design[c].Pha));
        SetCell(StringGrid1, c, 1, QString::fromUtf8(Grid1Design[c].Mcs));
    }
    for (int c = 0; c < Grid2Columns; ++c) {
        SetCell(StringGrid2, c, 0, QString::fromUtf8(Grid2Design[c].Pha));
        SetCell(StringGrid2, c, 1, QString::fromUtf8(Grid2Design[c].Mcs));
    }
}

void TfrmStatusPanel::SetCell(QTableWidget *grid, int column, int row, const QString &text)
{
    if (!grid || column < 0 || column >= grid->columnCount() || row < 0 || row >= grid->rowCount())
        return;
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        if (row < HeaderRows)
            item->setBackground(grid->palette().button());
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

QString TfrmStatusPanel::Cell(const QTableWidget *grid, int column, int row)
{
    const QTableWidgetItem *item = grid ? grid->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

void TfrmStatusPanel::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!Centred) {
        Centred = true;
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmStatusPanel::RefInterval1Click()
{
    if (!ComData)
        return;
    TRefreshIntDlg dialog(ComData->Slots[0], this);
    win::CurrentPrompter().ExecModal(dialog);
}

void TfrmStatusPanel::Close1Click() { close(); }

} // namespace halmulti
