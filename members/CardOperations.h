#pragma once
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// The card operations: replacement, return, balance, points and count
// adjustments, transfers, shop and end date. What each form is, the exact
// statements they send and the order of their OK, without widgets.

struct CardOperation {
    QString formClass;
    QString caption;
    QString handOverKey;   // emptied when the form closes
    QString businessCode;   // ModalType; empty: the form checks no member
    QString printView;   // empty: no receipt
    QString confirmation;   // empty: none asked
    QString success;
    QString failure;
    bool logs = true;   // the type-3 operation log line
    QString noMember = QStringLiteral("请先读卡！");
};

const QList<CardOperation> &CardOperations();
// The operation of the form class; an empty one for an unknown class.
const CardOperation &CardOperationOf(const QString &formClass);

// The type-3 log line of an operation on the member's card.
QString CardOperationLogText(const QString &caption, const QString &memberCode);

// The first four arguments of every saving call.
struct CallHead {
    QString id;
    QString member;
    QString shop;
    QString user;
};

QString ChangeAmtSql(const CallHead &head, Currency current, Currency after, Currency change, const QString &remark);
QString ChangeJFSql(const CallHead &head, qint64 current, qint64 change, qint64 after, const QString &remark);
QString MoveAmtSql(const CallHead &head, Currency amount, const QString &receiver, const QString &remark);
QString MoveJFSql(const CallHead &head, qint64 points, const QString &receiver, const QString &remark);
QString ChangeShopSql(const CallHead &head, const QString &oldShop, const QString &newShop, const QString &remark);
QString ReturnCardSql(const CallHead &head, Currency refund, Currency deposit, const QString &remark);

struct Replacement {
    QString oldCode;
    QString newCode;
    qint64 fee = 0;
    QString remark;
    bool blacklist = true;
    QString faceNumber;
};
// Eight arguments, or ten when the procedure takes the blacklist tick and
// the face number (@CARDBACKNO).
QString ChangeRecordSql(const CallHead &head, const Replacement &replacement, bool takesFaceNumber);

// The count goods comes before the member, unlike the other calls.
QString ChangeJCSql(const CallHead &head, const QString &goods, qint64 current, qint64 after, qint64 change,
                    const QString &remark);

// ENDDATE := the date, or NULL for a null one.
QString EndDateSql(const QString &member, const QDate &endDate);

// "EXEC PRO_CHECKCARD" and "EXEC PRO_CHECKCARDID" for a form's member.
QString CheckCardNumberSql(const QString &cardNumber, const QString &businessCode);
QString CheckMemberIdSql(const QString &memberId, const QString &businessCode);

// The replacement's probe of a number or face number a member holds.
QString NumberHolderSql(const QString &column, const QString &number);

// The member rows the forms read (the row by ID: LoadMemberRow).
QString MemberByCodeSql(const QString &code);
QString ReceiverSql(const QString &code);
QString CountBalanceSql(const QString &memberId, const QString &goodsId);
QString CountBalancesOfMemberSql(const QString &memberId);
// The count goods offered: not stopped, and for an operator other than the
// administrator, when the goods have shop visibility, those shown in one of
// the shops (a quoted list in brackets).
QString CountGoodsSql(bool restrictToShops, const QString &shopPri);
// A count goods item's text in the list.
QString CountGoodsText(const QString &code, const QString &name);

// The end date of a period kind from today ("永久": none); the chosen date
// for "指定时间". Only the count box is used for the periods and only the
// date box for "指定时间".
QDate NewEndDate(const QString &kind, qint64 count, const QDate &chosen, const QDate &today);
bool EndCountEnabled(const QString &kind);
bool EndDateEnabled(const QString &kind);

// The frame's OK, in order: member loaded, the form's own input checks,
// the member check for the business code, the confirmation, one statement
// under a new ID; on success the message, the log line, the accepted
// result and the receipt; on failure the failure text, the form stays.
class CardOperationSteps {
public:
    virtual ~CardOperationSteps() = default;
    virtual bool HasMember() const = 0;
    // Warns itself and gives false on a refused input.
    virtual bool InputAccepted() = 0;
    // The member check's refusal; empty when accepted.
    virtual QString MemberRefusal() = 0;
    virtual bool Confirmed(const QString &question) = 0;
    virtual QString Statement(const QString &newId) = 0;
    virtual bool Send(const QString &statement) = 0;
    virtual QString MemberCode() const = 0;
    virtual void Warn(const QString &text) = 0;
    virtual void Inform(const QString &text) = 0;
    virtual void Fail(const QString &text) = 0;
    virtual void Log(const QString &text) = 0;
    virtual void Accept() = 0;
    // The receipt and notices after the save.
    virtual void AfterSave(const QString &newId) = 0;
};

enum class CardOperationOutcome { NoMember, InputRefused, MemberRefused, NotConfirmed, Failed, Done };

CardOperationOutcome RunCardOperation(const CardOperation &operation, CardOperationSteps &steps, const QString &newId);
