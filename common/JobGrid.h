// JobGrid.h - the job editor's grid without its widget: 100 rows of command and parameter text,
// the edit commands (change, insert, delete, clear), and the translation between the grid and the
// job table. Both programs' job windows show one of these; the window only mirrors it.
#pragma once

#include "JobTable.h"

#include <QString>
#include <array>
#include <cstdint>

namespace hal {

struct JobGridRow {
    QString Command;  // empty = no row
    QString Param;
};

class JobGrid {
public:
    static constexpr int Rows = JobRows; // grid rows 1..100

    // Row r (1..100) of the grid.
    JobGridRow &At(int r) { return Cells[std::size_t(r - 1)]; }
    const JobGridRow &At(int r) const { return Cells[std::size_t(r - 1)]; }

    // 0 = cleared, 1 = edited, loaded or compiled (Start then asks before compiling), 2 = started.
    int16_t GridState = 0;

    // The current row's command becomes `command`, its parameter empty; false (nothing changed) on
    // the END row.
    bool Change(int row, const QString &command);
    // Inserts `command` at `row`, moving the rows down to the last filled one and keeping an END
    // below the job; false (nothing moved) when the grid is full.
    bool Insert(int row, const QString &command);
    // Removes `row`, moving the rows below up; false (nothing changed) on the END row.
    bool Delete(int row);
    // Empties every row, sets every table row empty (-1), writes END into row 1; state 0.
    void Clear(JobTable &table);
    // Compiles rows 1.. until the first empty command cell into the table (names to codes, the
    // parameter cut to 255 bytes at a character boundary); later table rows keep their content.
    // State 1. Returns the number of rows compiled.
    int ToTable(JobTable &table, const char (*names)[12]);
    // Shows the table from row 0 until its first row whose code is not a command, which shows
    // END; rows below are left alone. State 1.
    void FromTable(const JobTable &table, const char (*names)[12]);
    // Empties every cell of rows 1..100.
    void Empty();
    // The first row 1..100 whose command begins with "END", 0 when none.
    int FirstEndRow() const;

private:
    std::array<JobGridRow, Rows> Cells;
};

} // namespace hal
