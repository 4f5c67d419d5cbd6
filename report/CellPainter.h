#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QRect>
#include <QTransform>

class QPagedPaintDevice;

// Cell painting on any QPainter: screen, image, PDF or a printer that the
// caller hands in. Coordinates are page pixels; the caller maps them to the
// device (PageToDevice). In design mode (bPrint false) missing borders show
// as guide lines. The painter's state is the same after each call.

QColor ColorFromWin(uint32_t bgr);
QRect ToQRect(const WinRect &rect);

void PaintCell(QPainter &painter, const ReportTemplate &tmpl, CellRef ref, bool bPrint);
// Every cell not merged into another, line by line.
void PaintCells(QPainter &painter, const ReportTemplate &tmpl, bool bPrint);
// Text (an ANSI byte string) as a Code 39 bar code in rect.
void DrawBarCodeInRect(const QByteArray &text, QPainter &painter, const QRect &rect);

// Page pixels onto a device of the given size, one scale for both axes,
// anchored at the top left (as an isotropic Windows mapping).
QTransform PageToDevice(const QSize &page, const QSizeF &device);
// The template's paper and orientation on a printer handed in; the
// machine's printer settings are never read or written.
void ApplyPaperToPrinter(const ReportPageSettings &page, QPagedPaintDevice &printer);
