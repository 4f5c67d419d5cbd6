/*
 * Exports a grid or tree to a file the operator picks. The view is wrapped in a TableSource, a
 * path and type are asked for in Qt's save dialog, and WriteExport writes the file. Depending on
 * the type, the wait window, a progress window or nothing is shown during the write. Success or
 * failure is then reported.
 */
#include "screens/GridExport.h"

#include "core/shell/Forms.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TreeList.h"
#include "screens/Wait.h"
#include "screens/forms/ExportProgress.h"
#include "screens/forms/GridSources.h"

#include <QFileDialog>

namespace {

struct ChosenFile {
    QString path;
    // Index of the chosen name filter within ExportFilters(), or -1 when it is not found there.
    int filter = -1;
};

// Qt's own save dialog, so that the chosen type is known; it asks before
// an existing file is replaced.
std::optional<ChosenFile> AskExportFile(const QString &suggestedName)
{
    QFileDialog dialog(MainWindow());
    dialog.setObjectName(QStringLiteral("dlgExport"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = ExportFilters();
    dialog.setNameFilters(filters);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int filter = int(filters.indexOf(dialog.selectedNameFilter()));
    // The stored path is the one returned by WithChosenExtension for the chosen filter index, not
    // the raw selection.
    return ChosenFile{WithChosenExtension(dialog.selectedFiles().constFirst(), filter), filter};
}

void ExportTable(const TableSource &table, const QString &suggestedName, QWidget *owner)
{
    const auto chosen = AskExportFile(suggestedName);
    if (!chosen)
        return;
    // An empty type skips every branch, so the default failure below is what gets reported.
    const auto type = ExportTypeOf(chosen->path, chosen->filter);
    // Defaulting to failure means an unrecognised type shows the export-failed message.
    ExportResult result = ExportResult::Fail(QStringLiteral("未知的文件类型"));
    if (type == ExportType::XlsxStyled) {
        ShowWait(QStringLiteral("正在执行导出操作，请稍后，别乱点……"));
        result = WriteExport(table, chosen->path, *type, suggestedName, {});
        HideWait();
    } else if (type == ExportType::XlsxSheets) {
        ExportProgressWindow progress(owner);
        progress.show();
        result = WriteExport(table, chosen->path, *type, suggestedName,
                             [&](int done, int total) { return progress.Step(done, total); });
    } else if (type) {
        result = WriteExport(table, chosen->path, *type, suggestedName, {});
    }
    // Only Done and Failed produce a message; any other result kind ends silently.
    if (result.kind == ExportResult::Done)
        ShowInfo(QStringLiteral("恭喜，资料导出成功！"));
    else if (result.kind == ExportResult::Failed)
        ShowError(QStringLiteral("资料导出失败，请检查相关软件是否安装或文件冲突！"));
}

}   // namespace

void ExportGridToFile(GridView *view, const QString &suggestedName)
{
    // Without a view or its data set there is nothing to export, and no dialog is shown.
    if (!view || !view->Data())
        return;
    ExportTable(GridTableSource(*view), suggestedName, view->window());
}

void ExportTreeToFile(TreeList *tree, const QString &suggestedName)
{
    if (!tree || !tree->Data())
        return;
    // The tree exports just CODE and NAME; TreeTableSource drops either one when the data set
    // lacks it.
    ExportTable(TreeTableSource(*tree, {{QStringLiteral("CODE"), QStringLiteral("编号")},
                                        {QStringLiteral("NAME"), QStringLiteral("名称")}}),
                suggestedName, tree->window());
}
