// SetCommentUnit.cpp - the comment and save-path grid of the instruments.
#include "SetCommentUnit.h"

#include "ComDataUnit.h"
#include "EncodedLengthLimit.h"
#include "FormScale.h"
#include "HlpPthUnit.h"
#include "Prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace halmulti {

namespace {

// These are design pixels: the constructor and FormCreate scale them with FormScale, and the font
// can widen column 0 or heighten the rows.
constexpr int Column0Width = 32, Column1Width = 194, RowHeight = 20;

// Cell editors limited to the bytes the record's field holds, in the dialog's current mode.
class FieldDelegate : public QStyledItemDelegate {
public:
    // The dialog becomes the delegate's QObject parent, so the delegate is deleted with it; the
    // const_cast is needed only because a parent must be non-const.
    explicit FieldDelegate(const TfrmSetComment *dialog) : QStyledItemDelegate(const_cast<TfrmSetComment *>(dialog)), Dialog(dialog) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // TextBytes is read each time an editor opens, so the limit follows the mode the dialog is
        // in at that moment, not the mode at construction.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            hal::LimitEncodedLength(edit, Dialog->TextBytes());
        return editor;
    }

private:
    const TfrmSetComment *Dialog;
};

} // namespace

TfrmSetComment::TfrmSetComment(TComData &data, QWidget *parent) : QDialog(parent), Data(data)
{
    setObjectName(QStringLiteral("frmSetComment"));
    setWindowTitle(QStringLiteral("Set File Comment"));
    const double scale = hal::FormScale(*this);
    auto *top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    top->addWidget(Label1);

    // Column 0 holds the instrument number and column 1 the comment or path.
    StringGrid1 = new QTableWidget(Rows, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit without a double click.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    StringGrid1->setItemDelegate(new FieldDelegate(this));
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(
        std::max(hal::ScaledPx(RowHeight, scale), StringGrid1->fontMetrics().height() + 4));
    // Every cell gets an item now, because SetCell, BtnCntrl and btnReferClick use item(r, c)
    // without checking it for null.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 2; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem);
    top->addWidget(StringGrid1);
    // Only the new row is passed on; the column and the previous cell are ignored.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { StringGrid1SelectCell(row); });

    auto *row = new QHBoxLayout;
    btnRefer = new QPushButton(QStringLiteral("Refer. ..."), this);
    btnRefer->setObjectName(QStringLiteral("btnRefer"));
    btnRefer->setAutoDefault(false);
    connect(btnRefer, &QPushButton::clicked, this, [this] { btnReferClick(); });
    row->addWidget(btnRefer);
    row->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // The Tag property carries 1 for OK and 0 for CANCEL; the loop below reads it back and hands
    // it to BtnCntrl, which stores it in Result.
    Button1->setProperty("Tag", 1);
    Button2 = new QPushButton(QStringLiteral("CANCEL"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setProperty("Tag", 0);
    for (QPushButton *b : {Button1, Button2}) {
        // With autoDefault off none of the buttons becomes the default, so Enter while editing a
        // cell does not press OK or CANCEL.
        b->setAutoDefault(false);
        const int tag = b->property("Tag").toInt();
        connect(b, &QPushButton::clicked, this, [this, tag] { BtnCntrl(tag); });
        row->addWidget(b);
    }
    top->addLayout(row);
    FormCreate();
}

void TfrmSetComment::FormCreate()
{
    const double scale = hal::FormScale(*this);
    const int w0 = std::max(hal::ScaledPx(Column0Width, scale), StringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("#00")) + 8);
    const int w1 = hal::ScaledPx(Column1Width, scale);
    StringGrid1->setColumnWidth(0, w0);
    StringGrid1->setColumnWidth(1, w1);
    const int frame = 2 * StringGrid1->frameWidth();
    // The grid is fixed to exactly sixteen rows and both columns plus its frame, which is why both
    // scroll bars can stay off.
    StringGrid1->setFixedSize(w0 + w1 + frame, Rows * StringGrid1->verticalHeader()->defaultSectionSize() + frame);
    // The dialog starts in comment mode; the caller sets PathMode to 1 before the show for paths.
    PathMode = 0;
}

void TfrmSetComment::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

bool TfrmSetComment::RowConnected(int row) const
{
    // Row r is slot r + 1, so rows 0 to 15 cover slots 1 to 16; slot 0 is never a grid row.
    return row >= 0 && row < Rows && Data.Slots[std::size_t(row + 1)].LinkActive == '1';
}

void TfrmSetComment::SetCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = StringGrid1->item(row, column);
    item->setText(text);
    // Only the text of a connected instrument can be edited; its number never.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Flags are rebuilt on every call, so a row whose instrument disconnected since the last
    // showing loses its editability at the next show.
    if (column == 1 && RowConnected(row))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
}

void TfrmSetComment::FormShow()
{
    const bool paths = PathMode == 1;
    btnRefer->setVisible(paths);
    setWindowTitle(paths ? QStringLiteral("Setup Save File Path") : QStringLiteral("Setup File Comment"));
    Label1->setText(paths ? QStringLiteral("Set Save File Path (ex. c:/mcadata) -->")
                          : QStringLiteral("Set File Comment (Max 63 Char.) -->"));
    for (int r = 0; r < Rows; ++r) {
        if (RowConnected(r)) {
            const ConnRecord &c = Data.ConnRecords[std::size_t(r + 1)];
            // The number is zero-padded to two digits: row 0 shows "#01", row 15 shows "#16".
            SetCell(r, 0, QStringLiteral("#%1").arg(r + 1, 2, 10, QLatin1Char('0')));
            SetCell(r, 1, QString::fromStdString(paths ? hal::GetText(c.SavePath) : hal::GetText(c.FileComment)));
        } else {
            SetCell(r, 0, QStringLiteral("#--"));
            SetCell(r, 1, QStringLiteral("----"));
        }
    }
    // SelectedRow keeps its value from earlier showings, so Refer. is enabled by that row's link
    // state until a new cell is selected.
    btnRefer->setEnabled(RowConnected(SelectedRow));
}

void TfrmSetComment::StringGrid1SelectCell(int row)
{
    // currentCellChanged can report -1 when the grid loses its current cell; such rows are ignored
    // and SelectedRow keeps its value.
    if (row < 0 || row >= Rows)
        return;
    SelectedRow = row;
    btnRefer->setEnabled(RowConnected(row));
}

void TfrmSetComment::BtnCntrl(int tag)
{
    Result = tag;
    if (tag == 1) {
        // An edit still open counts as typed.
        if (QWidget *editor = StringGrid1->indexWidget(StringGrid1->currentIndex()))
            emit StringGrid1->itemDelegate()->commitData(editor);
        for (int r = 0; r < Rows; ++r) {
            if (!RowConnected(r))
                continue;
            ConnRecord &c = Data.ConnRecords[std::size_t(r + 1)];
            // Only connected rows are written back; a disconnected row's record keeps its text,
            // whatever the placeholder "----" shows.
            const std::string text = StringGrid1->item(r, 1)->text().toStdString();
            if (PathMode == 1)
                hal::SetText(c.SavePath, text);
            else
                hal::SetText(c.FileComment, text);
        }
        accept();
    } else {
        reject();
    }
}

void TfrmSetComment::btnReferClick()
{
    if (!RowConnected(SelectedRow))
        return;
    ConnRecord &c = Data.ConnRecords[std::size_t(SelectedRow + 1)];
    TfrmHelpPath dlg(this);
    dlg.Filter = QStringLiteral("Kivo Format(*.DAT)|*.dat|All(*.*)|*.*");
    // The path dialog starts from the row's stored save path.
    hal::SetText(dlg.PathBuffer, hal::GetText(c.SavePath));
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    if (dlg.Accepted != 1)
        return;
    // Stored at once: a later CANCEL of the grid keeps it.
    hal::SetText(c.SavePath, hal::GetText(dlg.PathBuffer));
    // The cell shows the value read back from the record, so it shows what SetText stored, not the
    // dialog's buffer.
    StringGrid1->item(SelectedRow, 1)->setText(QString::fromStdString(hal::GetText(c.SavePath)));
}

} // namespace halmulti
