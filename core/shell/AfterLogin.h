#pragma once
#include <functional>

class QWidget;

// Work that a subsystem starts once an operator has logged in (the main
// window shown, the options loaded); registered at program start.
using AfterLoginTask = std::function<void(QWidget *mainWindow)>;
void RegisterAfterLoginTask(AfterLoginTask task);
void RunAfterLoginTasks(QWidget *mainWindow);
