#pragma once
#include "screens/forms/BaseReportSum.h"

// The package report: a summary-and-detail report whose detail rows (package
// top-ups) open the package's contents on a double click.
class TfrmF_BaseReportSum_TC : public TfrmF_BaseReportSum {
    Q_OBJECT
public:
    explicit TfrmF_BaseReportSum_TC(QWidget *parent = nullptr);

private:
    void grdDataDDblClick();
};
