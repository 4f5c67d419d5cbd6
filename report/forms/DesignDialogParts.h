#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLayout;
class QVBoxLayout;
class QSpinBox;
class QWidget;
struct CellBorders;

// Pieces the designer's small dialogs share.

// A bordered modal dialog with its caption.
void SetUpDesignDialog(QDialog *dialog, const QString &caption);
// "确定" (btnOK, accepts) and "取消" (btnCancel, rejects) at the right.
QLayout *OkCancelRow(QDialog *dialog);
QSpinBox *NamedSpin(QWidget *owner, const QString &name, int minimum, int maximum, int value);
QCheckBox *NamedCheck(QWidget *owner, const QString &name, const QString &text, bool ticked = false);
// A group of radio buttons laid out in columns; the group's id is the index.
QGroupBox *RadioGroup(QWidget *owner, const QString &name, const QString &title, const QStringList &items, int columns,
                      QButtonGroup *&buttons);
// The index checked, 0 when none is.
int CheckedIndex(const QButtonGroup *buttons);
void CheckIndex(QButtonGroup *buttons, int index);

// Group "边框线": the four line ticks with their width spin edits (0 to 1).
QGroupBox *BorderGroup(QWidget *owner, std::array<QCheckBox *, 4> &lines, std::array<QSpinBox *, 4> &widths);
void ShowBorders(const CellBorders &borders, std::array<QCheckBox *, 4> &lines, std::array<QSpinBox *, 4> &widths);
CellBorders ReadBorders(const std::array<QCheckBox *, 4> &lines, const std::array<QSpinBox *, 4> &widths);
// Group "斜线": the six diagonal ticks, unticked.
QGroupBox *DiagonalGroup(QWidget *owner, std::array<QCheckBox *, 6> &ticks);
uint32_t ReadDiagonals(const std::array<QCheckBox *, 6> &ticks);

// What the "字体" and "颜色" buttons of a content dialog do; the designer
// supplies them.
struct ContentDialogCommands {
    std::function<void()> Font;
    std::function<void()> Color;
};
// The two buttons, calling what *commands holds when clicked.
QLayout *FontColorRow(QWidget *owner, const ContentDialogCommands *commands);
// Horizontal and vertical alignment as two radio groups; indexes 0 to 2.
struct AlignRadios {
    QButtonGroup *Horz = nullptr;
    QButtonGroup *Vert = nullptr;
    void Set(int horz, int vert) const;
    int HorzIndex() const;
    int VertIndex() const;
};
// The radio groups RdAlign "水平对齐" and Rdsplace "垂直对齐", added to layout.
AlignRadios AddAlignGroups(QWidget *owner, QVBoxLayout *layout);
