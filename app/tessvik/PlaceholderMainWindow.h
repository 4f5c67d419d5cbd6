#pragma once
#include <QMainWindow>

class QTabWidget;

// Stands in for the main window until the real one exists: a page control
// and a menu that opens every registered form in a tab or modally.
class PlaceholderMainWindow : public QMainWindow {
    Q_OBJECT
public:
    PlaceholderMainWindow();

private:
    qintptr HandleMessage(int msg, qintptr wParam, qintptr lParam);
    QTabWidget *pgcMain;
};
