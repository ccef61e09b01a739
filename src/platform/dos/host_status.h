#pragma once
// The DOS result for a host failure, keeping the host's errno for messages.
#include "platform/dos/dos.h"

namespace dos {

Status hostStatus(int err, int notFoundCode = kFileNotFound);
inline Status dosStatus(int code) { return Status{code, 0}; }

}  // namespace dos

namespace dos {

// The whole of a host file, by its host path (for files outside the drives).
Status readHostFile(const std::string& host, std::string& bytes);

}  // namespace dos
