#include "content/json_file.h"

#include <fstream>

namespace Trel {

bool ReadJsonFile(const std::string& path, Json::Value& root) {
    root = Json::Value();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = true;
    builder["strictRoot"] = false;
    builder["skipBom"] = true;
    builder["failIfExtra"] = false;
    // The builder accepts trailing commas by default; a content file with one
    // is not valid JSON.
    builder["allowTrailingCommas"] = false;
    std::string errors;
    try {
        if (Json::parseFromStream(builder, in, &root, &errors))
            return true;
    } catch (const Json::Exception&) {
        // Thrown when the nesting exceeds the parser's stack limit.
    }
    root = Json::Value();
    return false;
}

} // namespace Trel
