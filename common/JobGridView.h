// JobGridView.h - what both programs' job windows do with their widgets the same way: mirror a
// hal::JobGrid into the CntrlGrid table, edit it from the command list, move through it with the
// keys, and run the window's three timers as the engine asks.
#pragma once

#include "JobEngine.h"
#include "JobGrid.h"

#include <QString>
#include <functional>

class QTableWidget;
class QTimer;
class QWidget;

namespace hal {

// Puts the grid's contents into `view` (rows 1..100, columns number, command, parameter); the
// row numbers in `numberFormat` ("%5d"). The number and command cells are not editable.
void ShowJobGrid(QTableWidget &view, const JobGrid &grid, const char *numberFormat);

// The view's 1-based current row, and setting it (kept in the parameter column).
int CurrentJobRow(const QTableWidget &view);
void SetCurrentJobRow(QTableWidget &view, int row);

enum class JobGridEdit { Change, Insert, Delete };
// Change, Insert or Delete at `row` with `command`; a changed or inserted row takes the path
// `choosePath` gives when it gives one. False when an Insert found the grid full.
bool EditJobGridRow(JobGrid &grid, int row, const QString &command, JobGridEdit edit,
                    const std::function<bool(QString &)> &choosePath);

// A key pressed in the view: Return moves to the next row (after the open cell editor, if any,
// has committed its text), Tab to `next`. True when the key was used up. A key alone does not make
// the grid edited (a move, the Alt of a button's mnemonic): a parameter typed into a cell does.
bool JobGridKey(QTableWidget &view, QWidget *next, int key);

// Starts and stops the window's step, wait and status timers as the engine asks.
void SyncJobTimers(const JobEngine &engine, QTimer &step, QTimer &wait, QTimer &check);

} // namespace hal
