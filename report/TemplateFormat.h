#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The binary template format, versions 0xAA55 to 0xAA5D, written as 0xAA5D.
// Neither reading nor writing touches a printer: the paper stored is the
// model's, and a loaded template's paper is applied only to a printer that
// the caller hands in (ApplyPaperToPrinter).

constexpr quint16 kOldestTemplateVersion = 0xAA55;
constexpr quint16 kTemplateVersion = 0xAA5D;

enum class TemplateParts { Everything, PageAndLines };

// Reads a template. On success `tmpl` holds what the bytes hold (with the
// orientation it had when the file predates orientation); on failure it is
// left exactly as it was. Wrong version words, counts and lengths past the
// data, unknown cell types and merge references outside the page fail.
bool ReadTemplate(const QByteArray &bytes, ReportTemplate &tmpl, TemplateParts parts = TemplateParts::Everything);
// Merge references stay on the page and a merged-in cell owns nothing
// itself, so measuring a merged block never recurses.
bool MergesValid(const ReportTemplate &tmpl);
// The bytes of a template; false with a message when a text is longer than
// the format allows.
bool WriteTemplate(const ReportTemplate &tmpl, QByteArray &bytes, QString &error);

struct TemplateLoadResult {
    bool Loaded = false;
    QString Message;   // the message to show when not loaded
};

// The grid control's readers: on success the template is measured and laid
// out again. They touch no unit-wide value: the grid control takes the page
// size into ReportUnit() when it loads.
TemplateLoadResult LoadFromStream(ReportTemplate &tmpl, const QByteArray &bytes);
TemplateLoadResult LoadFromFile(ReportTemplate &tmpl, const QString &fileName);
// The writers; both reset the zoom to 100. SaveToStream clears Editing in
// any case, SaveToFile only after a successful, atomic write.
std::optional<QByteArray> SaveToStream(ReportTemplate &tmpl);
bool SaveToFile(ReportTemplate &tmpl, const QString &fileName, QString &error);
