// The program's side of the platform's link seams: the files do what the
// system does. The tests link their own definitions in place of this file's.
#include "platform/seams.h"

namespace ek::platform::seam {

int RefusedFileOperation(FileOperation, const std::string*) { return 0; }

int RefusedWrite(int, const void*, size_t, const std::string&) { return 0; }

void FileOperationDone() {}

}  // namespace ek::platform::seam
