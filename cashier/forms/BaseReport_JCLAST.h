#pragma once
#include "screens/forms/BaseReport.h"

// The count-balance report: the report window of its module with "延期[&Y]",
// which changes the current balance's end date and refreshes the rows.
class TfrmBaseReport_JCLAST : public TfrmBaseReport {
    Q_OBJECT
public:
    explicit TfrmBaseReport_JCLAST(QWidget *parent = nullptr);

private:
    void btnAddDateClick();
};
