#pragma once
#include <QHash>
#include <QObject>

#include <functional>

class QKeySequence;

// Keys that act wherever the focus is in the program, even over a modal
// dialog: the stand-in for the desktop-wide hot keys of the original, which
// reach only this program's windows. A key is taken only without modifiers.
class AppHotKeys : public QObject {
    Q_OBJECT
public:
    explicit AppHotKeys(QObject *parent = nullptr);
    ~AppHotKeys() override;

    // The single key a name such as "F8" stands for; 0 when the name is not
    // one key without modifiers.
    static int KeyOfName(const QString &name);

    // False when the key is 0 or already taken.
    bool Register(int key, std::function<void()> action);
    void Unregister(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<int, std::function<void()>> actions_;
};
