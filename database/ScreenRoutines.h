#pragma once

class RoutineSet;

// The procedures of the dictionary screens: the delete check.
void RegisterScreenRoutines(RoutineSet &routines);
