#pragma once
#include <QString>

// What broke in a failed call to the database. It is read once, where the
// engine's result or the server's error text comes in, so that callers
// decide on the kind and never on the words of the text.
enum class ErrorKind {
    None,   // the call succeeded
    Failure,   // anything not named below
    ProcedureRefusal,   // a procedure of the database refused; its message is for the operator
    Busy,   // another connection holds the database
    Constraint,   // a key, a required column or a check of the table refused the row
    Syntax,   // the statement cannot be read, or names what the database does not have
    Transaction,   // the statement cannot run inside a transaction, or one is already open
    Damaged,   // a database file, a backup or a data packet is damaged
    Network,   // the link to the application server failed
};

// The text SQL Server puts before the message of an error a procedure
// raises (error 50000); the engine's procedures raise theirs the same way.
inline constexpr const char *kProcedureErrorPrefix = "SQL State: 42000, SQL Error Code: 50000 ";

// The kind of an error text that arrived as text alone (the application
// server's answer): a procedure's refusal by its prefix, the engine's other
// kinds by the words the engine uses for them.
ErrorKind KindOfErrorText(const QString &text);

// A procedure's refusal as the operator reads it: the text without the
// first "SQL State: 42000, SQL Error Code: 50000" it holds, in any letter
// case, nor a refusal's code.
QString StripServerErrorPrefix(const QString &message);

// Why the application server (or a routine on its behalf) refused a call: a
// fixed code inside the result text, after a procedure refusal's prefix when
// a routine raised it, before the words ("Refusal Code: 50101 您无权限执行此操作！
// (T_L_X)"). Callers decide by the code, never by the words.
enum class RefusalKind { None, NoRight, OtherOperator, HeldRow, SystemRow };

namespace RefusalText {
inline const QString NoRight = QStringLiteral("Refusal Code: 50101 您无权限执行此操作！");
inline const QString OtherOperator = QStringLiteral("Refusal Code: 50102 操作员与登录用户不符！");
inline const QString HeldRow = QStringLiteral("Refusal Code: 50103 数据有已被使用，不能删除！");
inline const QString SystemRow = QStringLiteral("Refusal Code: 50104 系统默认数据不允许删除！");
// The same kind, said of stopping such a row.
inline const QString SystemRowStop = QStringLiteral("Refusal Code: 50104 系统默认数据不允许停用！");
}

// The refusal whose code the text holds; None without one.
RefusalKind RefusalOf(const QString &text);
// The code of a refusal ("Refusal Code: 50101"); empty for None.
QString RefusalCode(RefusalKind refusal);
// The words staff read for a refusal (no code); empty for None.
QString RefusalWords(RefusalKind refusal);
// The words of the refusal the text holds: those of the refusal text it
// carries (a kind may have several), else its kind's; empty for none.
QString RefusalWordsIn(const QString &text);
