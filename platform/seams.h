// The places where the tests meet the platform's files and memory: the
// link seams.
//
// Each routine here is called at one point of the platform where a test
// may make the operating system fail or end, so that every path that meets
// the disk can be held to what it does then. This library defines each as
// the program has it (seams.cpp: nothing fails, nothing ends), in a file of
// its own; every test binary links the tests' definitions of the same
// routines (tests/support/seams/, with what the tests call to arm them), and
// the linker, which finds them there first, never takes the program's. So
// the program users run holds no code whose only job is to fail on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ek::platform {

// The operations of the files a test can make fail, each counted: every
// open or create of a file; every write of bytes, every change of a file's
// end, mode or group and every flush of a file to the disk; every rename and
// every link of a name; every close of a new file written beside the one it
// replaces and every flush of the folder once it is in place (kFinish);
// every read of an open file (one call of FileRead, however many pieces the
// system hands its bytes back in). A read changes nothing on the disk: it is
// asked whether it is refused, and not counted as done.
enum class FileOperation { kOpen, kWrite, kRename, kFinish, kRead };

namespace seam {

// Before an operation other than a write of bytes: the error number it is
// to fail with as though the system had refused it, or 0 to do it. native is
// the file's path as the file system spells it, when the operation has one
// (nullptr otherwise).
int RefusedFileOperation(FileOperation operation, const std::string* native);

// Before a write of count bytes to the descriptor: the error number the
// write is to fail with, having written what a refused write leaves (a full
// disk takes part of the bytes), or 0 to write them.
int RefusedWrite(int fd, const void* data, size_t count, const std::string& native);

// After an operation was done (whether it succeeded or not). It leaves errno
// as the operation set it.
void FileOperationDone();

// One pause of a read that waits for a writer to let its file go: step is
// its number (1 to kReadLockWaitSteps), milliseconds its length.
void ReadLockPause(int step, int milliseconds);

// Before a memory block of the bytes asked is had (platform/memory.h), on
// whichever thread asks: true to refuse it, as a system that has no memory
// left to give refuses it. Defined in a file of its own (memory_seam.cpp),
// so that what links the memory alone takes nothing of the files with it.
bool RefusedAllocation(size_t size);

}  // namespace seam
}  // namespace ek::platform
