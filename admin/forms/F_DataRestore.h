#pragma once
#include "admin/forms/DataFileForm.h"

// "恢复数据": replaces the shop database by a backup (or the backup in a zip
// archive of the same name); the program ends after a restore. The archive
// is unpacked and the backup checked off the window's thread, under the
// wait window.
class TfrmF_DataRestore : public TfrmDataFileForm {
    Q_OBJECT
public:
    explicit TfrmF_DataRestore(QWidget *parent = nullptr);

private:
    void Browse() override;
    void btnOKClick() override;
    // Runs the restore on a connection to master; after a failure the
    // connection goes back to its database.
    bool RunRestore(const QString &statement);
};
