#pragma once
#include "database/kit/Signature.h"
#include "platform/dataset/Currency.h"

#include <QHash>
#include <QSet>
#include <QString>

// The client's one way to call a saving procedure: the positional "exec"
// text of its signature, texts quoted, amounts as exact decimals, whole
// numbers as digits; a value not set is blank (0 for a number), a value the
// signature does not have is left out, and each trailing group is sent only
// when the caller found it declared: in its place, or after every positional
// value with each value by name ("@TRADENO='T1'").
namespace Procedure {

class CallText {
public:
    explicit CallText(const Signature &signature) : signature_(signature) { }

    CallText &Text(const char *name, const QString &value);
    // The four values a bill begins with: @ID, @T_L_CLIENT_ID, @T_L_SHOP_ID, @USERID.
    CallText &Head(const QString &id, const QString &member, const QString &shop, const QString &user);
    CallText &Money(const char *name, Currency value);
    CallText &Whole(const char *name, qint64 value);
    CallText &Send(Group group, bool declared);
    CallText &SendNamed(Group group, bool declared);

    QString Sql() const;

private:
    const Signature &signature_;
    QHash<QString, QString> literals_;
    QSet<int> groups_;
    QSet<int> namedGroups_;
};

}   // namespace Procedure
