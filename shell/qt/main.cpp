// EK: structural analysis of beam and column cross-sections.
//
// The window shell is not built yet: the program starts the application
// layer, reports where it runs from and ends.
#include <cstdio>

#include "platform/folders.h"
#include "shell/core/bridge/bridge.h"

int main(int argc, char** argv) {
  ek::InstallBridgeBackend(&ek::ConsoleBridgeBackend());
  const std::string exe = ek::platform::OwnExecutablePath();
  std::printf("EK - sezioni in c.a., c.a.p., acciaio e miste\n");
  std::printf("Program: %s\n", exe.c_str());
  if (argc > 1) std::printf("Document: %s\n", argv[1]);
  std::printf("EK has no window yet: this build holds the application layer only.\n");
  return 0;
}
