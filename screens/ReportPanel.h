#pragma once
#include "report/ReportOutcome.h"
#include "screens/ReportQuery.h"

#include <QList>
#include <QString>

#include <functional>

class DBPkg;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;
class ReceiptPrinter;

// What the report windows do alike for each of their find panels and grids:
// the placeholders, the lookups and the shop presets of a panel, the query,
// the bill cancellation and the receipt reprint of a grid's focused row.

// The dictionary row of a report module; empty texts when it is unknown.
struct ReportModule {
    QString rptSql;
    QString caption;
    QString child;
    QString printMod;
};
ReportModule ReadReportModule(const QString &module);

// Each control of the panel as a placeholder: its name less the three-letter
// prefix and, on a detail panel, less its trailing "D".
QList<ReportFindValue> ReportFindValues(const QWidget *panel, bool detail);

// After BuildFindPanel on a shown form: shows the new controls, gives each
// lookup its pick and lets keyFilter see the keys of the lookups.
void WireReportFindPanel(QWidget *panel, QObject *keyFilter);
// A key seen by that filter: F2 picks, Delete or Backspace clears an enabled
// lookup unless the database restricts shops; true when it was one of these.
bool ReportFindKey(QObject *watched, int key);

// For an operator of one shop: each named lookup of the panel shows that shop,
// fixed when the database does not restrict shops per operator.
void PresetReportShops(QWidget *panel, const QStringList &names);

// Opens the query into data, restricted to the operator's shops. A failure
// closes the old rows, is logged and shown.
bool OpenReportQuery(DBPkg *data, const ReportQuery &query, const QString &module);

// The focused row's value of the field; empty without the field.
QString FocusedReportText(DBPkg *data, const QString &field);

// Whether the database has the cancel routine of a module.
bool HasCancelRoutine(const QString &module);
// The cancellation of the focused row through the module's routine, behind
// "CancelBill", the closed-shift check and the question; true when done.
bool CancelFocusedBill(DBPkg *rows, const QString &module);

// The focused row's receipt from the print view's default template; the
// report's messages for the form to show.
ReportOutcome ReprintFocusedRow(DBPkg *rows, ReceiptPrinter &printer);

// The report windows' tool bar: text buttons, each shown or hidden through
// its action, some with a drop-down menu of named items.
QToolButton *AddBarButton(QToolBar *bar, const QString &name, const QString &caption, const std::function<void()> &run);
QMenu *AddBarMenu(QToolBar *bar, const QString &name, const QString &caption);
void AddMenuItem(QMenu *menu, const QString &name, const QString &caption, const std::function<void()> &run);
void ShowBarButton(const QWidget *form, const QString &name, bool shown);
