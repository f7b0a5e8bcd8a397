#include "builtins/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "base/errors.h"
#include "builtins/file_system_clock.h"
#include "builtins/file_system_listing.h"
#include "builtins/scratch_dir.h"
#include "platform/debug_log.h"
#include "platform/system_clock.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::raisedBy;

using testing::MadeCurrent;
using testing::ScratchDir;

// "*.*" takes names without a dot too, and a final ".*" may stand for nothing, so "abc.*" takes
// "abc" but not "abcd". Case counts, "?" needs exactly one character, and "*X*X*" needs two
// separate X's, which "aXb" lacks.
TEST(MatchesNamePattern, WildcardsAndTheDotStar) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a.txt", "*.*", true},
      {"README", "*.*", true},
      {".profile", "*.*", true},
      {"a.txt", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"a.TXT", "*.txt", false},
      {"abc", "abc.*", true},
      {"abc.d", "abc.*", true},
      {"abcd", "abc.*", false},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"report1.dat", "rep*1.*", true},
      {"x", "", false},
      {"aXbXc", "*X*X*", true},
      {"aXb", "*X*X*", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesNamePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

// Pins the zone to UTC so that the expected texts hold on every machine. tzset must follow each
// change of TZ for the C library to take it up.
class CalendarTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    if (tz) oldTz = tz;
    // An unset TZ differs from an empty one, so a flag records which it was rather than oldTz
    // being empty.
    hadTz = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz)
      setenv("TZ", oldTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string oldTz;
  bool hadTz = false;
};

TEST_F(CalendarTime, StandardFormWithoutLineBreak) {
  // A one-digit day is padded with a space, so the text stays 24 characters long.
  EXPECT_EQ(calendarText(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(calendarText(1700000000), "Tue Nov 14 22:13:20 2023");
}

TEST_F(CalendarTime, DetailLineMarksAndColumns) {
  struct stat st {};
  st.st_size = 1234;
  st.st_mtime = 0;
  st.st_mode = S_IFREG | 0644;
  EXPECT_EQ(detailLine({"file.dat", false}, st), "-rw-      1234  Thu Jan  1 00:00:00 1970  file.dat");
  st.st_mode = S_IFREG | 0444;
  EXPECT_EQ(detailLine({"ro", false}, st), "-r--      1234  Thu Jan  1 00:00:00 1970  ro");
  st.st_mode = S_IFDIR | 0755;
  st.st_size = 4096;
  EXPECT_EQ(detailLine({"sub", false}, st), "drw-      4096  Thu Jan  1 00:00:00 1970  sub");
  EXPECT_EQ(detailLine({"sub", true}, st), "Drw-      4096  Thu Jan  1 00:00:00 1970  sub");
  st.st_size = 12345678901;
  EXPECT_EQ(detailLine({"big", false}, st), "drw-12345678901  Thu Jan  1 00:00:00 1970  big");
}

std::vector<std::string> namesOf(const std::vector<ListedEntry>& entries) {
  std::vector<std::string> names;
  for (const ListedEntry& e : entries) names.push_back(e.name + (e.fromSubdirectoryScan ? "/D" : ""));
  return names;
}

// The entries mix upper and lower case to show the sort order, "docs.txt" is a directory that fits
// a file pattern, and "lib" and "LIB" differ only in case, which needs a case-sensitive file
// system.
class Listings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("b.txt", "bb");
    dir.write("A.txt", "a");
    dir.write("c.dat", "");
    dir.write("README", "");
    dir.makeDir("Sub");
    dir.makeDir("docs.txt");
    dir.write("lib", "");
    dir.makeDir("LIB");
  }
  ScratchDir dir;
};

TEST_F(Listings, PatternsAndSubdirectories) {
  MadeCurrent current(dir.path());
  using Names = std::vector<std::string>;
  EXPECT_EQ(namesOf(scanDirectory("*.txt", false)), (Names{"A.txt", "b.txt", "docs.txt"}));
  EXPECT_EQ(namesOf(scanDirectory("*.txt", true)), (Names{"A.txt", "b.txt", "docs.txt", "LIB/D", "Sub/D"}));
  EXPECT_EQ(namesOf(scanDirectory("", true)), (Names{"docs.txt/D", "LIB/D", "Sub/D"}));
  EXPECT_EQ(namesOf(scanDirectory("", false)), Names{});
  // A directory whose name differs only in case from a listed entry is not added again.
  EXPECT_EQ(namesOf(scanDirectory("l*", true)), (Names{"docs.txt/D", "lib", "Sub/D"}));
  EXPECT_EQ(namesOf(scanDirectory("*.*", false)),
            (Names{"A.txt", "b.txt", "c.dat", "docs.txt", "LIB", "lib", "README", "Sub"}));
  EXPECT_EQ(namesOf(scanDirectory("Sub/*.*", false)), Names{});
  EXPECT_EQ(namesOf(scanDirectory("nowhere/*.*", true)), Names{});
}

TEST_F(Listings, NamesAndDetailLinesEndInCrLf) {
  MadeCurrent current(dir.path());
  Listing listing = listDirectory("*.txt", false);
  EXPECT_EQ(listing.names, "A.txt\r\nb.txt\r\ndocs.txt\r\n");
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = listing.details.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(listing.details.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 16), "-rw-         1  ");
  EXPECT_TRUE(lines[0].ends_with("  A.txt"));
  EXPECT_EQ(lines[1].substr(0, 16), "-rw-         2  ");
  EXPECT_EQ(lines[2][0], 'd');
  EXPECT_EQ(lines[0].size(), 16 + 24 + 2 + 5);
}

TEST_F(Listings, AnotherDirectoryIsListedByItsOwnEntries) {
  // The scratch directory is not made current here, so the size 5 shows that details are read
  // through the given path, although the name is listed without it.
  dir.write("Sub/x.bas", "12345");
  Listing listing = listDirectory(dir / "Sub/*.*", false);
  EXPECT_EQ(listing.names, "x.bas\r\n");
  EXPECT_TRUE(listing.details.starts_with("-rw-         5  "));
}

TEST(ListingOnlyDots, GivesEmptyTexts) {
  ScratchDir dir;
  MadeCurrent current(dir.path());
  // "*.*" also fits names that begin with a dot, so the "." and ".." of an empty directory have to
  // be left out separately.
  Listing listing = listDirectory("*.*", true);
  EXPECT_EQ(listing.names, "");
  EXPECT_EQ(listing.details, "");
}

// The same system error gives different numbers by operation: EACCES is 9003 when making a
// directory, 9002 when removing one and 9001 when deleting a file. Removing treats EEXIST like
// ENOTEMPTY, since POSIX lets rmdir report either for a directory with entries.
TEST(FileSystemErrors, EachOperationMapsItsOwnErrors) {
  struct Case {
    ErrorCode (*map)(int);
    int error;
    ErrorCode raised;
  } cases[] = {
      {makeDirectoryError, EACCES, 9003},      {makeDirectoryError, EPERM, 9003},
      {makeDirectoryError, ENOTEMPTY, 9001},   {makeDirectoryError, EEXIST, 9002},
      {makeDirectoryError, ENOENT, 9002},      {removeDirectoryError, ENOENT, 9003},
      {removeDirectoryError, ENOTEMPTY, 9001}, {removeDirectoryError, EEXIST, 9001},
      {removeDirectoryError, EACCES, 9002},    {removeDirectoryError, ENOTDIR, 9002},
      {deleteFileError, EACCES, 9001},         {deleteFileError, EISDIR, 9001},
      {deleteFileError, ENOENT, 9003},         {deleteFileError, EBUSY, 9002},
  };
  for (const Case& c : cases) EXPECT_EQ(c.map(c.error), c.raised) << c.error;
}

TEST(DiskSpace, UsedAndFreeBytesAsNumberImages) {
  struct statvfs fs {};
  fs.f_frsize = 4096;
  fs.f_bsize = 1;  // the block size that counts is the fragment size
  fs.f_blocks = 1000;
  fs.f_bfree = 300;
  fs.f_bavail = 250;
  // Free space is what ordinary users may take: 250 * 4096 = 1024000. Used is the rest, (1000 -
  // 250) * 4096 = 3072000, so blocks reserved for the superuser count as used.
  DiskSpace space = diskSpaceOf(fs);
  EXPECT_EQ(space.used, 3072000.0);
  EXPECT_EQ(space.free, 1024000.0);
  // The image is the IEEE double with its most significant byte first, whatever the host's byte
  // order.
  EXPECT_EQ(numberImage(1.0), (std::array<uint8_t, 8>{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(numberImage(1024000.0), (std::array<uint8_t, 8>{0x41, 0x2F, 0x40, 0, 0, 0, 0, 0}));
}

// Leading spaces and a plus sign are accepted and reading stops at the first non-digit. Negative
// numbers and texts without digits give 0, and too large a number stops at 2147483647.
TEST(RepeatCount, DecimalPrefix) {
  struct Case {
    const char* text;
    uint32_t count;
  } cases[] = {
      {"5", 5},      {"  12", 12}, {"+7", 7},
      {"-3", 0},     {"", 0},      {"x5", 0},
      {"42abc", 42}, {"0", 0},     {"99999999999", 2147483647},
      {"  ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(repeatCount(c.text), c.count) << c.text;
}

// Every call that would change the clock lands here instead.
struct ClockRecorder {
  // Static, so that record can be installed without an object; the calls outlive a test, which is
  // why SetUp clears them.
  static inline std::vector<timespec> calls;
  // What the replaced setter reports: 0 for success, otherwise an errno value.
  static inline int answer = 0;
  static int record(const timespec& t) {
    calls.push_back(t);
    return answer;
  }
};

class ClockSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    ClockRecorder::calls.clear();
    ClockRecorder::answer = 0;
    previous = replaceSystemClockSetter(ClockRecorder::record);
    // The scratch directory becomes current before "debug" is created, because that name is
    // relative; debugLogInit then runs with the file present.
    current.emplace(dir.path());
    std::ofstream("debug");
    debugLogInit();
  }
  void TearDown() override {
    replaceSystemClockSetter(previous);
    // The log file is removed and debugLogInit run again while the scratch directory is still
    // current; only then is the guard dropped.
    std::remove("debug");
    debugLogInit();
    current.reset();
  }
  std::string log() const { return dir.read("debug"); }
  // Turns the recorded seconds back into local time, the form in which the tests give dates and
  // times. A missing call makes at() throw instead of reading past the end.
  tm setLocal(size_t i) const {
    tm local{};
    time_t t = ClockRecorder::calls.at(i).tv_sec;
    localtime_r(&t, &local);
    return local;
  }

  ScratchDir dir;
  std::optional<MadeCurrent> current;
  SystemClockSetter previous = nullptr;
};

TEST_F(ClockSetting, DateReplacesTheDateAndKeepsTheTime) {
  time_t before = time(nullptr);
  setDateFromText("20240229");
  ASSERT_EQ(ClockRecorder::calls.size(), 1u);
  tm local = setLocal(0);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 mean February 2024, a leap year that
  // has a 29th.
  EXPECT_EQ(local.tm_year, 124);
  EXPECT_EQ(local.tm_mon, 1);
  EXPECT_EQ(local.tm_mday, 29);
  tm now{};
  localtime_r(&before, &now);
  // The clock runs on between reading `before` and the call, so a few seconds of difference are
  // allowed.
  EXPECT_NEAR(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec,
              now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec, 5);
  EXPECT_EQ(ClockRecorder::calls[0].tv_nsec, 0);
  EXPECT_EQ(log(), "");
}

TEST_F(ClockSetting, TimeReplacesTheTimeAndIgnoresSeparators) {
  // The third and sixth characters may be anything; only the digit pairs around them are read.
  setTimeFromText("07x05y09");
  ASSERT_EQ(ClockRecorder::calls.size(), 1u);
  tm local = setLocal(0);
  EXPECT_EQ(local.tm_hour, 7);
  EXPECT_EQ(local.tm_min, 5);
  EXPECT_EQ(local.tm_sec, 9);
}

TEST_F(ClockSetting, TextsOfOtherLengthsRaiseError1) {
  // Both functions want exactly eight characters; seven, nine and none raise the error before the
  // setter is reached.
  for (const char* text : {"2024022", "202402290", ""}) {
    EXPECT_EQ(raisedBy([&] { setDateFromText(text); }), 1) << text;
    EXPECT_EQ(raisedBy([&] { setTimeFromText(text); }), 1) << text;
  }
  EXPECT_TRUE(ClockRecorder::calls.empty());
}

TEST_F(ClockSetting, RefusalsAreLoggedNotRaised) {
  ClockRecorder::answer = EPERM;
  // raisedBy gives 0 when nothing was raised; the refusal shows only in the log.
  EXPECT_EQ(raisedBy([] { setDateFromText("20240101"); }), 0);
  EXPECT_EQ(raisedBy([] { setTimeFromText("12:00:00"); }), 0);
  EXPECT_EQ(ClockRecorder::calls.size(), 2u);
  // Dates and times that do not exist are refused before the clock is touched.
  EXPECT_EQ(raisedBy([] { setDateFromText("20230229"); }), 0);
  EXPECT_EQ(raisedBy([] { setDateFromText("2024ab01"); }), 0);
  EXPECT_EQ(raisedBy([] { setTimeFromText("24:00:00"); }), 0);
  EXPECT_EQ(ClockRecorder::calls.size(), 2u);
  // The first two lines carry the recorder's EPERM, 1; the other three carry EINVAL, 22, for a 29
  // February outside a leap year, letters in the month and hour 24.
  EXPECT_EQ(log(),
            "set date failed: 1\nset time failed: 1\nset date failed: 22\nset date failed: 22\n"
            "set time failed: 22\n");
}

}  // namespace
}  // namespace korvel
