#pragma once
#include "report/forms/DesignDialogParts.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

// "添加单元格内容": the common content dialog: the item list, its display
// format, capitalisation and the alignment of the selected cells.
class TFrmAddParent : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAddParent(QWidget *parent = nullptr);
    void SetCommands(ContentDialogCommands commands) { commands_ = std::move(commands); }
    // Radio indexes from the designer's alignment toggles.
    const AlignRadios &Align() const { return align_; }
    void SetItems(const QStringList &items, int selected);
    int ItemIndex() const;
    QString ItemText() const;
    void SetFormat(const QString &format);
    QString Format() const;
    void SetCapitalized(bool capitalized);
    bool Capitalized() const;

protected:
    QVBoxLayout *ItemGroup() const { return itemGroup_; }
    QCheckBox *IsCapitalization;

private:
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    AlignRadios align_;
    QVBoxLayout *itemGroup_;
    ContentDialogCommands commands_;
};
