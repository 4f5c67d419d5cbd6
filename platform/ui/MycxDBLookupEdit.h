#pragma once
#include "platform/ui/DataEditors.h"

#include <QComboBox>
#include <QPointer>

class QPushButton;

// A data-aware lookup box: the field holds a key (ID) of the lookup rows
// and the box shows that row's NAME. It neither drops down nor takes
// typing; the embedded bold "…" button at its right edge raises
// ButtonClicked, and its hint names the module to look up.
class TMycxDBLookupEdit : public QComboBox, public DataAware {
    Q_OBJECT
public:
    explicit TMycxDBLookupEdit(QWidget *parent = nullptr, DataFieldRule rule = DataFieldRule::FromName);
    ~TMycxDBLookupEdit() override;

    // The rows to look the key up in, by their key and list fields.
    void SetListSource(DataSet *rows, const QString &keyField = QStringLiteral("ID"),
                       const QString &listField = QStringLiteral("NAME"));
    DataSet *ListSource() const { return rows_; }
    // The module to look up, held by the button (never shown as a tip).
    QString GetHint() const;
    void SetHint(const QString &module);
    QPushButton *Button() const { return FBtnControl; }
    void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }

    void showPopup() override { }

signals:
    void ButtonClicked(TMycxDBLookupEdit *sender);

protected:
    void ShowValue(const QVariant &value) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPushButton *FBtnControl;
    QPointer<DataSet> rows_;
    QString keyField_;
    QString listField_;
    QVariant shown_;
    bool readOnly_ = false;
};
