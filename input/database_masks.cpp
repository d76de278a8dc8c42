/*
 * Runs the one-row form that asks for an element name and one of three actions, and keeps the
 * answer in a single static record between commands. The memory routine moves values between that
 * record and the form's row, and the check then reads the record, not the row. The database
 * command enters through the last function, which puts its proposed name into the record, shows
 * the form and copies the outcome back.
 */
#include "input/database_masks.h"

#include <cstring>

#include "input/form_helpers.h"
#include "input/mask_table.h"
#include "store/database.h"
#include "store/process_state.h"
#include "store/ucstring.h"

namespace ek {
namespace {

constexpr int32_t kNameUnits = kDbeNameSlotUnits;
constexpr int32_t kNameBytes = kDbeNameSlotBytes;
// The row is the name slot followed by three 4-byte radio words, hence the 12.
constexpr int32_t kRowBytes = kNameBytes + 12;
// The words of the radios after the name: add, replace, delete.
constexpr int32_t kRadioWord = kNameBytes / 4 + 1;

struct DatabaseForm {
  char16_t name[kNameUnits] = {};
  int32_t action = kDbeNone;
};

void ClearDatabaseForm();

// The first call also registers the reset, so the record is hooked to it before anything can be
// stored there.
DatabaseForm& Form() {
  static DatabaseForm form = [] {
    RegisterProcessReset(&ClearDatabaseForm);
    return DatabaseForm{};
  }();
  return form;
}

void ClearDatabaseForm() { Form() = DatabaseForm{}; }

const MaskHandlerRow kDatabaseRow{
    10020, 10022,
    {.memory = &InputGestioneDBE_Memory,
     .check = [](MessageList& list, const MaskRecord&) { InputGestioneDBE_Check(list); }}};

}  // namespace

char16_t* DatabaseElementName() { return Form().name; }
int32_t& DatabaseAction() { return Form().action; }

void InputGestioneDBE_Mask(MaskRecord& mask, int32_t command) {
  StartMask(mask, command, 1);
  AddMaskField(mask, {17018, 17019, 40, kStorageUtf16, kNameBytes, 0, kStylePlain});
  AddChoiceField(mask, 17391, 17392, kStyleRadioFirst);
  AddChoiceField(mask, 17393, 17394, kStyleRadioNext);
  AddChoiceField(mask, 17395, 17396, kStyleRadioNext);
}

void InputGestioneDBE_Memory(MaskRecord& mask, int32_t mode) {
  std::byte* row = FormRow(mask, kRowBytes, "InputGestioneDBE_Memory");
  DatabaseForm& form = Form();
  if (mode == 1) {
    std::memcpy(row, form.name, kNameBytes);
    for (int32_t w = 0; w < 3; ++w) SetRowWord(row, kRadioWord + w, 0);
  } else if (mode == 2) {
    std::memcpy(form.name, row, kNameBytes);
    // The terminator is forced before trimming, since the row may fill the whole slot.
    form.name[kNameUnits - 1] = 0;
    TrimUCString(form.name, kNameUnits);
    // Tested from the last radio back to the first: words 0, 1, 0 give replace, and if several
    // were set delete would win.
    form.action = RowWordSet(row, kRadioWord + 2)   ? kDbeDelete
                  : RowWordSet(row, kRadioWord + 1) ? kDbeReplace
                  : RowWordSet(row, kRadioWord)     ? kDbeAdd
                                                    : kDbeNone;
  }
}

void InputGestioneDBE_Check(MessageList& list) {
  if (LenUCString(Form().name, kNameUnits) == 0) MsgListAddId(list, 18524, kSeverityError);
}

void InputGestioneDBE(int32_t command, int32_t& confirmed) {
  // Cancel restores a copy of the record taken before the form opens. Reading the kept row back
  // would lose the action, because mode 1 clears its radios.
  ShowFormKeepingCopy(
      confirmed, "InputGestioneDBE", kShowSingleDialog,
      [command](MaskRecord& mask) { InputGestioneDBE_Mask(mask, command); }, &InputGestioneDBE_Memory,
      [saved = Form()](MaskRecord&) { Form() = saved; });
}

void DatabaseActionForm(int32_t command, char16_t* name, int32_t& action, int32_t& confirmed) {
  std::memcpy(Form().name, name, kNameBytes);
  Form().name[kNameUnits - 1] = 0;
  InputGestioneDBE(command, confirmed);
  std::memcpy(name, Form().name, kNameBytes);
  // After Cancel the caller gets no action, although the record still holds the earlier one.
  action = confirmed == 1 ? Form().action : kDbeNone;
}

}  // namespace ek
