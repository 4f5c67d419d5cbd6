#pragma once
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"

// The administrator working in the head shop, with the dictionary loaded,
// as the card-operation forms expect after a login.
inline void WorkAsAdministratorInHeadShop()
{
    AppInfo.Insert("DD_MOD", "T_DD_MOD_TABLE");
    AppInfo.Insert("DD_COL", "T_DD_COL_TABLE");
    AppInfo.Insert("T_L_SHOP_ID", "-1");
    AppInfo.Insert("USERID", "-1");
    LoadModDict();
    RefreshDictCaches();
}
