#pragma once

class RoutineSet;

// The data initialisation: PRO_CLEARDATA [1].
void RegisterMaintenanceRoutines(RoutineSet &routines);
