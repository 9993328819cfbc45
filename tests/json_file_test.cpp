/*
 * Checks ReadJsonFile on text written into a temporary data folder: which inputs it accepts, what
 * it leaves in the root, and the sentence it writes into the problem string after the quoted file
 * path.
 */
#include "content/json_file.h"
#include "data_folder.h"

#include <gtest/gtest.h>

namespace Trel {
namespace {

TEST(JsonFile, ReadsContentFilesAsTheLoadersExpect) {
    // Five thousand nested empty arrays are balanced and so well formed; they fail only by their
    // depth.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    struct Case {
        const char* what;
        std::string text;
        bool valid;
        int answer;          // root["a"], when the root is an object
        const char* problem; // what the console's sentence says after the file's path
    };
    const Case cases[] = {
        {"plain object", R"({"a": 1})", true, 1, ""},
        {"comments", "// made by hand\n{\"a\": /* the answer */ 2}", true, 2, ""},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\": 3}", true, 3, ""},
        {"a number as the root", "7", true, 0, ""},
        {"not JSON", "density: 2", false, 0,
         ", line 1, column 1: Syntax error: value, object or array expected."},
        {"cut short", R"({"a": )", false, 0,
         ", line 1, column 7: Syntax error: value, object or array expected."},
        {"trailing comma in an object", R"({"a": 1,})", false, 0,
         ", line 1, column 9: Missing '}' or object member name."},
        {"trailing comma in an array", "{\"a\": [1,\n 2,\n]}", false, 0,
         ", line 3, column 1: Syntax error: value, object or array expected."},
        {"text after the root", R"({"a": 4} and more)", true, 4, ""},
        {"a repeated key", R"({"a": 1, "a": 5})", true, 5, ""},
        {"nested past the parser's limit", deep, false, 0, " nests too deeply: "},
        {"empty", "", false, 0,
         ", line 1, column 1: Syntax error: value, object or array expected."},
    };
    testing::TempDataFolder data;
    for (const Case& c : cases) {
        // Every case writes to the same relative path under the data folder, and the full path
        // returned is what the problem text must quote.
        const auto path = data.AddFile("Materials/x.material.json", c.text);
        Json::Value root;
        std::string problem;
        EXPECT_EQ(ReadJsonFile(path.string(), root, &problem), c.valid) << c.what;
        // The expected text must follow the quoted path directly, which pins where the path sits
        // in the sentence.
        if (!c.valid) {
            EXPECT_NE(problem.find("\"" + path.string() + "\"" + c.problem), std::string::npos)
                << c.what << ": " << problem;
        }
        if (root.isObject()) {
            EXPECT_EQ(root["a"].asInt(), c.answer) << c.what;
        }
        // A failed read must leave the root null.
        if (!c.valid) {
            EXPECT_TRUE(root.isNull()) << c.what;
        }
    }
    // Starting from 5 shows that a file that cannot be opened still resets the root to null, and
    // that its problem is the whole sentence rather than a fragment.
    Json::Value root(5);
    const std::string missing = (data.exeFolder / "missing.json").string();
    std::string problem;
    EXPECT_FALSE(ReadJsonFile(missing, root, &problem));
    EXPECT_TRUE(root.isNull());
    EXPECT_EQ(problem, "\"" + missing + "\" cannot be opened.");
}

} // namespace
} // namespace Trel
