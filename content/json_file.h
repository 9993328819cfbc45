#pragma once

#include <json/json.h>

#include <string>

namespace Trel {

// Parses a JSON content file into root: comments allowed, any value as the
// root, a UTF-8 byte-order mark skipped. A file that cannot be opened, is not
// valid JSON or nests deeper than the parser allows gives false and a null
// root, and, when problem is given, a sentence for the console naming the
// file's path and, for invalid JSON, the parser's line, column and message.
// Reading values of the wrong type out of root throws JsonCpp's conversion
// error; the folder walk turns that into a warning naming the file.
bool ReadJsonFile(const std::string& path, Json::Value& root, std::string* problem = nullptr);

// The root of a content file whose loader is run by the folder walk: a file
// ReadJsonFile refuses throws a runtime error carrying its problem, which the
// walk reports as a skipped file.
Json::Value ReadJsonContent(const std::string& path);

} // namespace Trel
