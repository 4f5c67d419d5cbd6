#pragma once
#include <QString>
#include <QStringList>

// The clause every goods query appends so that a shop sees only the goods it
// offers: goods open to all shops (SHOPPRI 0 or empty), or restricted ones
// with a T_L_GOODS_SHOP row shown in that shop. Shared by the lists, the
// lookups and the pickers.

// For one shop; empty for the shop "-1" (all shops) and an empty ID.
QString GoodsVisibleInShop(const QString &shopId);
// For a list of visible shops (any of them shows it); empty for no list.
QString GoodsVisibleInShops(const QStringList &shopIds);
