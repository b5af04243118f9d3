// JobGrid.cpp - grid edits and the grid <-> table translation of the job editor.
#include "JobGrid.h"

#include "JobFile.h"
#include "SlotSettings.h"

namespace hal {

namespace {
const QString EndText = QStringLiteral("END");
}

bool JobGrid::Change(int row, const QString &command)
{
    // Only a row reading exactly END is refused; any other row, empty ones too, takes the command
    // and loses its parameter.
    if (row < 1 || row > Rows || At(row).Command == EndText)
        return false;
    At(row) = {command, QString()};
    return true;
}

bool JobGrid::Insert(int row, const QString &command)
{
    if (row < 1 || row > Rows)
        return false;
    int filled = 0;
    for (int r = 1; r <= Rows; ++r)
        filled += At(r).Command.isEmpty() ? 0 : 1;
    const bool onEnd = At(row).Command == EndText;
    // Row 100 must be free to take the shifted rows; a full grid fails this test too.
    if (filled == Rows || !At(Rows).Command.isEmpty())
        return false;
    int last = 1;
    for (int r = 2; r <= Rows; ++r)
        if (!At(r).Command.isEmpty())
            last = r;
    // Bottom-up copying moves each row before it is overwritten: with rows 1..3 filled, an insert
    // at 2 moves row 3 to 4, then row 2 to 3.
    for (int k = last; k >= row; --k)
        At(k + 1) = At(k);
    At(row) = {command, QString()};
    // Unless the insert went onto the END row, row last+1, which now holds the former last row, is
    // set to END.
    if (!onEnd)
        At(last + 1).Command = EndText;
    return true;
}

bool JobGrid::Delete(int row)
{
    if (row < 1 || row > Rows || At(row).Command == EndText)
        return false;
    // Rows move up until an empty one has moved; row 100 is cleared only when every row below the
    // deleted one was filled.
    for (int k = row; k < Rows; ++k) {
        const bool emptyMoved = At(k + 1).Command.isEmpty();
        At(k) = At(k + 1);
        if (emptyMoved)
            return true;
    }
    At(Rows) = {};
    return true;
}

void JobGrid::Clear(JobTable &table)
{
    GridState = 0;
    Empty();
    ClearJobTable(table);
    At(1).Command = EndText;
}

int JobGrid::ToTable(JobTable &table, const char (*names)[12])
{
    GridState = 1;
    int r = 1;
    // The END row is compiled as code 0, so rows 1..3 with END in row 3 return 3.
    for (; r <= Rows && !At(r).Command.isEmpty(); ++r) {
        JobStep &s = table[std::size_t(r - 1)];
        s.Code = JobCodeOf(names, At(r).Command.toUtf8());
        SetText(s.Param, At(r).Param.toUtf8().toStdString());
    }
    return r - 1;
}

void JobGrid::FromTable(const JobTable &table, const char (*names)[12])
{
    GridState = 1;
    for (int i = 0; i < JobRows; ++i) {
        const JobStep &s = table[std::size_t(i)];
        // Code 0, -1 or any value past 21 ends the display.
        if (s.Code < 1 || s.Code > JobCommandCount - 1) {
            At(i + 1).Command = EndText;
            return;
        }
        At(i + 1) = {QString::fromUtf8(JobNameOf(names, s.Code)), QString::fromUtf8(GetText(s.Param))};
    }
}

void JobGrid::Empty() { Cells.fill({}); }

int JobGrid::FirstEndRow() const
{
    for (int r = 1; r <= Rows; ++r)
        if (At(r).Command.startsWith(EndText))
            return r;
    return 0;
}

} // namespace hal
