// The kbc command line and the loader as a user meets them: exit statuses, what is written and
// what is not, a bound program's bytes, the run-time without an image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "child_process.h"

namespace {

using namespace korvel::test;

// Each test gets a fixture of its own, and so its own directory. The commands run in that
// directory, which is why the tests can name files relatively and look there for what was or was
// not written.
class KbcCommand : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running. The paths below are already built
  // from buildDir() by then, as members are initialised before SetUp is called.
  void SetUp() override {
    ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
    ASSERT_FALSE(dir_.path().empty());
  }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before a command reads it. The full path is returned for tests whose expected message repeats
  // the path they passed.
  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir_.path() / name;
    std::ofstream(p) << text;
    return p;
  }
  // The name decides which files hold the captured output, such as run.stderr. Calls that leave it
  // out share "kbc", so err() must be read before the next such call. TMPDIR points into the
  // test's directory so that leftovers of kbc run can be seen; tests that need the tmp directory
  // create it themselves.
  ChildResult kbc(std::vector<std::string> args, const std::string& name = "kbc") {
    args.insert(args.begin(), kbc_);
    return runChild(args, dir_.path(), name, 60, {{"TMPDIR", (dir_.path() / "tmp").string()}});
  }
  std::vector<std::string> err(const std::string& name = "kbc") { return readLines(dir_.path() / (name + ".stderr")); }
  // Binary mode keeps every byte as it is. A file that cannot be opened gives an empty string, so
  // a size check or comparison fails rather than the read itself.
  std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempDir dir_;
  std::string kbc_ = (buildDir() / "tools/kbc/kbc").string();
  std::string korvel_ = (buildDir() / "src/korvel").string();
  // A program that just ends with status 0. Each line closes with a newline, so tests can put
  // directives in front of it and further routines behind it.
  const std::string minimal_ = ".block b\n.entry main\n.finish unit\nEnd #0\n";
};

TEST_F(KbcCommand, AsmErrorsWriteNothing) {
  fs::path src = write("bad.kbs", ".block b\n.entry main\n.finish unit\nNumMove\n");
  ChildResult r = kbc({"asm", src.string(), "-o", "out.kbi"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(err(), std::vector<std::string>{src.string() + ":4: NumMove takes num, num; 0 given"});
  EXPECT_FALSE(fs::exists(dir_.path() / "out.kbi"));
}

TEST_F(KbcCommand, BindWritesRuntimeImageAndTrailerExecutable) {
  fs::path src = write("p.kbs", minimal_);
  ASSERT_EQ(kbc({"asm", src.string(), "-o", "p.kbi"}).status, 0);
  ASSERT_EQ(kbc({"bind", "p.kbi", "-o", "prog", "--runtime", korvel_}).status, 0);
  std::string runtime = bytes(korvel_), image = bytes(dir_.path() / "p.kbi"), program = bytes(dir_.path() / "prog");
  // The 14 bytes are 4 for the image's length and 10 for the marker with a NUL on either side: 1 +
  // 8 + 1.
  ASSERT_EQ(program.size(), runtime.size() + image.size() + 14);
  EXPECT_EQ(program.substr(0, runtime.size()), runtime);
  EXPECT_EQ(program.substr(runtime.size(), image.size()), image);
  // The length is stored low byte first. Two of its bytes are enough here because the image is far
  // smaller than 65536 bytes. The casts matter where char is signed: a byte such as 0x90 would
  // otherwise turn negative and spoil the result.
  uint32_t length =
      static_cast<uint8_t>(program[program.size() - 14]) | (static_cast<uint8_t>(program[program.size() - 13]) << 8);
  EXPECT_EQ(length, image.size());
  // The count of 10 is needed, since the text begins with a NUL and would be taken as empty
  // without it.
  EXPECT_EQ(program.substr(program.size() - 10), std::string("\0OS2Magic\0", 10));
  struct stat st {};
  ASSERT_EQ(stat((dir_.path() / "prog").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds and leaves the permissions: the
  // owner may write, everybody may read and execute.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// A built-in defined by the image that korvel also has natively stops the start with "DUP n"
// and exit status 1: kbc run passes that status on and leaves no temporary program behind.
TEST_F(KbcCommand, RunPassesTheExitStatusAndCleansUp) {
  // Has to exist before the run: it is where TMPDIR points, and is_empty below throws when there
  // is no such directory.
  fs::create_directory(dir_.path() / "tmp");
  // The directive goes in front of the minimal program and the routine it names goes behind it, so
  // the source has two routines and built-in 65 is the second.
  fs::path src = write("dup.kbs", ".builtin 65 helper\n" + minimal_ + ".entry helper\n.finish unit\nReturn\n");
  ChildResult r = kbc({"run", src.string(), "--runtime", korvel_, "--", "a", "b c"}, "run");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(err("run"), std::vector<std::string>{"DUP 65"});
  EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
  // The counterpart: without the clashing built-in the same command ends with 0, so the 1 above is
  // the program's own status and not one that kbc run gives anyway.
  fs::path ok = write("ok.kbs", minimal_);
  EXPECT_EQ(kbc({"run", ok.string(), "--runtime", korvel_}, "ok").status, 0);
}

TEST_F(KbcCommand, DisReportsMalformedImagesAndReadsBoundPrograms) {
  fs::path src = write("p.kbs", minimal_);
  ASSERT_EQ(kbc({"asm", src.string(), "-o", "p.kbi"}).status, 0);
  std::string image = bytes(dir_.path() / "p.kbi");
  // Cut in the areas behind the header, so the header can still be read and its sizes no longer
  // match the file. That holds as long as the minimal image is longer than 2100 bytes.
  std::ofstream(dir_.path() / "short.kbi", std::ios::binary) << image.substr(0, 2100);
  EXPECT_EQ(kbc({"dis", "short.kbi"}, "short").status, 1);
  EXPECT_EQ(err("short"),
            std::vector<std::string>{"kbc dis: short.kbi: image offset 0x8: the header's area sizes add up to " +
                                     std::to_string(image.size()) + " bytes, but the image has 2100"});
  ASSERT_EQ(kbc({"bind", "p.kbi", "-o", "prog", "--runtime", korvel_}).status, 0);
  ASSERT_EQ(kbc({"dis", "p.kbi", "-o", "p.txt"}).status, 0);
  ASSERT_EQ(kbc({"dis", "prog", "-o", "prog.txt"}).status, 0);
  // The run-time and the trailer around the image must leave no trace in the listing: both ways in
  // give the same text.
  EXPECT_EQ(bytes(dir_.path() / "p.txt"), bytes(dir_.path() / "prog.txt"));
  ASSERT_EQ(kbc({"asm", "p.txt", "-o", "again.kbi"}).status, 0);
  // The round trip closes: image to listing to image gives back the very same bytes, so the
  // listing loses nothing.
  EXPECT_EQ(bytes(dir_.path() / "again.kbi"), image);
}

// Every usage mistake says what is wrong before the usage, and exits with 2.
TEST_F(KbcCommand, UsageMistakesSayWhy) {
  // The arguments without the program's own name, which kbc() puts in front; the first case is
  // therefore a call with nothing but that name. In "as\x01m" the escape ends at the m, and the
  // message must show the control character as text and not send it to the terminal.
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{}, "kbc: no command given"},
      {{"frobnicate"}, "kbc: unknown command 'frobnicate'"},
      {{"dsi", "x.kbi"}, "kbc: unknown command 'dsi'; did you mean dis?"},
      {{"as\x01m"}, "kbc: unknown command 'as\\x01m'; did you mean asm?"},
      {{"asm"}, "kbc asm: no SOURCE given"},
      {{"asm", "a.kbs", "b.kbs"}, "kbc asm: one SOURCE only, but 2 given (a.kbs, b.kbs)"},
      {{"asm", "-o"}, "kbc asm: -o needs a path after it"},
      {{"asm", "a.kbs", "--runtime", "k"}, "kbc asm: --runtime is no option of kbc asm"},
      {{"dis", "--bogus"}, "kbc dis: --bogus is no option of kbc dis"},
      {{"bind", "x.kbi"}, "kbc bind: no -o PROGRAM given: where should the bound program go?"},
      {{"bind", "-o", "prog"}, "kbc bind: no INPUT given"},
      {{"run", "a.kbs", "b"}, "kbc run: one INPUT only, but 2 given (a.kbs, b); the program's arguments go after --"},
      {{"info"}, "kbc info: no INPUT given"},
  };
  for (const auto& c : cases) {
    ChildResult r = kbc(c.args);
    EXPECT_EQ(r.status, 2) << c.reason;
    std::vector<std::string> lines = err();
    // Guards the two lines read below. It ends the whole test, so the cases after a failing one
    // are not tried.
    ASSERT_GE(lines.size(), 2u) << c.reason;
    EXPECT_EQ(lines[0], c.reason);
    // Searching backwards from position 0 can only match at the start, which makes this a test for
    // a prefix.
    EXPECT_EQ(lines[1].rfind("usage: kbc", 0), 0u) << c.reason << ": " << lines[1];
  }
  // Asking for the usage is no mistake, hence 0 and not 2.
  EXPECT_EQ(kbc({"run", "--help"}).status, 0);
}

TEST_F(KbcCommand, VersionSourceForDisAndImageForAsm) {
  ChildResult v = kbc({"--version"}, "version");
  EXPECT_EQ(v.status, 0);
  // The version goes to standard output, as one line, while complaints are read from standard
  // error.
  std::vector<std::string> out = readLines(dir_.path() / "version.stdout");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rfind("kbc ", 0), 0u) << out[0];
  EXPECT_NE(out[0].find("(B-code images of version 2200)"), std::string::npos) << out[0];

  fs::path src = write("p.kbs", minimal_);
  // The two commands are each given the other's kind of file. The contents decide, not the ending,
  // and the message names the command that would have worked.
  EXPECT_EQ(kbc({"dis", "p.kbs"}).status, 1);
  EXPECT_EQ(err(),
            std::vector<std::string>{"kbc dis: p.kbs is kbc source text, not an image: 'kbc asm p.kbs' assembles it"});
  ASSERT_EQ(kbc({"asm", "p.kbs", "-o", "p.kbi"}).status, 0);
  EXPECT_EQ(kbc({"asm", "p.kbi", "-o", "again.kbi"}).status, 1);
  EXPECT_EQ(err(), std::vector<std::string>{"kbc asm: p.kbi is not kbc source but binary bytes (an image or a "
                                            "program?): 'kbc dis p.kbi' lists an image"});
  // The refusal comes before the output is opened, so no empty again.kbi stays behind.
  EXPECT_FALSE(fs::exists(dir_.path() / "again.kbi"));
}

// kbc binds to the bare run-time only: not to any executable, not to a program bound already.
TEST_F(KbcCommand, TheRuntimeMustBeTheBareRuntime) {
  write("p.kbs", minimal_);
  // bind takes source text as well as an image and assembles it on the way. The result serves as
  // the second wrong run-time below: it starts with the real run-time's bytes, so its trailer is
  // what has to give it away.
  ASSERT_EQ(kbc({"bind", "p.kbs", "-o", "bound", "--runtime", korvel_}).status, 0);
  const struct {
    std::string runtime;
    std::string message;
  } cases[] = {
      {"/bin/true",
       "kbc bind: /bin/true is not the Korvel run-time korvel: it does not carry the run-time's signature"},
      {"bound", "kbc bind: bound is a bound program, not the bare run-time korvel"},
      {"nothere", "kbc bind: the run-time nothere is not an executable file"},
  };
  // The output name is the same each time, so a file left by one case would make the following
  // ones fail too.
  for (const auto& c : cases) {
    EXPECT_EQ(kbc({"bind", "p.kbs", "-o", "out", "--runtime", c.runtime}).status, 1) << c.runtime;
    EXPECT_EQ(err(), std::vector<std::string>{c.message});
    EXPECT_FALSE(fs::exists(dir_.path() / "out")) << c.runtime;
  }
  // run needs a run-time as well and makes the same check, with its own name in front of the
  // message.
  EXPECT_EQ(kbc({"run", "p.kbs", "--runtime", "/bin/true"}).status, 1);
  EXPECT_EQ(err(),
            std::vector<std::string>{
                "kbc run: /bin/true is not the Korvel run-time korvel: it does not carry the run-time's signature"});
}

// The run-time on its own carries no trailer: it starts nothing and says so.
TEST_F(KbcCommand, RuntimeWithoutImageSaysVersionError) {
  // Starts the run-time directly and not through kbc, as a user would who runs the bare file.
  ChildResult r = runChild({korvel_}, dir_.path(), "bare", 20);
  EXPECT_EQ(r.status, 70);  // the fatal exit code
  std::vector<std::string> lines = readLines(dir_.path() / "bare.stderr");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "version error");
  // Only the beginning is compared; the rest of the advice may change without breaking the test.
  EXPECT_EQ(lines[1].rfind("korvel: no program is bound to this run-time; bind one with 'kbc bind", 0), 0u) << lines[1];
}

// A stand-in for a program bound elsewhere: an executable of another make (arbitrary bytes, NULs
// and a decoy trailer text among them) with an image and the 14-byte trailer behind it.
class ForeignProgram : public KbcCommand {
 protected:
  // Puts the pieces together in the order of a bound program: executable, image, trailer. The
  // stated length is separate from the image so that a case can let the trailer lie about it.
  std::string foreign(const std::string& image, uint32_t statedLength) {
    std::string executable = "MZ\x90";
    for (int i = 0; i < 3000; ++i) executable += static_cast<char>((i * 37) % 256);
    // The same nine bytes that close the real trailer, the NUL included. A reader that looks for
    // the marker from the front stops here and takes the wrong place for the image.
    executable += std::string("OS2Magic\0", 9);
    // Four bytes for the length and one NUL before the marker; with the nine bytes of the marker
    // that makes 14. The length goes in low byte first: 99999 is 0x1869F and becomes 9F 86 01 00.
    std::string trailer(5, '\0');
    for (int i = 0; i < 4; ++i) trailer[i] = static_cast<char>(statedLength >> (8 * i));
    return executable + image + trailer + std::string("OS2Magic\0", 9);
  }
  fs::path writeBytes(const std::string& name, const std::string& bytes) {
    fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Assembles the source with kbc itself and returns the bytes. It expects rather than asserts,
  // because a GoogleTest assertion that returns early cannot stand in a function with a result.
  // The name also names the files, so a second call with the same name replaces the first image on
  // disk.
  std::string image(const std::string& source, const std::string& name = "img") {
    write(name + ".kbs", source);
    EXPECT_EQ(kbc({"asm", name + ".kbs", "-o", name + ".kbi"}, name).status, 0);
    return bytes(dir_.path() / (name + ".kbi"));
  }
  // The size of what foreign() puts before the image, 3012 bytes or 0xBC4, so it has to change
  // together with that function.
  static constexpr size_t kExecutableSize = 3 + 3000 + 9;
};

TEST_F(ForeignProgram, RunsBindsAndIsDescribed) {
  fs::create_directory(dir_.path() / "tmp");
  // One routine serves as two built-ins that korvel has natively as well. The numbers behave
  // differently: 65 stops the start, 13 is allowed and runs after the native handler. The info
  // lines at the end check both.
  std::string img = image(
      ".builtin 65 helper\n.builtin 13 helper\n.block b\n.entry main\n.finish unit\n.name \"main\"\n.line 10\n"
      "Builtin 437, \"DEBUG\", \"ran from behind the trailer\", #0\nEnd #0\n.entry helper\n.finish unit\nReturn\n");
  std::string exe = foreign(img, static_cast<uint32_t>(img.size()));
  writeBytes("program.exe", exe);

  std::ofstream(dir_.path() / "debug").flush();
  // 65 defined in the image as well as natively stops with DUP 65 once the image is loaded: proof
  // that the image behind the trailer, not the file, reached the run-time.
  ChildResult ran = kbc({"run", "program.exe", "--runtime", korvel_}, "run");
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(err("run"), std::vector<std::string>{"DUP 65"});

  std::string good =
      image(".block b\n.entry main\n.finish unit\nBuiltin 437, \"DEBUG\", \"ran\", #0\nEnd #0\n", "good");
  writeBytes("good.exe", foreign(good, static_cast<uint32_t>(good.size())));
  // Empties the debug file, so the line read after the run can come from this run only.
  std::ofstream(dir_.path() / "debug").flush();
  EXPECT_EQ(kbc({"run", "good.exe", "--runtime", korvel_}, "good").status, 0);
  EXPECT_EQ(readLines(dir_.path() / "debug"), std::vector<std::string>{"ran"});

  ASSERT_EQ(kbc({"bind", "good.exe", "-o", "prog", "--runtime", korvel_}).status, 0);
  std::string program = bytes(dir_.path() / "prog"), runtime = bytes(korvel_);
  // The foreign executable and its trailer are gone: of good.exe only the image is carried over,
  // behind the run-time given and with a new trailer.
  ASSERT_EQ(program.size(), runtime.size() + good.size() + 14);
  EXPECT_EQ(program.substr(runtime.size(), good.size()), good);
  EXPECT_EQ(program.substr(0, runtime.size()), runtime);

  ASSERT_EQ(kbc({"info", "program.exe"}, "info").status, 0);
  ASSERT_EQ(kbc({"info", "img.kbi"}, "infoimg").status, 0);
  std::vector<std::string> info = readLines(dir_.path() / "info.stdout");
  std::vector<std::string> ofImage = readLines(dir_.path() / "infoimg.stdout");
  // Makes sure there are lines to index and compare before the first is read.
  ASSERT_GT(info.size(), 8u);
  // The first line is the only one that depends on how the image was wrapped. The offset 0xBC4 is
  // kExecutableSize in hexadecimal, so the image was found behind the decoy marker.
  EXPECT_EQ(info[0], "program.exe: a bound program of " + std::to_string(exe.size()) +
                         " bytes: " + std::to_string(kExecutableSize) + " bytes of executable, an image of " +
                         std::to_string(img.size()) + " bytes at file offset 0xBC4, the 14-byte trailer");
  EXPECT_EQ(ofImage[0], "img.kbi: a B-code image of " + std::to_string(img.size()) + " bytes");
  // The rest describes the image, the same whichever way it came.
  EXPECT_EQ(std::vector<std::string>(info.begin() + 1, info.end()),
            std::vector<std::string>(ofImage.begin() + 1, ofImage.end()));
  const std::vector<std::string> want = {"version 2200", "main entry: routine 0, offset 14",
                                         "routines:", "built-ins defined: 2"};
  for (const std::string& line : want) {
    EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line;
  }
  // Tells whether a line begins with one text and holds another. What lies between, such as a
  // routine's offset, is left open so that a change in code size does not break the test.
  auto starts = [&](const std::string& prefix, const std::string& contains) {
    for (const std::string& l : info) {
      if (l.rfind(prefix, 0) == 0 && l.find(contains) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(starts("  0: ", "names \"main\"")) << "the routine with its line-table name";
  EXPECT_TRUE(starts("  13: routine 0, offset ",
                     "; also native (number to text): the native handler runs and hands over to this one"));
  EXPECT_TRUE(starts("  65: routine 0, offset ", "; also native (square root): the run-time stops with \"DUP 65\""));
}

// What is behind a trailer is checked before anything is bound or run, as the run-time would load it.
TEST_F(ForeignProgram, ABrokenImageBehindTheTrailerIsRefused) {
  std::string good = image(minimal_);
  // Copies of a good image, each with a single byte changed, so that each can be refused for one
  // reason only.
  std::string badMagic = good, oldVersion = good, badSizes = good;
  badMagic[3] = 0;
  // The version's low byte is at offset 4: 2200 is 0x0898, so 0x97 makes it 2199.
  oldVersion[4] = static_cast<char>(0x97);  // 2199
  // Raises the low byte of the first area size by 4, so the sum of the sizes is 4 more than the
  // image has. This relies on the byte not passing 255, as nothing is carried into the next one.
  badSizes[8] = static_cast<char>(badSizes[8] + 4);
  // The assembler takes these numbers as written and does not check them, so this image and the
  // next two come from plain source and it is left to bind and run to notice.
  std::string noEntry = image(".start {5 14}\n" + minimal_, "noentry");
  std::string badBuiltin = image(".builtin 200 {0 900}\n" + minimal_, "badbuiltin");
  std::string badRegion = image(".region2 4000\n" + minimal_, "badregion");
  std::string badString =
      image(".block b\n.entry main\n.finish unit\nBuiltin 437, \"DEBUG\", \"x\", #0\nEnd #0\n", "badstring");
  // Reads four bytes as a number, low byte first. The casts keep bytes from 0x80 up from turning
  // negative and spilling into the higher ones.
  auto word = [](const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                                 static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint8_t>(b[at + 3]) << 24);
  };
  // The string table lies behind the 2088 bytes at the front and the two areas whose sizes are at
  // offsets 8 and 12. The 1 picks the second byte of its first entry, so the entry becomes at
  // least 0x7F00, or 32512.
  badString[2088 + word(badString, 8) + word(badString, 12) + 1] = 0x7F;  // entry 0 far beyond the area
  uint32_t n = static_cast<uint32_t>(good.size());
  // All that precedes the trailer, executable and image together, which is the most that a stated
  // length could cover.
  size_t before = kExecutableSize + good.size();
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {foreign(good, 99999), "foreign.exe: its trailer gives an image of 99999 bytes, but only " +
                                 std::to_string(before) + " bytes precede the trailer"},
      {foreign(badMagic, n),
       "foreign.exe: the image behind its trailer is no B-code image: it starts with D4 42 55 00, "
       "not D4 42 55 58"},
      {foreign(oldVersion, n),
       "foreign.exe: the image behind its trailer has version 2199; the run-time loads version 2200"},
      {foreign(badSizes, n),
       "foreign.exe: the image behind its trailer is malformed: image offset 0x8: the header's area "
       "sizes add up to " +
           std::to_string(good.size() + 4) + " bytes, but the image has " + std::to_string(good.size())},
      {foreign(noEntry, static_cast<uint32_t>(noEntry.size())),
       "foreign.exe: the image behind its trailer has no main entry: routine 5, offset 14 is no code of its 1 "
       "routines"},
      {foreign(badBuiltin, static_cast<uint32_t>(badBuiltin.size())),
       "foreign.exe: the image behind its trailer defines built-in 200 at routine 0, offset 900, which is no code "
       "of the image"},
      {foreign(badRegion, static_cast<uint32_t>(badRegion.size())),
       "foreign.exe: the image behind its trailer has region offsets 4000 and 0 outside its numeric area and "
       "string table"},
      {foreign(badString, static_cast<uint32_t>(badString.size())),
       "foreign.exe: the image behind its trailer has a string table entry 0 that names no constant"},
      {std::string("\x7F"
                   "ELF\0\0\0junk",
                   11),
       "foreign.exe is neither kbc source, a B-code image nor a bound program: it does not start with the image "
       "magic, and it does not end in the 14-byte trailer of a bound program"},
  };
  // Both commands must refuse each program with the same words after their own name, whatever they
  // would have gone on to do with it.
  for (const auto& c : cases) {
    writeBytes("foreign.exe", c.bytes);
    for (const char* command : {"run", "bind"}) {
      std::vector<std::string> args = {command, "foreign.exe", "--runtime", korvel_, "-o", "out"};
      // run writes no program, so the last two arguments, -o and its path, are dropped for it and
      // four remain.
      if (std::string(command) == "run") args.resize(4);
      EXPECT_EQ(kbc(args).status, 1) << command << ": " << c.message;
      EXPECT_EQ(err(), std::vector<std::string>{std::string("kbc ") + command + ": " + c.message}) << command;
      // Neither command may have written anything by the time it refuses, and the next round
      // relies on the name still being free.
      EXPECT_FALSE(fs::exists(dir_.path() / "out")) << command;
    }
  }
  // Looking at such a program is another matter: info and dis take its image as it stands and
  // say what the run-time would refuse.
  const struct {
    std::string bytes;
    // Looked up as a whole line anywhere in the output, so the order of the description is left
    // open.
    std::string line;
  } described[] = {
      {foreign(badMagic, n), "magic D4 42 55 00: no B-code magic; the run-time stops with \"version error\""},
      {foreign(oldVersion, n), "version 2199 (the run-time loads 2200 only and stops with \"version error\")"},
      {foreign(noEntry, static_cast<uint32_t>(noEntry.size())),
       "main entry: routine 5, offset 14 (no code of the image: the run-time stops with an internal error)"},
  };
  for (const auto& d : described) {
    writeBytes("foreign.exe", d.bytes);
    ASSERT_EQ(kbc({"info", "foreign.exe"}, "info").status, 0) << d.line;
    std::vector<std::string> lines = readLines(dir_.path() / "info.stdout");
    EXPECT_NE(std::find(lines.begin(), lines.end(), d.line), lines.end()) << d.line;
    // The exit status is 0 even though the run-time would refuse the image: describing the fault
    // is what was asked for.
    EXPECT_EQ(kbc({"dis", "foreign.exe", "-o", "listing.kbs"}, "dis").status, 0) << d.line;
  }
  // The limit of that leniency: with sizes that do not add up there is no telling where one area
  // ends and the next begins, so info refuses as well.
  writeBytes("foreign.exe", foreign(badSizes, n));
  EXPECT_EQ(kbc({"info", "foreign.exe"}).status, 1);
  EXPECT_EQ(err(), std::vector<std::string>{
                       "kbc info: foreign.exe: image offset 0x8: the header's area sizes add up to " +
                       std::to_string(good.size() + 4) + " bytes, but the image has " + std::to_string(good.size())});
}

}  // namespace
