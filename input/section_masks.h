// The section element masks: the commands 10001-10006 of the input menu, the
// two-page wizards of the geometry (17025), bar (17026) and tendon (17027)
// masks on the working copies, their selection pages, the parameter and
// polygon pages of the geometry, and the checks of those pages. The second
// pages of the bars and tendons are input/layout_pages.h.
#pragma once

#include <cstdint>

#include "commands/mask_record.h"
#include "store/element_record.h"
#include "store/messages.h"

namespace ek {

// Load the group's element into the working copy, run the wizard, and store
// the copy as the group's packet when it finished (finished 1; 0 cancelled).
// Geometry and bars then clear the materials-confirmed flag. A command id
// outside 10001-10003, 10004-10005 or 10006 is fatal "*".
void InputSezGeoCmd(int32_t command, int32_t& finished);
void InputSezArmCmd(int32_t command, int32_t& finished);
void InputSezCavCmd(int32_t command, int32_t& finished);

// The two-page wizards on the working copies: the selection page with show
// flags 10, the second page with 22; the rows of each page are applied to the
// working copy after every closing, Cancel included. A result other than
// Cancel, Back, Next or Finish is fatal with the driver's name.
void InputSezGeo(int32_t command, int32_t& finished);
void InputSezArm(int32_t command, int32_t& finished);
void InputSezCav(int32_t command, int32_t& finished);

// Page 0 builds the selection page, any other value the second page of the
// working copy's shape or layout; the command's text is the first header line.
// A shape outside 1001-1014 on a parameter page is fatal "InputSezGeo_Mask".
void InputSezGeo_Mask(MaskRecord& mask, int32_t page, int32_t command);
void InputSezArm_Mask(MaskRecord& mask, int32_t page, int32_t command);
void InputSezCav_Mask(MaskRecord& mask, int32_t page, int32_t command);

// Mode 1 fills the page's rows from the working copy, mode 2 applies them; the
// page word tells the page (0 the selection page, else the shape or layout).
// A parameter page outside 1001-1014 is fatal "InputSezGeo_Memory".
void InputSezGeo_Memory(MaskRecord& mask, int32_t mode);
void InputSezArm_Memory(MaskRecord& mask, int32_t mode);
void InputSezCav_Memory(MaskRecord& mask, int32_t mode);

// Appends the page's errors: with page word 0 those of the selection, else
// those of the element's shape or layout.
void InputSezGeo_Check(MessageList& list, const GeometryElement& element, int32_t page);
void InputSezArm_Check(MessageList& list, const BarElement& element, int32_t page);
void InputSezCav_Check(MessageList& list, const TendonElement& element, int32_t page);

}  // namespace ek
