// The desktop's writers against the road table: every function that sends
// a statement, a change packet or a routine call names the roads that carry
// it through a server, or why no session reaches it. A writer added without
// either fails here, and so does an entry whose writer is gone.
#include "NetworkRoads.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace network_roads {
namespace {

// One writer: "folder/file.cpp Function", the function as it begins its line.
struct Writer {
    // Built as the path relative to the source root, one space, then the name kFunctionStart
    // captures. It must equal what WritersOf builds character for character, or the entry fails in
    // both directions. "figures/Hints.cpp " ends in a bare space because its send stands above any
    // function's first line, where the carried name is still empty.
    const char *site;
    // Keys of AllRoads(), each checked to exist. It is left empty only when reason is set.
    QStringList roads;
    // Exactly one of roads and reason is given per entry. The first test fails an entry that names
    // both or neither.
    const char *reason = nullptr;   // why no road can carry it
};

// The shared reason for the data object's own sending functions. A road's call passes through them
// rather than being written in them, so no single road can name them.
const char *const kDataObject = "the data object's own sending: every road goes through it";
// The shared reason for sites whose line kSends matches though the statement or routine only reads
// rows, so no road's write goes through them.
const char *const kReads = "a routine that reads";

// clang-format off
const QList<Writer> kWriters{
    {"admin/WholeNumberNotice.cpp ShowWholeNumberNote", {},
     "clears the administrator's note of an older file made whole as it opened, which the road server's fresh "
     "file never holds: WholeNumberNoticeTest carries it"},
    {"admin/forms/BackupRun.cpp RunBackupShowingResult", {},
     "a backup runs on the standalone program's own connection only, whose main window alone shows its "
     "buttons"},
    {"admin/forms/F_ClearData.cpp TfrmF_ClearData::btnOKClick", {},
     "empties the shop database, so the shared road server takes no row of it: DeskWritesServerTest carries it"},
    {"admin/forms/F_DataRestore.cpp TfrmF_DataRestore::RunRestore", {},
     "restores on master, which a session bound to the shop database is refused"},
    {"admin/forms/F_Log.cpp TfrmF_Log::btnClearClick", {"operation_log_clear"}},
    {"admin/forms/F_OPT.cpp TfrmF_OPT::SaveOptions", {"system_options"}},
    {"admin/forms/F_SetBillCode.cpp TfrmF_SetBillCode::SaveFormat", {"bill_code_settings"}},
    {"admin/forms/F_SysSet.cpp TfrmF_SysSet::UpdateMobileRepeat", {"mobile_repeat_rule"}},
    {"cashier/CountBalances.cpp ExtendCountBalanceStatement", {"count_extend"}},
    {"cashier/CountOperations.cpp ChargeJcPackageSql", {"package_from_member_form", "package_from_menu_row"}},
    {"cashier/CountOperations.cpp ChargeJcSql", {"count_top_up"}},
    {"cashier/CouponTypes.cpp DeleteCouponTypeSql", {"coupon_type_delete"}},
    {"cashier/GoodsCost.cpp GoodsCostCallSql", {"goods_sale"}},
    {"cashier/MoneyCalls.cpp ChargeCallSql", {"top_up"}},
    {"cashier/MoneyCalls.cpp FastCostCallSql", {"quick_sale"}},
    {"cashier/MoneyCalls.cpp TimedCostCallSql", {"timed_check_out"}},
    {"cashier/forms/CountParts.cpp PendingCountSave::Send", {"count_top_up", "package_from_member_form"}},
    {"cashier/forms/F_AddJCDate.cpp TfrmF_AddJCDate::btnOKClick", {"count_extend"}},
    {"cashier/forms/F_Cost.cpp TfrmF_Cost::LoadHangupData", {"held_sale_delete"}},
    {"cashier/forms/F_Cost.cpp TfrmF_Cost::PutBackRecalledSale", {"held_sale_put_back"}},
    {"cashier/forms/F_Cost.cpp TfrmF_Cost::SaveSale", {"goods_sale"}},
    {"cashier/forms/F_Cost.cpp TfrmF_Cost::btnHangupClick", {"held_sale"}},
    {"cashier/forms/F_CostJC.cpp TfrmF_CostJC::Save", {"count_sale"}},
    {"cashier/forms/F_CostJC.cpp TfrmF_CostJC::ShopRuleAllows", {}, kReads},
    {"cashier/forms/F_CouponList.cpp TfrmF_CouponList::SetStopped", {"coupon_type_stop"}},
    {"cashier/forms/F_CouponList.cpp TfrmF_CouponList::btnDeleteClick", {"coupon_type_delete"}},
    {"cashier/forms/F_HangupList.cpp TfrmF_HangupList::DeleteRow", {"held_sale_delete"}},
    {"cashier/forms/F_JFDH.cpp TfrmF_JFDH::btnOKClick", {"points_exchange"}},
    {"cashier/forms/F_JSCost.cpp TfrmF_JSCost::Save", {"timed_check_out"}},
    {"cashier/forms/F_JSCost.cpp TfrmF_JSCost::btnDeleteClick", {"timed_cancel_check_in"}},
    {"cashier/forms/F_JSCost.cpp TfrmF_JSCost::btnInClick", {"timed_check_in"}},
    {"cashier/forms/F_JSCost.cpp TfrmF_JSCost::btnRemarkClick", {"timed_check_in"}},
    {"cashier/forms/F_SelGoods_JC.cpp TfrmF_SelGoods_JC::btnFindClick", {}, kReads},
    {"cashier/forms/F_T_L_COUPON_TYPE.cpp TfrmF_T_L_COUPON_TYPE::Store", {"coupon_type_new", "coupon_type_edit"}},
    {"cashier/forms/MemberMoneyForm.cpp TMemberMoneyForm::Save", {"top_up", "quick_sale"}},
    {"core/data/OperatorLogin.cpp OperatorCodeCheckSql", {}, kReads},
    {"core/data/OperatorLogin.cpp OperatorIdCheckSql", {}, kReads},
    {"core/data/ChangeSave.cpp SaveThroughServer", {}, kDataObject},
    {"core/data/DBPkg.cpp DBPkg::SaveData", {}, kDataObject},
    {"core/data/DBPkg.cpp DBPkg::doSQL", {}, kDataObject},
    {"core/data/DBPkgServer.cpp DBPkg::doSQL_M", {}, kDataObject},
    {"core/data/ServerProxy.cpp ServerProxy::Execsql_D", {}, kDataObject},
    {"core/data/RowUpdate.cpp UpdateOneRow", {}, kDataObject},
    {"core/data/DataUtils.cpp WriteOperLog", {"operation_log"}},
    {"core/data/SmsGateway.cpp WriteSmsLog", {"sms_log"}},
    {"core/data/NewMemberCash.cpp RecordNewMemberCash", {"member_new_cash", "call_window_new_member_cash"}},
    {"core/login/OperatorSql.cpp GrantShopsSql", {"shop_rights"}},
    {"core/login/OperatorSql.cpp PasswordChangeSql", {"employ_password"}},
    {"core/login/OperatorSql.cpp SavePrivilegesSql", {"user_rights"}},
    {"core/login/forms/F_Login.cpp TfrmF_Login::btnOKClick", {},
     "the cloud directory's login log, written in a cloud server's session: CloudLoginTest carries it"},
    {"core/login/forms/F_SHOPPRI.cpp TfrmF_SHOPPRI::btnOKClick", {"shop_rights"}},
    {"core/login/forms/LoginLayout.cpp ServerSessionServed", {},
     "sends \"select 1\", which writes nothing, to learn whether the session is still served: TillReloginTest "
     "carries it"},
    {"core/login/forms/SetPass.cpp TfrmSetPass::btnOKClick", {"own_password"}},
    {"core/login/forms/UserPri.cpp TfrmUserPri::btnOKClick", {"user_rights"}},
    {"core/shell/MainPhone.cpp MainPhone::MakePhoneData", {"call_record"}},
    {"core/shell/MainTimers.cpp ReminderQueries", {}, kReads},
    {"figures/CalcSum.cpp CalcSumCall", {}, kReads},
    {"figures/CalcSum.cpp JbSumCall", {"handover"}},
    {"figures/Hints.cpp ", {}, kReads},
    {"figures/SumCard.cpp SumCall", {}, kReads},
    {"figures/forms/F_CalcSum.cpp TfrmF_CalcSum::btnCancelJBClick", {"handover_cancel"}},
    {"figures/forms/F_CalcSum.cpp TfrmF_CalcSum::btnOKClick", {"handover"}},
    {"members/CardOperations.cpp WithHead",
     {"change_card", "return_card", "change_shop", "amount_change", "points_change", "count_change", "amount_move",
      "points_move"}},
    {"members/MemberPassword.cpp ResetClientPassword", {"member_password_reset"}},
    {"members/forms/CardOperation.cpp TfrmCardOperation::Send",
     {"change_card", "member_end_date", "member_form_end_date"}},
    {"members/forms/F_ClearJF.cpp TfrmF_ClearJF::btnOKClick", {"points_clearing"}},
    {"members/forms/F_ClientList.cpp TfrmF_ClientList::SetStop", {"member_stop", "walk_in_stop"}},
    {"members/forms/F_NewStartBase.cpp TfrmNewStartBase::btnOKClick",
     {"opening_amount", "opening_points", "opening_counts"}},
    {"members/forms/F_Start.cpp TfrmF_Start::DeleteRow",
     {"opening_amount_delete", "opening_points_delete", "opening_counts_delete"}},
    {"members/forms/F_StartImport.cpp TfrmF_StartImport::Run", {"opening_amount", "opening_points", "opening_counts"}},
    {"members/forms/F_SuperFind.cpp TfrmF_SuperFind::btnDelClick", {"saved_search"}},
    {"members/forms/F_SuperFind.cpp TfrmF_SuperFind::btnOKClick", {"saved_search"}},
    {"report/PrintStore.cpp SavePrintSet", {"print_template"}},
    {"report/PrintStore.cpp StorePrintTemplate", {"print_template_design"}},
    {"report/forms/F_PrintSet.cpp TfrmF_PrintSet::btnDeleteClick", {"print_template_delete"}},
    {"screens/DictGrid.cpp SaveLookupGridStyle", {"grid_style"}},
    {"screens/ExcelImport.cpp TakenValues", {"member_import", "employ_import", "commission_import"}},
    {"screens/GridStyles.cpp SaveGridStyle", {"grid_style"}},
    {"screens/ListQuery.cpp DeleteRowsBatch",
     {"goods_delete", "employ_delete", "count_goods_delete", "count_package_delete"}},
    {"screens/ListQuery.cpp PastePrivilegesSql", {"user_rights_paste"}},
    {"screens/MenuSet.cpp SaveBarRow", {"menu_editor_bar"}},
    {"screens/MenuSet.cpp SaveMenuRow", {"menu_editor"}},
    {"screens/ReportPanel.cpp CancelFocusedBill", {"report_bill_reversal"}},
    {"screens/ReportQuery.cpp CancelBillStatement", {"report_bill_reversal", "alipay_refund"}},
    {"screens/forms/BaseEdit.cpp TfrmBaseEdit::SaveOperatorPassword", {"employ_password"}},
    {"screens/forms/BaseEdit.cpp TfrmBaseEdit::SaveRecordData",
     {"goods_new", "goods_edit", "member_new", "member_edit", "member_form_save", "member_form_card_keys",
      "member_list_card_keys", "count_goods_rule_removed", "employ_new", "employ_edit"}},
    {"screens/forms/BaseList.cpp TfrmBaseList::DeleteIds",
     {"goods_delete", "employ_delete", "count_goods_delete", "count_package_delete"}},
    {"screens/forms/BaseList.cpp TfrmBaseList::mnuPasteClick", {"user_rights_paste"}},
    {"screens/forms/BaseTree.cpp TfrmBaseTree::DoSave", {"tree_new", "tree_edit"}},
    {"screens/forms/BaseTree.cpp TfrmBaseTree::btnDeleteClick", {"tree_delete"}},
    {"screens/forms/F_MenuSet.cpp TfrmF_MenuSet::DeleteCurrent", {"menu_editor_delete"}},
    {"screens/forms/F_MenuSet.cpp TfrmF_MenuSet::MakeNewIds", {"menu_editor_new_ids"}},
    {"screens/forms/F_MenuSet.cpp TfrmF_MenuSet::SaveDict", {"menu_editor_search_fields"}},
    {"screens/forms/F_MenuSet.cpp TfrmF_MenuSet::SavePanel", {"menu_editor"}},
    {"screens/forms/F_ReportSet.cpp TfrmF_ReportSet::btnSaveClick", {"report_settings"}},
    {"screens/forms/F_SetStyle.cpp TfrmF_SetStyle::btnOKClick", {"grid_style"}},
    {"screens/forms/SetStyle.cpp TfrmSetStyle::SaveShow", {"grid_style"}},
    {"services/CouponSending.cpp ClaimCouponSql", {"coupon_send"}},
    {"services/CouponSending.cpp ConfirmCouponSql", {"coupon_send"}},
    {"services/CouponSending.cpp DatabaseCouponSteps", {"coupon_send"}},
    {"services/CouponSending.cpp DropCouponSql", {"coupon_send"}},
    {"services/PayJournal.cpp OpenCall", {"alipay_payment", "alipay_refund"}},
    {"services/PayJournal.cpp Run", {"alipay_payment", "alipay_refund"}},
    {"services/PayRows.cpp PayRows::RowCall", {"alipay_payment"}},
    {"services/PayRows.cpp PayRows::Save", {"alipay_payment"}},
    {"services/WeiXinSettings.cpp SaveWeiXinSettings", {},
     "a cloud account's directory row, written in a cloud server's session: CloudIsolationTest carries it"},
    {"services/forms/CallRecord.cpp TfrmF_CallRecord::btnDeleteClick", {"call_record_delete"}},
    {"services/forms/ComingCall.cpp TfrmF_ComingCall::FormClose", {"call_record"}},
    {"services/forms/ComingCall.cpp TfrmF_ComingCall::btnSaveClick",
     {"call_window_new_member", "call_window_member_edit"}},
    {"services/forms/PaymentReport.cpp TPaymentReport::CancelBill", {"alipay_refund"}},
    {"services/forms/SmsLog.cpp TfrmF_SmsLog::btnDeleteClick",
     {"sms_log_delete", "sms_log_delete_after_sending", "sms_log_delete_own"}},
    {"stock/StockBill.cpp BillGoodsSql", {"T_B_P_BILL_save", "T_B_S_BILL_save", "T_B_I_MOVE_save", "T_B_I_CHANGE_save"}},
    {"stock/StockBill.cpp SaveStockBillSql",
     {"T_B_P_BILL_save", "T_B_S_BILL_save", "T_B_I_MOVE_save", "T_B_I_CHANGE_save"}},
    {"stock/StockBill.cpp CancelBillSql",
     {"T_B_P_BILL_cancel", "T_B_S_BILL_cancel", "T_B_I_MOVE_cancel", "T_B_I_CHANGE_cancel"}},
    {"stock/forms/F_BillList.cpp TfrmF_BillList::btnDeleteClick", {"T_B_P_BILL_cancel"}},
    {"stock/forms/StockBillEditor.cpp TfrmStockBillEditor::SaveBill", {"T_B_P_BILL_save"}},
};
// clang-format on

const QStringList kDesktopFolders{"admin",   "app",    "cashier", "commission", "core", "figures",
                                  "members", "report", "screens", "services",   "stock"};

// A line that sends: a statement, a change packet, a row update or a routine call.
const QRegularExpression
    kSends(QStringLiteral(R"(\bdoSQL\(|\bExecsql_D\(|\bSaveData\(|\bUpdateOneRow\(|exec PRO_|\bCallText [a-z]\w*\()"));
// A function's first line: it begins in the first column; the name before its "(".
const QRegularExpression kFunctionStart(QStringLiteral(R"(^[A-Za-z].*?([A-Za-z_]\w*(?:::~?\w+)?)\()"));
// Words that open a first-column line that is not a function's first line, even when it holds a
// "(", such as a global const initialised by a call. "const " keeps its space, so "constexpr"
// needs its own entry.
const QStringList kNotFunctions{"namespace", "using",    "static_assert", "class",    "struct",
                                "enum",      "template", "const ",        "constexpr"};

// True for a line beginning in the first column with a letter but not with one of kNotFunctions.
// Indented body lines, braces, comments and "#" lines fail it and leave the carried function name
// as it was.
bool StartsAFunction(const QString &line)
{
    // The emptiness check comes first because at(0) needs a character to read.
    return !line.isEmpty() && line.at(0).isLetter()
           && std::none_of(kNotFunctions.cbegin(), kNotFunctions.cend(),
                           [&line](const QString &word) { return line.startsWith(word); });
}

// The writers of one source file, by the function they stand in.
QSet<QString> WritersOf(const QString &root, const QString &path)
{
    // A set, so a function with several sending lines is reported once. Two same-named functions
    // in one file also merge into one site.
    QSet<QString> sites;
    QFile file(path);
    // An unreadable file yields no writers rather than a failure. Its table entries then show up
    // as "listed but writes no more".
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sites;
    // Taken relative to the given root, with '/' separators. Sites therefore look the same whether
    // the root is the source tree or the test's temporary folder.
    const QString relative = QDir(root).relativeFilePath(path);
    // The name carries across lines until the next line that starts a function. It stays empty
    // above the first one.
    QString function;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // A first-column line with no "(" passes StartsAFunction but fails the match, and keeps
        // the previous name. For "void TfrmF_New::btnOKClick()", the lazy prefix stops at "T" and
        // the capture is "TfrmF_New::btnOKClick".
        if (StartsAFunction(line)) {
            if (const auto match = kFunctionStart.match(line); match.hasMatch())
                function = match.captured(1);
        }
        // This is checked on every line independently of the name update above. A send on a
        // function's own first line is therefore already credited to that function.
        if (kSends.match(line).hasMatch())
            sites.insert(relative + QLatin1Char(' ') + function);
    }
    return sites;
}

// Every writer found under the desktop's folders, merged into one set of sites.
QSet<QString> DesktopWriters(const QString &root)
{
    QSet<QString> sites;
    for (const QString &folder : kDesktopFolders) {
        // Only .cpp files, searched recursively. A folder that does not exist under the root just
        // yields no files, which the temporary-folder test relies on.
        QDirIterator files(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            sites += WritersOf(root, files.next());
    }
    return sites;
}

// Every site the table names, with its roads or a reason.
QSet<QString> Listed()
{
    // Duplicate table entries collapse here, so a site listed twice raises no failure of its own.
    QSet<QString> listed;
    for (const Writer &writer : kWriters)
        listed.insert(QString::fromUtf8(writer.site));
    return listed;
}

// The keys every road of the table defines, which each writer's named roads must be among.
QSet<QString> RoadKeys()
{
    QSet<QString> keys;
    for (const Road &road : AllRoads())
        keys.insert(road.key);
    return keys;
}

}   // namespace

// Checks the table against the tree in both directions. Each sending site must be listed, and each
// listed site must still send, so stale and missing entries both fail.
TEST(NetworkRoadWriters, EveryDesktopWriterHasARoadOrAReason)
{
    // TESSVIK_SOURCE_DIR is a string literal, which is why it can be joined to the message text on
    // the next line.
    const QSet<QString> found = DesktopWriters(QStringLiteral(TESSVIK_SOURCE_DIR));
    // Stops early on a wrong root, which would otherwise report every table entry as no longer
    // writing instead of giving one clear message.
    ASSERT_FALSE(found.isEmpty()) << "no writer found under " TESSVIK_SOURCE_DIR;
    const QSet<QString> roads = RoadKeys();
    const QSet<QString> listed = Listed();
    for (const Writer &writer : kWriters) {
        // Traced: roads {"top_up"} with no reason compares false against true and passes. Roads {}
        // with kReads compares true against false and passes. Roads {} with no reason compares
        // true against true and fails.
        EXPECT_NE(writer.roads.isEmpty(), writer.reason == nullptr)
            << writer.site << ": names roads and a reason, or neither";
        // A road renamed or removed from the table is caught here, at each writer that still names
        // it.
        for (const QString &road : writer.roads)
            EXPECT_TRUE(roads.contains(road)) << writer.site << ": no road " << road.toStdString();
    }
    // A sender with no entry fails here until it is given roads or a reason.
    for (const QString &site : found)
        EXPECT_TRUE(listed.contains(site)) << site.toStdString() << " writes, but has no road and no stated reason";
    // An entry whose function was renamed, removed or no longer sends fails here, so the table
    // cannot keep stale sites.
    for (const QString &site : listed)
        EXPECT_TRUE(found.contains(site)) << site.toStdString() << " is listed but writes no more";
}

// A writer added in a function of its own is found and is in no list.
TEST(NetworkRoadWriters, ANewWriterIsFoundByItsFunction)
{
    // The folder and its file are removed when root goes out of scope.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Only cashier/forms exists. DesktopWriters walks the other desktop folders as missing and
    // finds nothing in them.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("cashier/forms")));
    QFile source(root.filePath(QStringLiteral("cashier/forms/F_New.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Text));
    // The first line begins with "void" in the first column and so starts the function. The brace
    // and body lines do not begin with a letter, so only the doSQL line counts as a send.
    source.write("void TfrmF_New::btnOKClick()\n{\n    QString error;\n"
                 "    WorkDB->doSQL(QStringLiteral(\"delete from T_L_GOODS\"), error);\n}\n");
    source.close();
    const QSet<QString> found = DesktopWriters(root.path());
    // Exactly one site, which shows that neither the brace lines nor "QString error;" were taken
    // as function starts or sends.
    EXPECT_EQ(found, QSet<QString>{QStringLiteral("cashier/forms/F_New.cpp TfrmF_New::btnOKClick")});
    // The new site is in no table entry, so the same writer in the real tree would fail the first
    // test until someone lists it.
    EXPECT_FALSE(Listed().contains(*found.cbegin()));
}

}   // namespace network_roads
