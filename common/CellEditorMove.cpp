// CellEditorMove.cpp - moving a table's current cell after its open editor has committed.
#include "CellEditorMove.h"

#include <QAbstractItemView>
#include <QMetaObject>

namespace hal {

void MoveAfterCellEditor(QAbstractItemView &view, std::function<void()> move)
{
    if (!view.indexWidget(view.currentIndex())) {
        move();
        return;
    }
    QMetaObject::invokeMethod(&view, std::move(move), Qt::QueuedConnection);
}

} // namespace hal
