#pragma once
#include "platform/ui/GridColumn.h"

#include <functional>

class DataSet;

// Where the column builder finds the modules a reference points to: the
// referred module's column dictionary and its lookup data (either may be
// null).
struct ReferredModules {
    std::function<DataSet *(const QString &module)> columnDict;
    std::function<DataSet *(const QString &module)> lookupRows;
};
// The dictionary caches of the running program.
ReferredModules CachedReferredModules();

// The columns of a module's column dictionary rows (in SEQ order), all
// hidden: a plain column per row, lookup columns (one per referred row with
// ISCMB 2) for a reference, and the visible selection column when asked.
GridLayout BuildColumnLayout(const DataSet &dictionary, const ReferredModules &referred, bool addSelection);

// Applies style rows (COL, LBL, WIDTH, HIDE, FINDFIELD, in SEQ order):
// width, caption, visibility and position, a shown column taking the next
// position. With lookupOnly only rows with FINDFIELD 1 apply. The selection
// column is styled here, never added to the rows.
void ApplyStyleRows(GridLayout &layout, const DataSet &styles, bool lookupOnly, bool addSelection);

// The selection column's field and caption.
inline const QString kSelField = QStringLiteral("SEL");
