#include "cashier/forms/MemberPanel.h"

#include "core/data/Dictionary.h"
#include "screens/EditLayout.h"

#include <QGroupBox>

QGroupBox *BuildMemberPanel(QWidget *form, DBPkg *member)
{
    const QString view = QStringLiteral("VIW_T_L_CLIENT");
    auto *panel = new QGroupBox(QStringLiteral("会员信息"), form);
    panel->setObjectName(QStringLiteral("grpClient"));
    DBPkg *layout = GetEditLayout(view);
    BuildEditControls(form, panel, member, view, layout);
    int right = 0;
    int bottom = 0;
    LayoutEditControls(layout, form, right, bottom);
    BuildEditLabels(layout, panel);
    panel->setMinimumSize(right + 20, bottom + 10);
    return panel;
}
