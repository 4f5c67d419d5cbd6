#pragma once
class DBPkg;
class QGroupBox;
class QWidget;

// The member panel "会员信息" of the money windows: the boxes of the edit
// layout of VIW_T_L_CLIENT bound by name to the member's row.
QGroupBox *BuildMemberPanel(QWidget *form, DBPkg *member);
