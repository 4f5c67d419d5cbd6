#pragma once
// Pictures of windows for the documentation, saved only when TESSVIK_SHOTS
// names a folder, and the checks of what such a picture must show.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

inline QString ShotFolder()
{
    return qEnvironmentVariable("TESSVIK_SHOTS");
}

inline void ShotImage(const QImage &image, const char *name)
{
    const QString folder = ShotFolder();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(QLatin1String(name)));
}

inline void Shot(QWidget *widget, const char *name)
{
    if (ShotFolder().isEmpty())
        return;
    // Charts and views draw from the event loop once the window is shown.
    if (!QTest::qWaitForWindowExposed(widget->window()))
        return;
    QCoreApplication::processEvents();
    ShotImage(widget->grab().toImage(), name);
}

namespace shots_detail {

inline QString CaptionOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->wordWrap() || label->textFormat() == Qt::RichText ? QString() : label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().remove(QLatin1Char('&'));
    return {};
}

// Room a caption needs besides its glyphs: a check box's or radio button's
// indicator (its size hint is exactly text and indicator), a button's frame.
inline int ChromeOf(const QWidget *widget)
{
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
        return widget->sizeHint().width() - widget->fontMetrics().horizontalAdvance(CaptionOf(widget));
    return qobject_cast<const QAbstractButton *>(widget) ? 4 : 0;
}

}   // namespace shots_detail

// What a person sees of the window: every shown caption (labels, buttons,
// check boxes) and every shown box lies inside the window, and each caption
// has the width its text needs. Returns one line a fault, naming the control.
inline QStringList CutOrOutsideControls(QWidget *window)
{
    QCoreApplication::processEvents();
    QStringList faults;
    const QRect inside = window->rect();
    for (QWidget *child : window->findChildren<QWidget *>()) {
        const bool caption = qobject_cast<QLabel *>(child) || qobject_cast<QAbstractButton *>(child);
        if (!child->isVisibleTo(window) || !(caption || qobject_cast<QLineEdit *>(child)))
            continue;
        const QRect where(child->mapTo(window, QPoint(0, 0)), child->size());
        const QString name = child->objectName().isEmpty() ? child->metaObject()->className() : child->objectName();
        if (!inside.contains(where.topLeft()))
            faults << name + QStringLiteral(" starts outside the window");
        const QString text = shots_detail::CaptionOf(child);
        if (text.isEmpty() || text.contains(QLatin1Char('\n')))
            continue;
        const int needed = child->fontMetrics().horizontalAdvance(text) + shots_detail::ChromeOf(child);
        if (needed > child->width() + 1)
            faults << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(name, text).arg(needed).arg(child->width());
    }
    return faults;
}
