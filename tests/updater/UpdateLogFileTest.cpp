#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/DateTime.h"
#include "http/IdHTTPException.h"
#include "platform/WallClock.h"
#include "support/TempDirectory.h"
#include "updater/UpdateLogFile.h"

namespace {

namespace fs = std::filesystem;

// 2026-12-11 06:30:12.345, one hour east of Greenwich.
platform::TFixedWallClock Clock() {
  return platform::TFixedWallClock(EncodeDate(2026, 12, 11) + EncodeTime(6, 30, 12, 345), 60);
}

constexpr char kStamp[] = "2026-12-11T06:30:12.345+01:00 ";

TEST(UpdateLogFile, EachEventIsOneTimedLineAppendedToTheFileInFoldersItMakes) {
  TTempDirectory dir;
  auto clock = Clock();
  const fs::path folder = dir.Path() / "state" / "fendrel";
  {
    updater::TUpdateLogFile log(FromUtf8(folder.string()), clock);
    log.Write(u"step: download");
    // A message with its own line breaks and controls stays on its line; a backslash stays.
    log.Write(u"failed: Socket-Fehler # 11001\r\nHost nicht gefunden.\r\n\x1b[2J C:\\Fendrel\tÄ");
  }
  updater::TUpdateLogFile again(FromUtf8(folder.string()), clock);
  again.Write(u"run started");
  EXPECT_EQ(
      TTempDirectory::ReadFile((folder / "update.log").string()),
      std::string(kStamp) + "step: download\n" + kStamp +
          "failed: Socket-Fehler # 11001\\r\\nHost nicht gefunden.\\r\\n\\x1b[2J C:\\Fendrel\\t\xC3\x84\n" +
          kStamp + "run started\n");
}

TEST(UpdateLogFile, TimestampsCarryTheOffsetFromUtc) {
  const TDateTime when = EncodeDate(2027, 1, 2) + EncodeTime(3, 4, 5, 6);
  const struct {
    std::int32_t Offset;
    const char* Expected;
  } cases[] = {
      {0, "2027-01-02T03:04:05.006+00:00"},
      {120, "2027-01-02T03:04:05.006+02:00"},
      {-330, "2027-01-02T03:04:05.006-05:30"},
      {345, "2027-01-02T03:04:05.006+05:45"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(updater::LogTimestamp(when, c.Offset)), c.Expected) << c.Offset;
}

TEST(UpdateLogFile, NoCredentialsOfAUrlReachTheFile) {
  const struct {
    const char16_t* Text;
    const char* Expected;
  } cases[] = {
      {u"GET http://ute:geheim@updates.example:8080/fendrel/newest",
       "GET http://updates.example:8080/fendrel/newest"},
      {u"https://token@updates.example/", "https://updates.example/"},
      {u"http://a:b@x/ and http://c@y?q=1#f", "http://x/ and http://y?q=1#f"},
      {u"http://u:p@host", "http://host"},
      // A password may hold an "@" of its own: the last one ends the user information.
      {u"http://u:p@ss@host/x", "http://host/x"},
      // An "@" after the host is no credential.
      {u"http://host/a@b and mailto:x@y", "http://host/a@b and mailto:x@y"},
      {u"no address here", "no address here"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(updater::StripUrlCredentials(c.Text)), c.Expected) << c.Expected;

  TTempDirectory dir;
  auto clock = Clock();
  updater::TUpdateLogFile log(FromUtf8(dir.Path().string()), clock);
  log.Write(u"failed: Location http://ute:geheim@updates.example/1.5/update.zip");
  EXPECT_EQ(TTempDirectory::ReadFile(dir / "update.log"),
            std::string(kStamp) + "failed: Location http://updates.example/1.5/update.zip\n");

  // An overlong event is cut, but never through a password: a cut first would have kept
  // "ute:ge" here.
  fs::remove(dir.Path() / "update.log");
  log.Write(
      FromUtf8(std::string(3980, 'x') + " http://ute:geheim@updates.example/" + std::string(5000, 'y')));
  const std::string cut = TTempDirectory::ReadFile(dir / "update.log");
  EXPECT_EQ(cut.size(), sizeof(kStamp) - 1 + updater::TUpdateLogFile::kMaxEventLength + 4);
  EXPECT_EQ(cut.find("ute:"), std::string::npos);
  EXPECT_TRUE(cut.ends_with("x http://updates.exam...\n")) << cut.substr(cut.size() - 40);
}

// The file stays below 1 MB: before a line would reach it, the file becomes update.log.1
// (the older one is dropped) and a new one starts with that line.
TEST(UpdateLogFile, AFullFileBecomesTheOneOldFileAndANewOneStarts) {
  TTempDirectory dir;
  auto clock = Clock();
  TTempDirectory::WriteFile(dir / "update.log.1", "the oldest lines\n");
  updater::TUpdateLogFile log(FromUtf8(dir.Path().string()), clock);
  const std::string filler(970, 'x');  // a line of about 1000 bytes with its time
  std::uintmax_t largest = 0;
  int rotations = 0;
  std::uintmax_t previous = 0;
  for (int i = 0; i < 2500; ++i) {
    log.Write(FromUtf8(filler));
    const std::uintmax_t size = fs::file_size(dir.Path() / "update.log");
    if (size < previous) ++rotations;
    previous = size;
    largest = std::max(largest, size);
  }
  EXPECT_EQ(rotations, 2);
  EXPECT_LT(largest, 1000u * 1000u);
  EXPECT_GE(largest, 1000u * 1000u - 1000u);
  EXPECT_EQ(fs::file_size(dir.Path() / "update.log.1"), largest);
  EXPECT_EQ(dir.CountEntries(), 2u);
  // The last line before a change of file is in the old one, the next one in the new.
  const std::string old = TTempDirectory::ReadFile(dir / "update.log.1");
  EXPECT_EQ(old.substr(old.size() - filler.size() - 1), filler + "\n");
  EXPECT_EQ(TTempDirectory::ReadFile(dir / "update.log").substr(0, sizeof(kStamp) - 1), kStamp);
}

// Nothing raises when the log cannot be written, and nothing is left behind.
TEST(UpdateLogFile, ALogThatCannotBeWrittenIsSilent) {
  TTempDirectory dir;
  auto clock = Clock();
  TTempDirectory::WriteFile(dir / "file", "not a folder");
  fs::create_directories(dir.Path() / "taken" / "update.log");  // a folder where the file belongs
  for (const std::string& folder : {dir / "file", dir / "file/fendrel", dir / "taken"}) {
    updater::TUpdateLogFile log(FromUtf8(folder), clock);
    EXPECT_NO_THROW(log.Write(u"step: download")) << folder;
  }
  updater::TUpdateLogFile none(String(), clock);
  EXPECT_NO_THROW(none.Write(u"step: download"));
  EXPECT_EQ(TTempDirectory::ReadFile(dir / "file"), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "taken" / "update.log"));
  EXPECT_EQ(dir.CountEntries(), 2u);
}

// The system's exceptions by the name they give themselves, others by their C++ type.
TEST(UpdateLog, ExceptionsAreDescribedByClassAndMessage) {
  EXPECT_EQ(ToUtf8(updater::DescribeException(EIdHTTPProtocolException(404, u"HTTP/1.1 404 Not Found"))),
            "EIdHTTPProtocolException: HTTP/1.1 404 Not Found");
  EXPECT_EQ(ToUtf8(updater::DescribeException(std::runtime_error("kaputt"))), "std::runtime_error: kaputt");
  EXPECT_EQ(ToUtf8(updater::DescribeException(std::make_exception_ptr(EConvertError(u"'x' ist kein Wert")))),
            "EConvertError: 'x' ist kein Wert");
  EXPECT_EQ(ToUtf8(updater::DescribeException(std::make_exception_ptr(42))),
            "(an exception of no known class)");
  EXPECT_EQ(ToUtf8(updater::DescribeException(std::exception_ptr())), "(no exception kept)");
}

}  // namespace
