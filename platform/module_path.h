#pragma once

#include <string>

namespace Trel::platform {

// Folder part of a module path: cut at the last '\' or '/'. The separator is
// dropped unless it is the first character or follows a ':' (a drive root
// such as "C:\" keeps it); a path ending in ':' stays whole; a path without
// any separator gives "".
std::string FolderOfModulePath(const std::string& path);

// Full path of the running executable ("" when it cannot be read).
std::string ExecutablePath();

} // namespace Trel::platform
