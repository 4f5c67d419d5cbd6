#pragma once
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/GridColumn.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>

// Small pieces the stock forms build from.

template <typename Editor> Editor *Named(QWidget *parent, const QString &name)
{
    auto *editor = new Editor(parent);
    editor->setObjectName(name);
    return editor;
}

// A right-aligned caption in front of a box.
inline QLabel *Caption(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The columns in their order, each as wide as its width (100 without one).
inline GridLayout ColumnsOf(const QList<GridColumn> &columns, const QList<int> &widths)
{
    GridLayout layout;
    layout.columns = columns;
    for (int column = 0; column < layout.columns.size(); ++column) {
        layout.columns[column].width = widths.value(column, 100);
        layout.order << column;
    }
    return layout;
}

// A query of the form on the main connection.
inline std::unique_ptr<DBPkg> NewMainPkg(QObject *form)
{
    auto pkg = std::make_unique<DBPkg>(form);
    pkg->SetConn(MainConn);
    return pkg;
}

// The ID of the edited record; empty while there is none.
inline QString RecordId(DBPkg *data)
{
    DataSet *rows = data->GetDS();
    return rows->Active() && !rows->IsEmpty() ? rows->FieldByName(QStringLiteral("ID")).AsString() : QString();
}

inline bool MayDo(const QString &code)
{
    return HasPrivilege(CurrentOperatorId(), code);
}
