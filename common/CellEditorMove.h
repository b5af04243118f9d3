// CellEditorMove.h - moving a table's current cell on Return while a cell's editor may be open.
//
// With an editor open, Return reaches the view after the editor's delegate has asked, queued, to
// commit the text and close the editor. Moving the current cell at once would close the editor
// under that request, which then names an editor the view no longer holds ("commitData called
// with an editor that does not belong to this view"): the text may be lost and Qt warns. The move
// waits its turn instead.
#pragma once

#include <functional>

class QAbstractItemView;

namespace hal {

// Runs `move` now when no editor is open in the view's current cell, else after the editor's
// queued commit and close.
void MoveAfterCellEditor(QAbstractItemView &view, std::function<void()> move);

} // namespace hal
