#pragma once
// Where a program finds the read-only data it ships (its scene files, its generated art and
// sounds), so that the same executable runs from its build folder and installed anywhere:
//  - $<APP>_DATA_DIR, when set, is a folder holding scenes/ and assets/ (tests, a moved tree);
//  - else an installed program's <prefix>/share/<app>/, found from its own executable's place
//    in <prefix>/bin/ (the build's install layout), so that the whole prefix may move;
//  - else the folders the build made (a build-folder run, the tests).
#include <string>
#include <string_view>

namespace engine {

struct DataFolders {
  std::string scenes;
  std::string assets;
};

DataFolders FindDataFolders(std::string_view app);

// The running program's own file; empty where it cannot be told.
std::string ExecutablePath();

}  // namespace engine
