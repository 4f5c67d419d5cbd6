#pragma once

class RoutineSet;

// The procedures the main window calls: the welcome charts and the reminders.
void RegisterMainWindowRoutines(RoutineSet &routines);
