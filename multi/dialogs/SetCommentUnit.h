// SetCommentUnit.h - TfrmSetComment, the grid of the sixteen instruments' file comments (mode 0)
// or save folders (mode 1): row r is instrument r + 1, editable only while it is connected. OK
// writes the connected rows back into their connection records; in path mode "Refer. ..." picks
// the selected row's folder with the path dialog and stores it at once.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;
class QTableWidget;

namespace halmulti {

class TComData;

class TfrmSetComment : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetComment(TComData &data, QWidget *parent = nullptr);

    static constexpr int Rows = 16;
    static constexpr int PathBytes = 127;    // ConnRecord.SavePath before its NUL
    static constexpr int CommentBytes = 63;  // ConnRecord.FileComment before its NUL

    int32_t PathMode = 0;    // 0 comments, 1 save paths; set by the caller before the show
    int32_t SelectedRow = 0;
    int32_t Result = 0;      // 1 after OK, 0 after CANCEL

    QLabel *Label1 = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *btnRefer = nullptr;

    void FormCreate();
    void FormShow();
    void StringGrid1SelectCell(int row);
    void BtnCntrl(int tag);
    void btnReferClick();

    // The byte limit of the texts of the current mode.
    int TextBytes() const { return PathMode == 1 ? PathBytes : CommentBytes; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool RowConnected(int row) const;
    void SetCell(int row, int column, const QString &text);
    TComData &Data;
};

} // namespace halmulti
