/*
 * Holds the shell's one command table and creates temporary files through it.
 */
#include "shell/core/command_table.h"

#include "platform/file.h"
#include "store/process_state.h"

namespace ek {

ShellCommandTable& ShellCommands() {
  static ShellCommandTable table = [] {
    // Registered once, at first use; assigning in place keeps references to the table valid.
    RegisterProcessReset([] { ShellCommands() = ShellCommandTable{}; });
    return ShellCommandTable{};
  }();
  return table;
}

uint32_t CreateShellTempFile(std::string& path) {
  path.clear();
  if (ShellCommands().createTempFile) return ShellCommands().createTempFile(path);
  return platform::TempFileCreate(path);
}

}  // namespace ek
