#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// How the template manager hands a stored template to the designer and
// gets it back: in memory, so two users of one program folder never store
// each other's design. The designer form (registered as TVoucherDesignfrm)
// implements IPrintTemplateDesigner.

inline const QString kPrintDesignerClass = QStringLiteral("TVoucherDesignfrm");

struct PrintDesignHandOver {
    QByteArray Template;   // null: an empty template
    std::vector<TFieldVarItem> Fields;   // master, then detail fields
    std::vector<TFieldVarItem> Vars;   // the company values
    // Stores designed bytes into the template's row; the designer shows the
    // messages, and a failed save keeps the design unsaved (still Editing).
    std::function<ReportOutcome(const QByteArray &)> Save;
};

class IPrintTemplateDesigner {
public:
    virtual ~IPrintTemplateDesigner() = default;
    virtual void TakeHandOver(PrintDesignHandOver handOver) = 0;
};

// The hand-over of row id of module mod: its bytes, both lists and the
// store's save. False when the row cannot be read (a missing row gives an
// empty template).
bool BuildDesignHandOver(const QString &id, const QString &mod, PrintDesignHandOver &handOver);
