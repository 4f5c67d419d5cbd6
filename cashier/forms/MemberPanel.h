#pragma once
class DBPkg;
class QGroupBox;
class QWidget;
class QSize;

// The member panel "会员信息" of the money windows: the boxes of the edit
// layout of VIW_T_L_CLIENT bound by name to the member's row.
QGroupBox *BuildMemberPanel(QWidget *form, DBPkg *member);
// The boxes of that layout made in panel and placed on form's cells; panel
// is made large enough for them and margin.
void PlaceMemberBoxes(QWidget *form, QWidget *panel, DBPkg *member, QSize margin);
