#pragma once

#include <string>

namespace Trel {

// A texture's whole-texture image is named "_<texture>_full".
std::string WholeTextureImageName(const std::string& texture);

// A content file's path as messages name it to an author: its folder in the
// data folder and its file name ("Animations/Run.anim.json").
std::string ShownContentFile(const std::string& path);

// Whether file name a comes before b in a folder's listing.
bool ListsBefore(const std::string& a, const std::string& b);

// What keeps the folder at dataPath from holding a game, as a sentence naming
// the path; empty when nothing does. Content walks read a missing folder as
// an empty one, so nothing else tells an author the path was wrong.
std::string DataFolderProblem(const std::string& dataPath);

} // namespace Trel
