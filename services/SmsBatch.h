#pragma once
#include "core/data/SmsGateway.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DataSet;
#include <optional>

// The batch SMS window's rules and its send run: numbers handed over, the
// text as it goes out, the send log's queries, and one paced run that sends
// to each recipient in turn and logs every attempt.

// The numbers of Param SmsMobile: split at commas and blanks, no empty ones.
QStringList SplitSmsMobiles(const QString &list);

// A typed text as it is sent and logged: every line break CR LF.
QString SmsWireText(const QString &typed);
// The counter: UTF-16 code units of the text as sent (a line break is two).
int SmsLength(const QString &typed);

// A note file beside the program, read as UTF-8, else as GBK; empty when
// it is missing.
QString ReadSmsNoteFile(const QString &path);

enum class SmsLogState { All, Sent, Failed };
struct SmsLogFilter {
    QDate from{}, to{};   // invalid: not set; the to date keeps its whole day
    QString mobile{};   // typed: "%" and "_" match themselves
    SmsLogState state = SmsLogState::All;
};
QString SmsLogQuery(const SmsLogFilter &filter);
// The delete of the log rows with these IDs; nothing when one is no whole
// number.
std::optional<QString> DeleteSmsLogSql(const QStringList &ids);

struct SmsRecipient {
    QString name;
    QString mobile;
    QString memberId{};   // empty for a typed number
};

// One recipient per line of the number box, blank lines included; a last
// line break starts no empty line.
QList<SmsRecipient> TypedSmsRecipients(const QString &numbers);
// The rows of the member list ticked in SEL.
QList<SmsRecipient> TickedSmsMembers(DataSet *rows);

struct SmsRunResult {
    int sent = 0;
    int failed = 0;
    QString stopReply;   // the reply that stopped the run early, else empty
};

// One recipient after another, nothing retried: pause, send, log the reply.
// A reply that every later message would get too ("101" account, "102"
// balance, "109" account stopped), or three "error" in a row, stops the run.
class SmsRun {
public:
    using Send = std::function<QString(const SmsRecipient &)>;
    using Pause = std::function<void()>;
    SmsRun(Send send, Pause pause) : send_(std::move(send)), pause_(std::move(pause)) { }

    SmsRunResult Run(const QList<SmsRecipient> &recipients, const QString &content,
                     const std::function<void()> &advanced = {});

private:
    Send send_;
    Pause pause_;
};

// Whether the run stops after this reply, the errors in a row counted.
bool StopsSmsRun(const QString &reply, int errorsInRow);

// The gateway request on a worker thread while the window's events run, so
// a disabled form still repaints; time is the scheduled send time or empty.
SmsRun::Send GatewaySender(const SmsAccount &account, const QString &content, const QString &time);
// The pause between two messages, the window's events running meanwhile.
SmsRun::Pause EventLoopPause(int milliseconds);

// The pause of the batch windows' runs: that many milliseconds of window
// events; a test puts its own in so that it need not wait.
SmsRun::Pause SmsPacing(int milliseconds = 500);
void SetSmsPacing(SmsRun::Pause pause);

// The closing question of a run.
QString SmsRunSummary(const SmsRunResult &result);
