/*
 * Builds the member group box and fills it with the edit controls of the VIW_T_L_CLIENT layout,
 * bound to the member DBPkg, sizing the box to fit them.
 */
#include "cashier/forms/MemberPanel.h"

#include "core/data/Dictionary.h"
#include "screens/EditLayout.h"

#include <QGroupBox>
#include <QSize>

QGroupBox *BuildMemberPanel(QWidget *form, DBPkg *member)
{
    auto *panel = new QGroupBox(QStringLiteral("会员信息"), form);
    panel->setObjectName(QStringLiteral("grpClient"));
    PlaceMemberBoxes(form, panel, member, QSize(20, 10));
    return panel;
}

void PlaceMemberBoxes(QWidget *form, QWidget *panel, DBPkg *member, QSize margin)
{
    const QString view = QStringLiteral("VIW_T_L_CLIENT");
    DBPkg *layout = GetEditLayout(view);
    BuildEditControls(form, panel, member, view, layout);
    int right = 0;
    int bottom = 0;
    // The layout reports the extent of the placed controls through right and bottom.
    LayoutEditControls(layout, form, right, bottom);
    BuildEditLabels(layout, panel);
    // For example, extents of 400 by 200 with BuildMemberPanel's margin of 20 by 10 give a minimum
    // of 420 by 210.
    panel->setMinimumSize(right + margin.width(), bottom + margin.height());
}
