#pragma once
#include <QPoint>
#include <QString>

#include <optional>
#include <utility>

class Pkg;

// The lookup dialogs opened by name: TfrmBEFindList (one row), TfrmBEFindTree
// and TfrmBEFindList_Muti (several rows, their IDs joined by ",").
struct LookupRequest {
    LookupRequest(QString module_, QPoint at_, QString selectedId_, std::optional<QString> addSql_ = std::nullopt,
                  bool everyShop_ = false, std::optional<bool> hideClear_ = std::nullopt)
        : module(std::move(module_)), at(at_), selectedId(std::move(selectedId_)), addSql(std::move(addSql_)),
          everyShop(everyShop_), hideClear(hideClear_)
    {
    }

    QString module;   // SelModName
    QPoint at;   // SelFormLeft, SelFormTop: the window's corner on the screen
    QString selectedId;   // SelID: the row to start on
    std::optional<QString> addSql;   // AddSQL, left as it is when not given
    bool everyShop = false;   // NotFilter 1, written only when set
    std::optional<bool> hideClear;   // HideClear 1: no Clear box; left as it is when not given
    void ToParam(Pkg &param) const;
    static LookupRequest FromParam(const Pkg &param);
};

// Puts the request back once a dialog closes: a later lookup starts with no
// AddSQL, HideClear or NotFilter of this one.
void ResetLookupRequest(Pkg &param);

// What the operator picked: the row (SelID, SelName), or an emptied choice
// (bClear).
struct LookupPick {
    bool cleared = false;
    QString id;
    QString name;
    static LookupPick FromParam(const Pkg &param);
};

// The dialogs' answers: whether Clear was ticked, the row picked (its name
// only when the rows have one), and the tree dialog's row with the rows
// below it (SelIDs, quoted and joined by ",").
void HandBackCleared(Pkg &param, bool cleared);
void HandBackRow(Pkg &param, const QString &id, const std::optional<QString> &name);
void HandBackSubtree(Pkg &param, const QString &quotedIds);

// Opens the dialog with the request; the pick once it was accepted. An
// unknown class throws ClassNotFoundError.
std::optional<LookupPick> OpenLookup(const QString &formClass, const LookupRequest &request);
