/*
 * Lays out the company form as one labelled line edit per entry of kCorpValues, in that order.
 * Each box is named edt plus the option name, which is how the option base loads it from and saves
 * it to its table row.
 */
#include "admin/forms/F_Corp.h"

#include "platform/ui/FormRegistry.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TESSVIK_REGISTER_FORM(TfrmF_Corp);

namespace {

// Each pair is the option name, used in the object names, and the caption shown on the label.
const char *const kCorpValues[][2] = {
    {"Name", "公司全称："},  {"ShortName", "公司简称："}, {"EngName", "英 文 名："}, {"ADDRESS", "地    址："},
    {"WEB", "网    址："},   {"PHONE", "电    话："},     {"MOBILE", "手    机："},  {"ZIP", "邮    编："},
    {"MAIL", "邮    箱："},  {"BANK", "开 户 行："},      {"BANKNO", "银行帐号："},  {"TAXNO", "税 务 号："},
    {"LEGAL", "公司法人："},
};

}   // namespace

TfrmF_Corp::TfrmF_Corp(QWidget *parent) : TfrmF_OPT(QStringLiteral("frmF_Corp"), parent)
{
    setWindowTitle(QStringLiteral("公司资料设置"));
    auto *layout = new QFormLayout(pnl1);
    for (const auto &[option, caption] : kCorpValues) {
        auto *box = new QLineEdit(pnl1);
        // The three-letter prefix edt is what the option base strips to find the row name; the
        // labels are not an option kind, so they are never saved.
        box->setObjectName(QStringLiteral("edt") + QString::fromLatin1(option));
        box->setMinimumWidth(320);
        auto *label = new QLabel(QString::fromUtf8(caption), pnl1);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(option));
        layout->addRow(label, box);
    }
}
