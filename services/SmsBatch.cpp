/*
 * Holds the batch SMS window's rules and its send loop. Recipients come from typed lines or ticked
 * member rows. SmsRun::Run pauses, sends, logs and counts each recipient in turn, stopping early
 * on a reply listed in StopsSmsRun or on three "error" replies in a row. GatewaySender runs the
 * blocking gateway request on a thread while a local event loop keeps the window responsive.
 * SmsPacing supplies the pause unless SetSmsPacing has stored one.
 */
#include "services/SmsBatch.h"

#include "core/data/Utils.h"
#include "platform/base/AnsiCodec.h"
#include "platform/dataset/DataSet.h"
#include "services/CallQueries.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

const QString kError = QStringLiteral("error");

// A test's own pause in place of every run's; none by default.
SmsRun::Pause &PacingOverride()
{
    // Stays empty until SetSmsPacing stores a pause; SmsPacing checks it for emptiness.
    static SmsRun::Pause pause;
    return pause;
}
constexpr int kErrorsThatStop = 3;

// Runs the window's events until done says so.
void SpinUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    // Polls every 10 ms because done is only a predicate with no signal; checking once first skips
    // the loop entirely when already done.
    poll.start(10);
    if (!done())
        loop.exec();
}

}

QStringList SplitSmsMobiles(const QString &list)
{
    static const QRegularExpression kSeparators(QStringLiteral("[,\\s]+"));
    return list.split(kSeparators, Qt::SkipEmptyParts);
}

QString SmsWireText(const QString &typed)
{
    QString text = typed;
    // CR LF is first folded to LF so existing pairs are not doubled, then each LF is expanded:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc", which SmsLength counts as 7.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

int SmsLength(const QString &typed)
{
    return int(SmsWireText(typed).size());
}

QString ReadSmsNoteFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // A UTF-8 byte order mark is dropped. If the rest fails to decode as UTF-8, all the bytes go
    // to FromAnsi instead.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? FromAnsi(bytes) : text;
}

QString SmsLogQuery(const SmsLogFilter &filter)
{
    QString sql = QStringLiteral("select * from VIW_T_L_SMSLOG where 1=1 ");
    if (filter.from.isValid())
        sql += QStringLiteral(" and CREATEDATE>=") + EngineDate(filter.from);
    // The upper bound is exclusive on the following day, so a to date of the 5th keeps every row
    // from the 5th.
    if (filter.to.isValid())
        sql += QStringLiteral(" and CREATEDATE<") + EngineDate(filter.to.addDays(1));
    sql += LikeCondition(QStringLiteral("MOBILE"), filter.mobile);
    if (filter.state == SmsLogState::Sent)
        sql += QStringLiteral(" and ISNULL(BSEND,0)=1");
    else if (filter.state == SmsLogState::Failed)
        sql += QStringLiteral(" and ISNULL(BSEND,0)=0");
    return sql + QStringLiteral(" order by CREATEDATE desc");
}

std::optional<QString> DeleteSmsLogSql(const QStringList &ids)
{
    QStringList numbers;
    for (const QString &id : ids) {
        bool ok = false;
        // Each id is trimmed, parsed as a whole number and rewritten by QString::number, so only
        // formatted numbers reach the SQL. A single bad id, or an empty list, gives nothing.
        const qlonglong value = id.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        numbers << QString::number(value);
    }
    if (numbers.isEmpty())
        return std::nullopt;
    return QStringLiteral("delete from T_L_SMSLOG where ID in (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool StopsSmsRun(const QString &reply, int errorsInRow)
{
    static const QStringList kEveryLaterOneToo{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("109")};
    return kEveryLaterOneToo.contains(reply.trimmed()) || errorsInRow >= kErrorsThatStop;
}

QList<SmsRecipient> TypedSmsRecipients(const QString &numbers)
{
    QStringList lines = numbers.split(QLatin1Char('\n'));
    // Only one trailing empty line is dropped. "a\n\nb" still yields a blank recipient in the
    // middle, and an empty box yields one recipient with an empty number.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QList<SmsRecipient> recipients;
    for (const QString &line : lines)
        recipients.append({QString(), line});
    return recipients;
}

QList<SmsRecipient> TickedSmsMembers(DataSet *rows)
{
    QList<SmsRecipient> recipients;
    if (!rows->Active())
        return recipients;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (rows->FieldByName(QStringLiteral("SEL")).AsInteger() == 1)
            recipients.append({rows->FieldByName(QStringLiteral("NAME")).AsString(),
                               rows->FieldByName(QStringLiteral("MOBILE")).AsString(),
                               rows->FieldByName(QStringLiteral("ID")).AsString()});
    }
    return recipients;
}

SmsRunResult SmsRun::Run(const QList<SmsRecipient> &recipients, const QString &content,
                         const std::function<void()> &advanced)
{
    SmsRunResult result;
    int errorsInRow = 0;
    for (const SmsRecipient &recipient : recipients) {
        // The pause comes before every send, including the first.
        pause_();
        const QString reply = send_(recipient);
        WriteSmsLog({recipient.name, recipient.mobile, content, reply});
        IsSmsSent(reply) ? ++result.sent : ++result.failed;
        // Only the exact reply "error" extends the streak; any other reply resets it, so error,
        // error, 0, error leaves a count of 1.
        errorsInRow = reply == kError ? errorsInRow + 1 : 0;
        if (advanced)
            advanced();
        // The stopping reply has already been sent, logged and counted; the remaining recipients
        // are skipped, not counted as failed.
        if (StopsSmsRun(reply, errorsInRow)) {
            result.stopReply = reply;
            break;
        }
    }
    return result;
}

SmsRun::Send GatewaySender(const SmsAccount &account, const QString &content, const QString &time)
{
    return [account, content, time](const SmsRecipient &recipient) {
        QString reply;
        std::atomic_bool done{false};
        // The worker writes reply and done by reference. The join after the spin keeps those
        // locals alive until the thread ends.
        std::thread worker([&] {
            reply = SendSmsRequest(account, recipient.mobile, content, time);
            done = true;
        });
        SpinUntil([&] { return done.load(); });
        worker.join();
        return reply;
    };
}

SmsRun::Pause EventLoopPause(int milliseconds)
{
    return [milliseconds] {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
}

SmsRun::Pause SmsPacing(int milliseconds)
{
    // A stored override wins over the milliseconds passed in.
    return PacingOverride() ? PacingOverride() : EventLoopPause(milliseconds);
}

void SetSmsPacing(SmsRun::Pause pause)
{
    PacingOverride() = std::move(pause);
}

QString SmsRunSummary(const SmsRunResult &result)
{
    QString text =
        QStringLiteral("短信发送操作已执行！\r\n短信发送%1条成功，失败%2条！\r\n").arg(result.sent).arg(result.failed);
    if (!result.stopReply.isEmpty())
        text += QStringLiteral("网关应答“%1”，其余号码未发送。\r\n").arg(result.stopReply);
    return text + QStringLiteral("是否查看发送日志？");
}
