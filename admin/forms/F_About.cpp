/*
 * Builds the registered About dialog. Each shown value comes first from the AppInfo key for its
 * role. When that key is blank, the value comes from T_F_CORP rows or from the main window's
 * title. The optional banner, the company and product names, the web link and the free link text
 * sit in a vertical layout above an OK button that closes with an OK result.
 */
#include "admin/forms/F_About.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/SafeLink.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_About);

namespace {

QLabel *ValueLabel(QWidget *form, const char *name, const QString &text)
{
    auto *label = new QLabel(text, form);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The first filled value of the company values under these names.
QString CompanyValue(const QStringList &names)
{
    // Each name is quoted on its own for the IN list. A missing WorkDB or a failed query yields an
    // empty string.
    QStringList quoted;
    for (const QString &name : names)
        quoted << QuotedStr(name);
    QString error;
    if (!WorkDB
        || !WorkDB->DBSQL(QStringLiteral("select NAME, VALUE from T_F_CORP where NAME in (%1)").arg(quoted.join(u',')),
                          error))
        return {};
    DataSet *rows = WorkDB->GetDS();
    // Walks the names in the caller's order, so the first name with a non-blank value wins,
    // whatever order the rows come in. For example, if Name is blank and CORPNAME is set,
    // CORPNAME's trimmed value is returned.
    for (const QString &name : names) {
        if (rows->Locate(QStringLiteral("NAME"), {name}, Qt::CaseInsensitive)
            && !rows->FieldByName(QStringLiteral("VALUE")).AsString().trimmed().isEmpty())
            return rows->FieldByName(QStringLiteral("VALUE")).AsString().trimmed();
    }
    return {};
}

// Config.ini [Corp] names what the box shows; where it is silent, the shop's
// company values and the product the main window's title shows.
QString AboutValue(const char *key, const QString &fallback)
{
    // A key that is blank or only whitespace counts as unset.
    const QString value = AppInfo.GetString(QLatin1String(key)).trimmed();
    return value.isEmpty() ? fallback : value;
}

}   // namespace

TfrmF_About::TfrmF_About(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_About"), parent)
{
    setWindowTitle(QStringLiteral("关于"));
    auto *layout = new QVBoxLayout(this);
    const QString bannerFile = ProgramPath(QStringLiteral("Banner.jpg"));
    if (QFile::exists(bannerFile)) {
        QLabel *banner = ValueLabel(this, "imgBanner", {});
        banner->setPixmap(QPixmap(bannerFile));
        layout->addWidget(banner);
    }
    auto *values = new QFormLayout;
    // The T_F_CORP query for the fallback runs even when AppInfo has a company name.
    values->addRow(
        QStringLiteral("公司名称："),
        ValueLabel(this, "lblCorpName",
                   AboutValue("CorpName", CompanyValue({QStringLiteral("Name"), QStringLiteral("CORPNAME")}))));
    values->addRow(QStringLiteral("产品名称："),
                   ValueLabel(this, "lblProductName",
                              AboutValue("ProductName", MainWindow() ? MainWindow()->windowTitle() : QString())));
    const QString address = AboutValue("WebAddr", CompanyValue({QStringLiteral("WEB")}));
    // The address is HTML-escaped for the rich-text label, and the link target is "#". A click
    // therefore reaches the handler, which opens the raw address through OpenSafeLink.
    QLabel *web = ValueLabel(this, "lblWebAddr", QStringLiteral("<a href=\"#\">%1</a>").arg(address.toHtmlEscaped()));
    connect(web, &QLabel::linkActivated, this, [address] { OpenSafeLink(address); });
    values->addRow(QStringLiteral("网    址："), web);
    layout->addLayout(values);
    // The Link value is shown as it is read, with no trimming and no fallback.
    layout->addWidget(ValueLabel(this, "lblLink", AppInfo.GetString(QStringLiteral("Link"))));
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    layout->addLayout(ButtonRow({btnOK}));
    ApplyFormLook(this);
    SetDialogBorder(this);
}
