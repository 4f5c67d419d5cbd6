/*
 * Helpers that build and read the widget groups the design dialogs share: dialog setup, the
 * OK/Cancel and font/colour button rows, named spin, check and radio widgets, the border and
 * diagonal groups, and the alignment radio groups. Builders fill pointer arrays or button-group
 * pointers held by the caller, and the matching readers later turn those back into values. Widgets
 * made here are parented to the owner or to a group, so Qt deletes them along with it.
 */
#include "report/forms/DesignDialogParts.h"

#include "platform/ui/DialogButtons.h"
#include "platform/ui/NumericEdit.h"
#include "report/DesignerRules.h"
#include "report/TemplateEditing.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

void SetUpDesignDialog(QDialog *dialog, const QString &caption)
{
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    // setWindowFlags replaces every flag, leaving a dialog window with the fixed-size hint.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

QLayout *OkCancelRow(QDialog *dialog)
{
    QPushButton *ok = DialogButton(dialog, QStringLiteral("btnOK"), QStringLiteral("确定"));
    QPushButton *cancel = DialogButton(dialog, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ButtonRow({ok, cancel});
}

QSpinBox *NamedSpin(QWidget *owner, const QString &name, int minimum, int maximum, int value)
{
    auto *spin = new WholeSpinBox(owner);
    spin->setObjectName(name);
    // The range is set first, so value is clamped only against minimum and maximum and not against
    // whatever range the spin box had before.
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

QCheckBox *NamedCheck(QWidget *owner, const QString &name, const QString &text, bool ticked)
{
    auto *check = new QCheckBox(text, owner);
    check->setObjectName(name);
    check->setChecked(ticked);
    return check;
}

QGroupBox *RadioGroup(QWidget *owner, const QString &name, const QString &title, const QStringList &items, int columns,
                      QButtonGroup *&buttons)
{
    auto *group = new QGroupBox(title, owner);
    group->setObjectName(name);
    auto *grid = new QGridLayout(group);
    // The button group is a child of the group box, so it lives as long as the radios. Its ids are
    // the item indexes.
    buttons = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], group);
        radio->setObjectName(name + QString::number(i));
        buttons->addButton(radio, i);
        // Item i goes to row i / columns and column i % columns; e.g. 5 items in 3 columns put
        // item 4 at row 1, column 1.
        grid->addWidget(radio, i / columns, i % columns);
    }
    return group;
}

int CheckedIndex(const QButtonGroup *buttons)
{
    // checkedId gives -1 when nothing is checked, and max raises that to 0.
    return std::max(0, buttons->checkedId());
}

void CheckIndex(QButtonGroup *buttons, int index)
{
    // An index with no button, e.g. 3 in a three-item group, is ignored and leaves the current
    // choice.
    if (QAbstractButton *button = buttons->button(index))
        button->setChecked(true);
}

QGroupBox *BorderGroup(QWidget *owner, std::array<QCheckBox *, 4> &lines, std::array<QSpinBox *, 4> &widths)
{
    auto *group = new QGroupBox(QStringLiteral("边框线"), owner);
    auto *grid = new QGridLayout(group);
    const char *names[4] = {"LeftLine", "TopLine", "RightLine", "BottomLine"};
    const QString texts[4] = {QStringLiteral("左边线"), QStringLiteral("上边线"), QStringLiteral("右边线"),
                              QStringLiteral("下边线")};
    for (int i = 0; i < 4; ++i) {
        // Every line starts ticked with width 1. The index order (left, top, right, bottom) is the
        // same order ShowBorders and ReadBorders use for Drawn and Width.
        lines[i] = NamedCheck(group, QString::fromLatin1(names[i]), texts[i], true);
        widths[i] = NamedSpin(group, QString::fromLatin1(names[i]) + QStringLiteral("Width"), 0, 1, 1);
        grid->addWidget(lines[i], i, 0);
        grid->addWidget(widths[i], i, 1);
    }
    return group;
}

void ShowBorders(const CellBorders &borders, std::array<QCheckBox *, 4> &lines, std::array<QSpinBox *, 4> &widths)
{
    for (int i = 0; i < 4; ++i) {
        lines[i]->setChecked(borders.Drawn[i]);
        widths[i]->setValue(borders.Width[i]);
    }
}

CellBorders ReadBorders(const std::array<QCheckBox *, 4> &lines, const std::array<QSpinBox *, 4> &widths)
{
    CellBorders borders;
    for (int i = 0; i < 4; ++i) {
        borders.Drawn[i] = lines[i]->isChecked();
        borders.Width[i] = widths[i]->value();
    }
    return borders;
}

QGroupBox *DiagonalGroup(QWidget *owner, std::array<QCheckBox *, 6> &ticks)
{
    auto *group = new QGroupBox(QStringLiteral("斜线"), owner);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < 6; ++i) {
        // Indexes 0 to 2 become LeftBias1 to 3 in column 0 and indexes 3 to 5 become RightBias1 to
        // 3 in column 1; e.g. i = 4 gives number 2, so RightBias2 at row 1, column 1.
        const QString number = QString::number(i % 3 + 1);
        ticks[i] = NamedCheck(group, (i < 3 ? QStringLiteral("LeftBias") : QStringLiteral("RightBias")) + number,
                              (i < 3 ? QStringLiteral("左斜线") : QStringLiteral("右斜线")) + number);
        grid->addWidget(ticks[i], i % 3, i / 3);
    }
    return group;
}

uint32_t ReadDiagonals(const std::array<QCheckBox *, 6> &ticks)
{
    // The tick order goes unchanged to DiagonalMask, so it must match the order DiagonalGroup
    // built.
    std::array<bool, 6> ticked{};
    for (int i = 0; i < 6; ++i)
        ticked[i] = ticks[i]->isChecked();
    return DiagonalMask(ticked);
}

QLayout *FontColorRow(QWidget *owner, const ContentDialogCommands *commands)
{
    QPushButton *font = DialogButton(owner, QStringLiteral("btnFont"), QStringLiteral("字体"));
    QPushButton *color = DialogButton(owner, QStringLiteral("btnColor"), QStringLiteral("颜色"));
    // commands is read at click time, so it must stay valid as long as the buttons exist. An empty
    // function makes the click do nothing.
    QObject::connect(font, &QPushButton::clicked, owner, [commands] {
        if (commands->Font)
            commands->Font();
    });
    QObject::connect(color, &QPushButton::clicked, owner, [commands] {
        if (commands->Color)
            commands->Color();
    });
    return ButtonRow({font, color});
}

AlignRadios AddAlignGroups(QWidget *owner, QVBoxLayout *layout)
{
    AlignRadios radios;
    // Both groups use three columns, so each group is a single row of three radios.
    layout->addWidget(RadioGroup(owner, QStringLiteral("RdAlign"), QStringLiteral("水平对齐"),
                                 {QStringLiteral("水平居左"), QStringLiteral("水平居中"), QStringLiteral("水平居右")},
                                 3, radios.Horz));
    layout->addWidget(RadioGroup(owner, QStringLiteral("Rdsplace"), QStringLiteral("垂直对齐"),
                                 {QStringLiteral("垂直靠上"), QStringLiteral("垂直居中"), QStringLiteral("垂直靠下")},
                                 3, radios.Vert));
    return radios;
}

// Const because only the groups pointed to change. An index out of range leaves that group as it
// was.
void AlignRadios::Set(int horz, int vert) const
{
    CheckIndex(Horz, horz);
    CheckIndex(Vert, vert);
}

int AlignRadios::HorzIndex() const
{
    return CheckedIndex(Horz);
}

int AlignRadios::VertIndex() const
{
    return CheckedIndex(Vert);
}
