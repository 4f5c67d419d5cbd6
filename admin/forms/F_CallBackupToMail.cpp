/*
 * Shows a small, always-on-top progress window at the bottom right. It fades in, waits a second,
 * and then runs the mail backup on a worker thread. The job is read from the settings on the GUI
 * thread. The worker reports its stages back through queued calls on the application object. Those
 * calls update the label and bar only while the window still exists. A successful send closes the
 * window two seconds later. Closing slides the window off to the right before the base's done
 * runs.
 */
#include "admin/forms/F_CallBackupToMail.h"

#include "admin/MailBackup.h"
#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QThread>
#include <QTimer>

#include <memory>

TESSVIK_REGISTER_FORM(TfrmF_CallBackupToMail);

namespace {

// The job read on the GUI thread, before the run leaves it.
MailBackupJob JobFromSettings()
{
    MailBackupJob job;
    job.dataFolder = ProgramPath(QStringLiteral("Data"));
    // Outside standalone mode there is no engine of ours to back up.
    if (MainConn->Tag == 1)
        job.database = MainConn->Param(QStringLiteral("DataBase"));
    // ZIP must be exactly "1". Any other value, blank included, means no zip.
    job.zip = AccOpt.GetString(QStringLiteral("ZIP")) == QLatin1String("1");
    job.accountOptions = AccOpt;
    job.caFile = ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("MailCA"),
                               QString());
    return job;
}

}   // namespace

TfrmF_CallBackupToMail::TfrmF_CallBackupToMail(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_CallBackupToMail"), parent)
{
    setWindowTitle(QStringLiteral("正在备份数据库至邮箱……"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(12, 16, 300, 40);
    lblInfo->setWordWrap(true);
    pro1 = new QProgressBar(this);
    pro1->setObjectName(QStringLiteral("pro1"));
    pro1->setRange(0, 100);
    pro1->setValue(0);
    pro1->setGeometry(12, 64, 300, 18);
    tmrStart = new QTimer(this);
    tmrStart->setObjectName(QStringLiteral("tmrStart"));
    tmrStart->setSingleShot(true);
    // The backup starts one second after the window is shown.
    tmrStart->setInterval(1000);
    connect(tmrStart, &QTimer::timeout, this, &TfrmF_CallBackupToMail::tmrStartTimer);
    tmrClose = new QTimer(this);
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    tmrClose->setSingleShot(true);
    tmrClose->setInterval(2000);
    connect(tmrClose, &QTimer::timeout, this, [this] { SetModalResult(mrOk); });
    ApplyFormLook(this);
    PlaceAtBottomRight(this, QSize(324, 100));
}

void TfrmF_CallBackupToMail::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    lblInfo->setText(QStringLiteral("正在进行备份准备……"));
    tmrStart->start();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(2000);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TfrmF_CallBackupToMail::tmrStartTimer()
{
    tmrStart->stop();
    // The reports come back through the application object, on this
    // thread, and reach the window only while it exists.
    QPointer<TfrmF_CallBackupToMail> self(this);
    // The worker calls report on its own thread. invokeMethod with qApp as the context queues the
    // inner lambda to the application's thread. There the QPointer drops any report that arrives
    // after the window is gone.
    const auto report = [self](MailBackupStage stage, const QString &detail) {
        QMetaObject::invokeMethod(
            qApp,
            [self, stage, detail] {
                if (self)
                    self->Report(stage, detail);
            },
            Qt::QueuedConnection);
    };
    const MailBackupJob job = JobFromSettings();
    const QDateTime start = QDateTime::currentDateTime();
    // job, start and report are captured by value. The thread keeps them after tmrStartTimer
    // returns.
    QThread *run = QThread::create([job, start, report] { RunMailBackup(job, start, report); });
    // The thread object is deleted once the run ends, whether or not the window is still open.
    connect(run, &QThread::finished, run, &QObject::deleteLater);
    run->start();
}

void TfrmF_CallBackupToMail::Report(MailBackupStage stage, const QString &detail)
{
    switch (stage) {
    case MailBackupStage::BackingUp:
        lblInfo->setText(QStringLiteral("正在备份数据库文件……"));
        break;
    case MailBackupStage::BackedUp:
        lblInfo->setText(QStringLiteral("备份数据库文件成功……"));
        // The bar moves only at finished stages: 30 after the backup, 60 after zipping and 100
        // after sending.
        pro1->setValue(30);
        break;
    case MailBackupStage::Zipping:
        lblInfo->setText(QStringLiteral("正在压缩备份文件……"));
        break;
    case MailBackupStage::Zipped:
        pro1->setValue(60);
        break;
    case MailBackupStage::Sending:
        lblInfo->setText(QStringLiteral("正在进行邮件发送……"));
        break;
    case MailBackupStage::Sent:
        pro1->setValue(100);
        lblInfo->setText(QStringLiteral("邮件发送成功，即将退出窗口……"));
        tmrClose->start();
        break;
    // Only a backup failure is logged, while a send failure shows its detail in the label. Neither
    // failure starts the close timer, so the window stays open.
    case MailBackupStage::BackupFailed:
        LogError(detail);
        lblInfo->setText(QStringLiteral("备份失败，请检查文件夹读写权限！"));
        break;
    case MailBackupStage::SendFailed:
        lblInfo->setText(QStringLiteral("发送失败，原因是：") + detail);
        break;
    }
}

void TfrmF_CallBackupToMail::done(int result)
{
    // The second call, made at the slide's end, goes straight to the base. So does any call while
    // the window is hidden.
    if (slidOut_ || !isVisible()) {
        TfrmBaseFormStyle::done(result);
        return;
    }
    slidOut_ = true;
    // The result is stored now, so result() is already right during the slide.
    setResult(result);
    auto *slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(400);
    slide->setStartValue(pos());
    // The window ends one window width to the right of where it stands.
    slide->setEndValue(pos() + QPoint(width(), 0));
    connect(slide, &QPropertyAnimation::finished, this, [this, result] { TfrmBaseFormStyle::done(result); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
