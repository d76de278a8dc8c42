// The places where the tests meet the engine: its link seams.
//
// Each routine here is called at one point of the engine where a test puts a
// choice of its own in place of the program's: another routine that gathers
// the strain limits (a reference that takes every fibre, to hold the results
// against), one form of the bar loops after the other, the work that pays
// for a worker (so that small runs are spread all the same). This library
// defines each as the program has it (seams.cpp: the choice it is given), in
// a file of its own; every test binary links the tests' definitions of the
// same routines (tests/support/seams/, with what the tests call to set
// them), which the linker takes in place of the program's. So the program
// users run holds none of the tests' hooks.
#pragma once

#include <cstdint>

namespace ek {

struct SectionModel;
struct StrainLimitList;
enum class BarSumsForm;

// A routine of CollectStrainLimits's contract (engine/strain_region.h).
using StrainLimitCollector = void (*)(const SectionModel& model, StrainLimitList& list, int32_t& error);

namespace seam {

// The routine that the domain curves gather the limits of a model with,
// given the program's (CollectStrainLimits). The program's gives it back.
StrainLimitCollector DomainStrainLimits(StrainLimitCollector program);

// The form of the bar loops, given the program's (the fastest); a form the
// processor lacks is not taken (engine/bar_sums.h). The program's gives it
// back.
BarSumsForm BarLoopForm(BarSumsForm program);

// The work in nanoseconds that pays for one worker of the calculations,
// given the program's (kWorkPerWorker, engine/workers.h). The program's
// gives it back.
double WorkPaidPerWorker(double program);

// Where the engine starts one of its threads, just before it does: a
// system that refuses the thread is met here as std::thread meets it, with
// std::system_error (no room for its stack) or std::bad_alloc (none for its
// record). The program's does nothing.
void ThreadStarting();

}  // namespace seam
}  // namespace ek
