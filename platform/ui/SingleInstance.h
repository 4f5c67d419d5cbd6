#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QWidget;

// One running program per user and display: the first start takes a lock file
// and listens on a local socket in the user's runtime folder; a later start on
// the same display asks the first to come to the front and then exits (a start
// on another display runs, since the first's window could not be seen there). Taking the lock is atomic, so
// two programs started at the same moment cannot both run as the first.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another instance runs and has been asked to come forward;
    // this process must then exit. Any failure of the mechanism itself lets
    // the program run as the first instance.
    bool CheckPreviousInstance();

signals:
    void raiseRequested();

private:
    bool BecomeFirst();
    bool AskFirstToRaise();

    QString lockPath_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

// Restores the main window when minimised and brings the last active window
// of the program (an open modal dialog first) to the front.
void BringProgramToFront(QWidget *mainWindow);
