// fendrel-check keeps no update log: it writes nothing in the state folder the updater
// writes its log to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolPaths.h"
#include "support/ChildProgram.h"
#include "support/TempDirectory.h"

namespace {

TEST(CheckToolState, TheToolWritesNoUpdateLog) {
  TTempDirectory dir;
  const std::vector<std::vector<std::string>> calls = {
      {"get", "http://ute:geheim@127.0.0.1:1/newest"}, {"list", dir / "missing.zip"}, {"--help"}};
  for (const auto& arguments : calls) {
    testsupport::ProgramCall call;
    call.Program = kCheckToolPath;
    call.Arguments = arguments;
    call.Environment = {{"XDG_STATE_HOME", dir / "state"}, {"HOME", dir / "home"}};
    call.TimeoutMilliseconds = 30000;
    testsupport::RunProgram(call);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "state"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "home"));
}

}  // namespace
