// The shell's backend before there is a window (and in console tools): boxes
// go to standard error and are answered OK (a Yes/No question is answered No,
// which never overwrites anything), dialogs and lists are cancelled, error
// streams are printed, and a fatal error prints its identifier and exits
// with code 1.
#pragma once

#include "bridge/bridge.h"

namespace ek {

BridgeBackend& ConsoleBridgeBackend();

}  // namespace ek
