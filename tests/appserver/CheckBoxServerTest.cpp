// Check boxes of the editors that save by change packet, clicked in the
// standalone program and then at a network workstation of a real
// tessvik-server: each stores the number its column keeps, never a text (the
// staff editor's 停用 is OperatorPasswordTest's).
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"

namespace {

class CheckBoxServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_GOODSTYPE(ID, CODE, NAME) values('t1', 'T1', N'饮料') "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, SPRICE, T_L_GOODSTYPE_ID, SERVICE, CANJF, BTEJIA) "
            "values('g1', 'G1', N'茶', '690001', 5, 't1', 0, 1, 0) "
            "insert into T_L_GOODS_JS(ID, CODE, NAME, ISSTOP) values('js1', 'JS1', N'台球', 0) "
            "insert into T_L_CLIENTLEVEL(ID, CODE, NAME, NOTCHARGE) values('lv1', 'L1', N'金卡', 0)");
    }

    // How the row's column is stored: "integer:1", "text:'true'", ...
    QString StoredKind(const QString &table, const QString &column, const QString &id) const
    {
        SqlServer(home.file(QStringLiteral("Data")))
            .connect(QStringLiteral("PV_TESSVIK"))
            ->executeNative(QStringLiteral("DROP VIEW IF EXISTS V_STORED_KIND; CREATE VIEW V_STORED_KIND AS SELECT ID, "
                                           "typeof(%2) || ':' || quote(%2) AS KIND FROM %1")
                                .arg(table, column));
        return Stored(QStringLiteral("select KIND from V_STORED_KIND where ID='%1'").arg(id));
    }
};

// Opens the module's editor on the row, clicks the box and saves with OK;
// the texts of the boxes the save shows.
QStringList TickAndSave(const QString &form, const QString &module, const QString &id, const QString &box)
{
    Param.Insert("ModName", module);
    Param.Insert("SelID", id);
    QStringList texts;
    ModalAnswer editor(
        [&](QWidget *window) {
            Click(window, box);
            texts = ClickAnswering(window, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
            if (window->isVisible())
                Click(window, "btnCancel");
        },
        30000);
    ShowFormModal(form);
    EXPECT_TRUE(editor.answered());
    return texts;
}

}   // namespace

TEST_F(CheckBoxServerTest, EveryEditorsCheckBoxIsStoredAsTheNumberItsColumnKeeps)
{
    const struct {
        const char *form;
        const char *module;
        const char *id;
        const char *box;
        const char *column;
        const char *ticked;   // the standalone click's; the network click then clears it
        const char *cleared;
    } boxes[] = {
        {"TfrmF_T_L_GOODS", "T_L_GOODS", "g1", "edtSERVICE", "SERVICE", "integer:1", "integer:0"},
        {"TfrmF_T_L_GOODS", "T_L_GOODS", "g1", "edtCANJF", "CANJF", "integer:0", "integer:1"},
        {"TfrmF_T_L_GOODS_JS", "T_L_GOODS_JS", "js1", "chkISSTOP", "ISSTOP", "integer:1", "integer:0"},
        {"TfrmF_T_L_CLENTLEVEL", "T_L_CLIENTLEVEL", "lv1", "chkNOTCHARGE", "NOTCHARGE", "integer:1", "integer:0"},
    };
    for (const bool network : {false, true}) {
        for (const auto &b : boxes) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2.%3").arg(network ? "network" : "standalone", b.module, b.column).toStdString());
            if (network)
                WorkAt("001", "306142", "-1");
            const QStringList shown = TickAndSave(b.form, b.module, b.id, b.box);
            EXPECT_EQ(shown.value(0), QStringLiteral("恭喜，数据保存成功")) << shown.join('|').toStdString();
            EXPECT_EQ(StoredKind(b.module, b.column, b.id), network ? b.cleared : b.ticked);
        }
    }
}
