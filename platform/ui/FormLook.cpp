/*
 * Applies the common tweaks to a form's controls and loads skins for the whole program. A skin
 * name is tried first as a style sheet file in the Skins folder, then as a Qt style name, so a
 * sheet wins over a Qt style of the same name.
 */
#include "platform/ui/FormLook.h"

#include "platform/base/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

QString SkinFolder()
{
    return ProgramPath(QStringLiteral("Skins"));
}

QStringList StyleSheetSkins()
{
    QStringList names;
    const QStringList files = QDir(SkinFolder()).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    // chopped(4) drops the ".qss" extension, so "Dark.qss" is listed as "Dark".
    for (const QString &file : files)
        names << file.chopped(4);
    return names;
}

}

void ApplyFormLook(QWidget *form)
{
    for (QComboBox *combo : form->findChildren<QComboBox *>())
        combo->setMaxVisibleItems(20);
    for (QDateEdit *edit : form->findChildren<QDateEdit *>()) {
        // Editors that show any time section keep their time; only date-only editors are set to
        // midnight.
        if (edit->displayedSections() & QDateTimeEdit::TimeSections_Mask)
            continue;
        edit->setTime(QTime(0, 0));
    }
}

void KeepPlaceholderWhole(QLineEdit *box)
{
    // The frame and the box's own text margins on both sides.
    const int margins = 2 * (box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4);
    box->setMinimumWidth(
        std::max(box->minimumWidth(), box->fontMetrics().horizontalAdvance(box->placeholderText()) + margins));
}

QStringList SkinNames()
{
    return QStyleFactory::keys() + StyleSheetSkins();
}

bool ApplySkin(const QString &skinName)
{
    if (skinName.trimmed().isEmpty())
        return false;
    QFile sheet(QDir(SkinFolder()).filePath(skinName + QStringLiteral(".qss")));
    if (sheet.open(QIODevice::ReadOnly)) {
        // A loaded sheet replaces whatever sheet was set before.
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        return true;
    }
    if (QStyle *style = QStyleFactory::create(skinName)) {
        // The sheet is cleared before a Qt style is set, so an earlier sheet does not override the
        // style.
        qApp->setStyleSheet(QString());
        QApplication::setStyle(style);
        return true;
    }
    return false;
}
