#pragma once
#include <QString>

#include <functional>

// The outcome of a writer: done, stopped by the operator, or failed with a
// reason. Only a whole file ever reaches the chosen name.
struct ExportResult {
    enum Kind { Done, Stopped, Failed };
    Kind kind = Done;
    QString error;

    static ExportResult Fail(const QString &reason) { return {Failed, reason}; }
};

// Asked between rows: the rows written so far of all; false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Runs the writer on a file beside the target and, when it is done, puts it
// in place of the target in one rename; otherwise removes it and leaves an
// existing target as it was.
ExportResult WriteAside(const QString &path, const std::function<ExportResult(const QString &partPath)> &write);

// Text with the control characters a file format cannot hold made blanks.
QString CleanCellText(const QString &text);
