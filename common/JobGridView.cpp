// JobGridView.cpp - the job windows' grid mirror, edits, keys and timers.
#include "JobGridView.h"

#include "CellEditorMove.h"

#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace hal {

void ShowJobGrid(QTableWidget &view, const JobGrid &grid, const char *numberFormat)
{
    for (int r = 1; r <= JobGrid::Rows; ++r) {
        const JobGridRow &row = grid.At(r);
        const QString texts[3] = {QString::asprintf(numberFormat, r), row.Command, row.Param};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = view.item(r - 1, c);
            // Items are made on the first show only; the parameter column keeps the default flags
            // and stays editable.
            if (!item) {
                item = new QTableWidgetItem;
                if (c < 2)
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                view.setItem(r - 1, c, item);
            }
            // Only cells whose text differs are written, so a repeated show leaves correct cells
            // alone.
            if (item->text() != texts[c])
                item->setText(texts[c]);
        }
    }
}

// No current row (-1) counts as row 1.
int CurrentJobRow(const QTableWidget &view) { return std::max(view.currentRow(), 0) + 1; }

void SetCurrentJobRow(QTableWidget &view, int row)
{
    // The row is clamped to 1..100; with three columns, max(current, 2) is always the parameter
    // column.
    view.setCurrentCell(std::clamp(row, 1, JobGrid::Rows) - 1, std::max(view.currentColumn(), 2));
}

bool EditJobGridRow(JobGrid &grid, int row, const QString &command, JobGridEdit edit,
                    const std::function<bool(QString &)> &choosePath)
{
    QString path;
    switch (edit) {
    case JobGridEdit::Change:
        // The chooser is asked only after a successful Change; a Change refused on END still
        // returns true, so no full-grid box appears.
        if (grid.Change(row, command) && choosePath(path))
            grid.At(row).Param = path;
        return true;
    case JobGridEdit::Insert:
        if (!grid.Insert(row, command))
            return false;
        if (choosePath(path))
            grid.At(row).Param = path;
        return true;
    case JobGridEdit::Delete:
        // Delete's refusal on END is ignored; only an Insert into a full grid returns false.
        grid.Delete(row);
        return true;
    }
    return true;
}

bool JobGridKey(QTableWidget &view, QWidget *next, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        MoveAfterCellEditor(view, [v = &view] {
            if (CurrentJobRow(*v) < JobGrid::Rows)
                SetCurrentJobRow(*v, CurrentJobRow(*v) + 1);
        });
    } else if (key == Qt::Key_Tab && next) {
        next->setFocus();
    }
    // Tab counts as used even with no `next`.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
}

void SyncJobTimers(const JobEngine &engine, QTimer &step, QTimer &wait, QTimer &check)
{
    // QTimer::start on an active timer restarts its interval, so a running timer is left as it is.
    const auto set = [](QTimer &t, bool on) {
        if (on && !t.isActive())
            t.start();
        else if (!on && t.isActive())
            t.stop();
    };
    set(step, engine.StepTimerOn);
    set(wait, engine.WaitTimerOn);
    set(check, engine.CheckTimerOn);
}

} // namespace hal
