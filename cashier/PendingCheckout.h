#pragma once
#include <QString>

// A checkout accepted for a save that then failed: the member has paid, but
// nothing is recorded. The window keeps the call, so OK sends it again under
// the same bill ID (the procedures save a bill ID once) instead of taking a
// second payment, as long as the sale is the one checked out; a changed sale
// needs a new checkout.
class PendingCheckout {
public:
    // sale: what was checked out (member, amounts, remark), as one text.
    void Keep(const QString &sale, const QString &billId, const QString &call);
    // Whether the sale is the one checked out.
    bool Matches(const QString &sale) const { return IsKept() && sale == sale_; }
    void Clear();
    bool IsKept() const { return !billId_.isEmpty(); }
    QString BillId() const { return billId_; }
    QString Call() const { return call_; }
    // The line for the error log when a kept checkout is given up.
    QString GivenUpLine(const QString &caption) const;

private:
    QString sale_;
    QString billId_;
    QString call_;
};

namespace PendingText {
inline const QString CloseUnsaved = QStringLiteral(
    "本次已结账收款，但保存失败，尚未记录。关闭窗口后这笔收款将不会被记录，确认关闭？");
}
