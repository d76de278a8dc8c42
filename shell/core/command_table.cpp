#include "shell/core/command_table.h"

#include "store/process_state.h"

namespace ek {

ShellCommandTable& ShellCommands() {
  static ShellCommandTable table = [] {
    RegisterProcessReset([] { ShellCommands() = ShellCommandTable{}; });
    return ShellCommandTable{};
  }();
  return table;
}

}  // namespace ek
