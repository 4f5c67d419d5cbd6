#pragma once
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "platform/dataset/DataSet.h"

#include <QLabel>
#include <QString>
#include <QWidget>

// Small pieces the goods editors build their fixed layouts from.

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
