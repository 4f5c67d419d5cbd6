/*
 * Keeps one process-wide list of after-login tasks and runs them in the order they were
 * registered. The list lives in a function-local static, so a registration from another static
 * initializer finds it already built.
 */
#include "core/shell/AfterLogin.h"

#include <vector>

namespace {

std::vector<AfterLoginTask> &Tasks()
{
    static std::vector<AfterLoginTask> tasks;
    return tasks;
}

}   // namespace

void RegisterAfterLoginTask(AfterLoginTask task)
{
    Tasks().push_back(std::move(task));
}

void RunAfterLoginTasks(QWidget *mainWindow)
{
    for (const AfterLoginTask &task : Tasks())
        task(mainWindow);
}
