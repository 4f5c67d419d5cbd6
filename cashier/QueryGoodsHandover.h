#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

class Pkg;

// What the goods sale and the points exchange hand the goods picker
// TfrmF_QueryGoods.
struct QueryGoodsRequest {
    QString text;   // Input, the search text
    QPoint at;   // SelFormLeft, SelFormTop: the picker's corner on the screen
    std::optional<QString> memberId;   // ClientGoods, whose prices show; left as it is when not given
    bool pointsOnly = false;   // JFFILTER 1: only goods exchanged for points, put back to 0 on closing
    void ToParam(Pkg &param) const;
    static QueryGoodsRequest FromParam(const Pkg &param);
};

// The goods picked, in the order ticked (GoodsID, joined by ",").
struct QueryGoodsPick {
    QStringList goodsIds;
    void ToParam(Pkg &param) const;
    static QueryGoodsPick FromParam(const Pkg &param);
};

// Opens the picker; the goods picked once it was accepted.
std::optional<QStringList> OpenGoodsPicker(const QueryGoodsRequest &request);
