#include "content/json_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Trel {

namespace {

// JsonCpp writes each error as "* Line 3, Column 1" and the message on the
// next line, indented; the console gets "line 3, column 1: message".
std::string ParserErrors(const std::string& formatted) {
    std::istringstream lines(formatted);
    std::string line;
    std::string joined;
    bool located = false;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        line.erase(0, start);
        if (line.starts_with("* Line ")) {
            joined += (joined.empty() ? "" : "; ") + std::string("line ") + line.substr(7);
            located = true;
            continue;
        }
        joined += (located ? ": " : " ") + line;
        located = false;
    }
    const size_t column = joined.find(", Column ");
    if (column != std::string::npos)
        joined.replace(column, 9, ", column ");
    if (!joined.empty() && joined.back() != '.')
        joined += '.';
    return joined;
}

} // namespace

bool ReadJsonFile(const std::string& path, Json::Value& root, std::string* problem) {
    root = Json::Value();
    const std::string where = "\"" + path + "\"";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (problem)
            *problem = where + " cannot be opened.";
        return false;
    }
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
        if (problem)
            *problem = "In " + where + ", " + ParserErrors(errors);
    } catch (const Json::Exception& error) {
        // Thrown when the nesting exceeds the parser's stack limit.
        if (problem)
            *problem = where + " nests too deeply: " + error.what();
    }
    root = Json::Value();
    return false;
}

Json::Value ReadJsonContent(const std::string& path) {
    Json::Value root;
    std::string problem;
    if (!ReadJsonFile(path, root, &problem))
        throw std::runtime_error(problem);
    return root;
}

} // namespace Trel
