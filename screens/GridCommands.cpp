/*
 * Runs a grid's export, style save and print only when the current operator holds the module's
 * privilege for that command. AllowedOrWarned makes the check, shows the warning and stops the
 * command when it fails.
 */
#include "screens/GridCommands.h"

#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/GridExport.h"

bool AllowedOrWarned(const QString &code)
{
    if (HasPrivilege(CurrentOperatorId(), code))
        return true;
    ShowWarning(QStringLiteral("您无权限执行此操作！"), QStringLiteral("提示"));
    return false;
}

void ExportModuleGrid(GridView *view, const QString &module, const QString &title)
{
    if (AllowedOrWarned(module + QStringLiteral("_EXPORT")))
        ExportGridToFile(view, title);
}

void SaveModuleGridStyle(GridView *view, const QString &module)
{
    if (!AllowedOrWarned(module + QStringLiteral("_STYLE")))
        return;
    // The style is saved first and the module's styles reloaded after, so the reload reads the new
    // rows.
    SaveGridStyle(view, module);
    ReloadGridStyles(module);
}

void PrintModuleGrid(GridPrinter &printer, QWidget *owner, const QString &module, const QString &title,
                     GridPrintAction action)
{
    if (!AllowedOrWarned(module + QStringLiteral("_PRINT")))
        return;
    // The title is set before the action, so preview, print and page setup all see it.
    printer.SetTitle(title);
    // Preview and Print are matched; any other action opens page setup.
    if (action == GridPrintAction::Preview)
        printer.Preview(owner);
    else if (action == GridPrintAction::Print)
        printer.Print(owner);
    else
        printer.PageSetup(owner);
}
