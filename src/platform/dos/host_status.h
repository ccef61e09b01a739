#pragma once
// The DOS result for a host failure, keeping the host's errno for messages.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace dos {

Status hostStatus(int err, int notFoundCode = kFileNotFound);
inline Status dosStatus(int code) { return Status{code, 0}; }

// DOS's read-only attribute on the host: a file without any write bit (which
// even root leaves alone, as DOS never writes such a file), or one this
// process may not write.
bool readOnlyOnHost(const std::string& host, const struct stat& st);

}  // namespace dos

namespace dos {

// The whole of a host file, by its host path (for files outside the drives).
Status readHostFile(const std::string& host, std::string& bytes);

// Each mount of this process's mount table (/proc/self/mountinfo): its fields
// as the kernel writes them, split at blanks (a blank within a path is \040).
void forEachMount(const std::function<void(const std::vector<std::string_view>& fields)>& each);

}  // namespace dos
