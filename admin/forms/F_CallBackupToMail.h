#pragma once
#include "platform/ui/BaseForm.h"

class QLabel;
class QProgressBar;
class QTimer;
enum class MailBackupStage;

// "正在备份数据库至邮箱……": the small stay-on-top window of the scheduled
// mailed backup; the backup, the zip and the mail run on a thread of their
// own while the label and the progress bar follow them.
class TfrmF_CallBackupToMail : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CallBackupToMail(QWidget *parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tmrStartTimer();
    void Report(MailBackupStage stage, const QString &detail);

    QLabel *lblInfo;
    QProgressBar *pro1;
    QTimer *tmrStart;
    QTimer *tmrClose;
    bool slidOut_ = false;
};
