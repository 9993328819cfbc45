/*
 * Cuts a module path down to its folder, and reads the running executable's path from
 * /proc/self/exe.
 */
#include "platform/module_path.h"

#include <climits>
#include <unistd.h>

namespace Trel::platform {

std::string FolderOfModulePath(const std::string& path) {
    if (!path.empty() && path.back() == ':')
        return path;
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return "";
    // "C:\game.exe" cuts at 2, after ':', giving "C:\"; "/game" cuts at 0, giving "/".
    if (cut == 0 || path[cut - 1] == ':')
        return path.substr(0, cut + 1);
    return path.substr(0, cut);
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink does not end the text with a null, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "";
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace Trel::platform
