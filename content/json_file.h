#pragma once

#include <json/json.h>

#include <string>

namespace Trel {

// Parses a JSON content file into root: comments allowed, any value as the
// root, a UTF-8 byte-order mark skipped. A file that cannot be opened, is not
// valid JSON or nests deeper than the parser allows gives false and a null
// root. Reading values of the wrong type out of root throws JsonCpp's
// conversion error; the folder walk turns that into a warning naming the file.
bool ReadJsonFile(const std::string& path, Json::Value& root);

} // namespace Trel
