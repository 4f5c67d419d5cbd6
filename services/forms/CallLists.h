#pragma once
#include "platform/ui/IconColumn.h"

#include <QString>

#include <functional>

class ButtonEdit;
class DBPkg;
struct MemberFilter;
class GridView;
class QGridLayout;
class QLineEdit;
class QHBoxLayout;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QWidget;
class TfrmBaseFormStyle;

// What the phone lists share. Their picture columns are ShowIconColumn's (centred).

// The field of the grid's column at the clicked cell; empty when none.
QString ClickedField(GridView *grid, const QModelIndex &index);
// The text of the field in a row of the grid's data.
QString RowValue(GridView *grid, int row, const QString &field);

// The batch SMS window with the numbers; a missing window is reported.
void OpenSmsWindow(const QString &mobiles);

// The member filter boxes of the quick dial and of batch SMS: labelled boxes
// placed left to right, columns boxes to a row, on the panel's grid.
class FilterGrid {
public:
    FilterGrid(QWidget *panel, int columns);
    QGridLayout *Layout() const { return grid_; }
    // A pick box of the dictionary module, named "edt" + module.
    ButtonEdit *Picker(const char *module, const char *caption);
    QLineEdit *Line(const char *name, const char *caption);
    // "查询(&F)" named btnFind at the cell, running find.
    void FindButton(int row, int column, const std::function<void()> &find);

private:
    void Place(QWidget *box, const char *caption);

    QWidget *panel_;
    QGridLayout *grid_;
    int columns_;
    int placed_ = 0;
};

// Lists open the SMS senders directly: each tests its own right once shown
// and closes when the operator lacks it.
void CloseUnlessAllowed(TfrmBaseFormStyle *form, const QString &privilege);

// The bottom row of the SMS senders: the bar "pbSend", "确定(&0)" (btnOK)
// running ok and "取消(&C)" (btnCancel) cancelling the form.
struct SendBar {
    QHBoxLayout *row;
    QProgressBar *progress;
    QPushButton *ok;
};
SendBar BuildSendBar(TfrmBaseFormStyle *form, const std::function<void()> &ok);
// Runs send with the form locked and busy (it cannot close meanwhile), the
// bar counting the steps send reports up to total; the bar at 0 after.
void RunWithProgress(TfrmBaseFormStyle *form, QProgressBar *bar, qsizetype total,
                     const std::function<void(const std::function<void()> &step)> &send);

// The "会员发送" page of the SMS senders: the member filters, "查询(&F)"
// running find, and the member grid (made into `grid`) whose menu ticks or
// clears every row through tickAll(1 or 0).
QWidget *BuildSmsMemberPage(GridView *&grid, const std::function<void()> &find,
                            const std::function<void(int)> &tickAll);

// The member filter of the boxes a FilterGrid made on the form: the pick
// boxes "edtT_L_CLIENTTYPE" (when there), "edtT_L_CLIENTLEVEL", "edtT_L_SHOP"
// and the lines "edtCode", "edtName", "edtMOBILE", "edtBirthday",
// "edtEndDate".
MemberFilter ReadMemberFilter(const QWidget *form);
// The members of the view by the filter into the data; a refused day count
// is shown and changes nothing.
void FindMembers(DBPkg *data, const QString &view, const MemberFilter &filter);
