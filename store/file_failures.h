// File failures. A write that the operating system refuses (a full disk, a
// file grown past the user's limit, an input or output error) stops only
// the command that was writing: the file is marked as failed, later writes
// and end changes of it do nothing, CloseFile removes it, and the first such
// file since the last EndFileFailures is kept for one message, 18516
// "<path>\nErrore in scrittura del file.". The command runs on with its
// memory only; whoever ends it (the framework after a menu command, a print
// job, a new document) calls EndFileFailures and drops what the command
// would have shown. The document in memory is never touched by a failed
// write.
#pragma once

#include <string>

#include "platform/file.h"

namespace ek {

// Whether a write to the open file has failed.
bool FileFailed(platform::FileHandle handle);
// The file is written anew from its start (the scratch file's next list):
// its failure is forgotten.
void ForgetFileFailure(platform::FileHandle handle);
// Shows 18516 with the path of the first file that failed since the last
// EndFileFailures, once; true when a file failed since then.
bool ReportFileFailure();
// ReportFileFailure, then the failures are forgotten; true when one was.
bool EndFileFailures();
// EndFileFailures with the message naming `shown` in place of the file that
// failed: a print into the user's file names that file, not the program's
// temporary one it was writing on the way.
bool EndFileFailuresNaming(const std::string& shown);

// For the file routines (store/file_io.h): a file at the path failed; the
// first since the last EndFileFailures is the one the message names.
void NoteFileFailure(const std::string& path);
// The same for an open file, which is marked as failed too.
void NoteFileFailure(platform::FileHandle handle);

}  // namespace ek
