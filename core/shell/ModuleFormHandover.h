#pragma once
#include <QString>

class Pkg;

// The windows a module of the dictionary opens by name (its list, tree,
// report, settings, import and style windows) read the module they show
// from ModName.
struct ModuleRequest {
    QString module;
    void ToParam(Pkg &param) const;
    static ModuleRequest FromParam(const Pkg &param);
};

// An edit window (TfrmBaseEdit and the module's own EDITFORM) reads the
// module and the record (SelID), empty for a new record.
struct RecordRequest {
    QString module;   // ModName
    QString recordId;   // SelID
    void ToParam(Pkg &param) const;
    static RecordRequest FromParam(const Pkg &param);
};

// The edit window, and the call window saving a new member as it does, hand
// the new record's ID back in SelID once it is saved.
void HandBackRecordId(Pkg &param, const QString &recordId);

// A list's operation button opens its form for the list's current row: its
// ID (SelID) and NAME (SelName).
struct RowRequest {
    QString id;
    QString name;
    void ToParam(Pkg &param) const;
    static RowRequest FromParam(const Pkg &param);
};
