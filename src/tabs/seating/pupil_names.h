#pragma once

#include "logic/pupil_names.h"
#include "tabs/seating/seating_plan.h"

// The plan with every fixed name, drawn name and rule name turned into the
// current display name; names that stand for nobody stay as written. Rules
// are normalised again, so two rules that now name the same pair become one.
// Front rules of children who are not in the class are left out.
SeatingPlan with_current_names(const SeatingPlan &plan, const PupilNames &names);
