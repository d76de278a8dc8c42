/*
 * Points four entries of the hook table at this layer's functions. They are plain assignments, so
 * calling it again gives the same table.
 */
#include "output/output_hooks_install.h"

#include "input/output_hooks.h"
#include "output/report_data.h"
#include "output/report_results.h"
#include "output/result_views.h"

namespace ek {

void InstallOutputHooks() {
  OutHooks().showResultView = &ShowResultView;
  OutHooks().writeTitleUnderlined = &WriteTitleUnderlined;
  OutHooks().reportDataChapter = &ReportDataChapter;
  OutHooks().reportResultsChapter = &ReportResultsChapter;
}

}  // namespace ek
