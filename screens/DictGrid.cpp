#include "screens/DictGrid.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/ui/GridView.h"
#include "screens/GridColumns.h"
#include "screens/GridStyles.h"

#include <QObject>

void BindGridView(DBPkg *data, GridView *view)
{
    view->SetModel(data ? data->ds : nullptr);
}

void BuildGridColumns(DBPkg *data, GridView *view, bool addSelection)
{
    view->BeginUpdate();
    DataSet *dictionary = data && data->pDD ? data->pDD->GetDS() : nullptr;
    view->SetLayout(dictionary && dictionary->Active() ? BuildColumnLayout(*dictionary, CachedReferredModules(), addSelection)
                                                       : GridLayout());
    view->EndUpdate();
}

bool ApplyGridStyle(GridView *view, const QString &module, bool lookupOnly, bool addSelection)
{
    DBPkg *styles = GetGridStyles(module);
    if (!styles)
        return false;
    GridLayout layout = view->Layout();
    ApplyStyleRows(layout, *styles->GetDS(), lookupOnly, addSelection);
    view->SetLayout(layout);
    return true;
}

bool SaveGridStyle(GridView *view, const QString &module)
{
    return SaveGridStyle(view->Layout(), module);
}

DBPkg *CreateDictGrid(QObject *form, const QString &module, GridView *view)
{
    auto *data = new DBPkg(form);
    data->SetConn(MainConn);
    data->SetDD(GetColumnDict(module));
    if (form)
        QObject::connect(form, &QObject::destroyed, [data] { delete data; });
    BindGridView(data, view);
    BuildGridColumns(data, view, false);
    ApplyGridStyle(view, module, false, false);
    return data;
}

void RemoveListedColumns(const QString &list, GridView *view)
{
    QStringList names;
    QString name;
    bool quoted = false;
    for (const QChar c : list + QLatin1Char(',')) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c.isSpace())) {
            if (!name.isEmpty())
                names << name;
            name.clear();
        } else
            name += c;
    }
    view->RemoveColumns(names);
}
