#pragma once
#include <QObject>

#include <functional>

// The main window's window messages, numbered as before.
enum WindowMessage : int {
    WM_USER = 1024,
    WM_SETCALLWINDOW = 1024,
    WM_MAINCOMMAND = 1025,
    WM_TERMINATEAPP = 1026,
    WM_PLAYRECORD = 1027,
    WM_DIALNUMBER = 1124,
    WM_RELOADOPTIONS = 1224,
    WM_SENDSMS = 1324,
    WM_USBCOMMAND = 1803,
    WM_SAVEPRINTTEMPLATE = 2024,
};

// WParam codes of WM_MAINCOMMAND.
enum MainCommand : int {
    MAINCMD_CLOSETAB = 1,
    MAINCMD_RELOADOPTIONS = 2,
    MAINCMD_REFRESHSTATUS = 3,
};

// In-process stand-in for window messages to the main window: post queues a
// message for the event loop, send delivers it at once. Nothing outside the
// process can reach it. Without a handler, messages are dropped.
class MessageBus : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<qintptr(int msg, qintptr wParam, qintptr lParam)>;

    void setHandler(Handler handler);
    void post(int msg, qintptr wParam = 0, qintptr lParam = 0);
    qintptr send(int msg, qintptr wParam = 0, qintptr lParam = 0);

private:
    Handler handler_;
};

MessageBus &MainBus();
