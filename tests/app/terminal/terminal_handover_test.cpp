// Handing requests over to the terminal program's stand-in through the real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/terminal/terminal_handover.h"
#include "app/terminal/terminal_log.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::ReadLinesOf;
using test::WriteLinesTo;

// Exercises predaniPozadavku end to end against a FakeTerminal that works on real files in a
// temporary terminal directory, under a fixed clock whose date and time head every log entry. The
// fixture's Request helper fills a HandOverRequest that defaults to the receive timing and the
// receive request name, with the fixture's log attached. Each test then checks the returned
// outcome and status fields, the files left behind, the sequence of pauses the hand-over made and
// the lines appended to the terminal log. Together they cover counting, old-output handling,
// timeouts, a request that is never taken, refused file types and unlogged stop and start.
const std::string kRecordA = "Q0001" "CARD0001" "1" "11111**11111**" + std::string(28, '*') + "Novak         ";
// The two records differ only in the card, the third field and the name, so the fake's record list
// and the output file show which ones were written or read back.
const std::string kRecordB = "Q0001" "CARD0002" "4" "10A11**11111**" + std::string(28, '*') + "Svoboda       ";

class TerminalHandOverTest : public testing::Test {
 protected:
  // Every pause goes through env.pauses instead of sleeping, so the timing tests read the recorded
  // milliseconds and run instantly; the fixed clock makes each log header "9.12.2026 7:45:03".
  test::TerminalSurroundings env{EncodeDateTime(2026, 12, 9, 7, 45, 3)};
  TerminalLog log{LocalPath(kTerminalLogFile)};

  // The request name is the temporary file the hand-over writes first; the request is then renamed
  // to kRequestFile, which is the name the fake takes.
  HandOverRequest Request(std::vector<std::string> lines, bool isRead, HandOverTiming timing = kReceiveTiming,
                          const char* name = kReceiveRequest) {
    HandOverRequest r;
    r.directory = env.terminalDir;
    r.temporaryName = name;
    r.lines = std::move(lines);
    r.isRead = isRead;
    r.timing = timing;
    r.log = &log;
    return r;
  }
  fs::path File(const char* name) const { return env.terminalDir / name; }
};

TEST_F(TerminalHandOverTest, WriteIsTakenCountedAndLogged) {
  FakeTerminal fake(env.terminalDir);
  RecordedProgress progress;
  HandOverRequest r = Request({"O00", "C", kRecordA, kRecordB, "O11"}, false, kFullSendTiming, kFullSendRequest);
  r.progress = &progress;
  const HandOverResult result = predaniPozadavku(r);

  ASSERT_EQ(result.outcome, HandOverOutcome::Status);
  // The status's first number equals the five lines sent.
  EXPECT_EQ(result.status.NumberField(0), 5);
  EXPECT_EQ(fake.Requests(), (std::vector<std::vector<std::string>>{r.lines}));
  EXPECT_EQ(fake.Records(), (std::vector<std::string>{kRecordA, kRecordB}));
  EXPECT_FALSE(fs::exists(File(kRequestFile)));
  EXPECT_FALSE(fs::exists(File(kFullSendRequest)));
  // The progress runs over 500 steps and starts at 1, not 0.
  EXPECT_EQ(progress.Maximum(), 500);
  ASSERT_FALSE(progress.Positions().empty());
  EXPECT_EQ(progress.Positions().front(), 1);

  // The full send's waits: 1 s before the rename, polls of 1.1 s, 1 s after.
  const std::vector<int>& pauses = env.pauses.Pauses();
  ASSERT_GE(pauses.size(), 3u);
  EXPECT_EQ(pauses.front(), 1000);
  EXPECT_EQ(pauses[1], 1100);
  EXPECT_EQ(pauses.back(), 1000);

  const std::vector<std::string> logged = env.LogLines();
  // The eight log lines are one header naming the request file, the five request lines, one header
  // naming the status file and the status text.
  ASSERT_EQ(logged.size(), 8u);
  EXPECT_EQ(logged[0], "9.12.2026 7:45:03 toterm.CFG");
  EXPECT_EQ(std::vector<std::string>(logged.begin() + 1, logged.begin() + 6), r.lines);
  EXPECT_EQ(logged[6], "9.12.2026 7:45:03 tavmos.sta");
  EXPECT_EQ(logged[7], result.status.text);
}

TEST_F(TerminalHandOverTest, ReadReplacesTheOldOutputAndWriteKeepsIt) {
  FakeTerminal fake(env.terminalDir);
  ASSERT_EQ(predaniPozadavku(Request({kRecordA}, false)).outcome, HandOverOutcome::Status);

  // Old output and status files are planted before the second write to show which of them a
  // hand-over clears.
  WriteLinesTo(File(kOutputFile), {"stale"});
  WriteLinesTo(File(kStatusFile), {"9,9,stale"});
  HandOverResult write = predaniPozadavku(Request({kRecordB}, false));
  ASSERT_EQ(write.outcome, HandOverOutcome::Status);
  EXPECT_EQ(write.status.Field(0), "1");  // the stale status was deleted first
  EXPECT_EQ(ReadLinesOf(File(kOutputFile)), std::vector<std::string>{"stale"});

  // A read rewrites the output with every record the fake holds, so the second field counts both
  // writes.
  HandOverResult read = predaniPozadavku(Request({prikazTerminalu::kAllRecords}, true));
  ASSERT_EQ(read.outcome, HandOverOutcome::Status);
  EXPECT_EQ(read.status.NumberField(1), 2);
  EXPECT_EQ(ReadLinesOf(File(kOutputFile)), (std::vector<std::string>{kRecordA, kRecordB}));

  // A single read with the card of kRecordB leaves only that record in the output, replacing the
  // two from the previous read.
  HandOverResult one = predaniPozadavku(Request({prikazTerminalu::RecordOfCard("CARD0002")}, true,
                                                kReceiveTiming, kSingleReadRequest));
  ASSERT_EQ(one.outcome, HandOverOutcome::Status);
  EXPECT_EQ(one.status.Field(1), "1");
  EXPECT_EQ(ReadLinesOf(File(kOutputFile)), std::vector<std::string>{kRecordB});
}

TEST_F(TerminalHandOverTest, NoAnswerAfterAllPolls) {
  FakeTerminal fake(env.terminalDir, {"--no-answer"});
  const HandOverResult result = predaniPozadavku(Request({"Y"}, true));
  EXPECT_EQ(result.outcome, HandOverOutcome::NoStatus);
  // One pause before the rename, 150 polls and one pause after give 152, with no status found at
  // any poll.
  EXPECT_EQ(env.pauses.Pauses().size(), 1u + 150u + 1u);
  EXPECT_EQ(fake.Requests().size(), 1u);  // taken, just not answered
  EXPECT_EQ(env.LogLines().size(), 2u);   // the request only; the caller logs the failure
}

TEST_F(TerminalHandOverTest, ALateAnswerIsNotLookedAtAndDeletedByTheNextHandOver) {
  // The receive waits 76 s in all (0.5 s, 150 polls of 0.5 s, 0.5 s). The stand-in takes the request at
  // the first poll, 1 s in, and answers 76 s later: just after the receive has given up.
  FakeTerminal fake(env.terminalDir, {"--delay", "76000"});
  // 0.5 s + 150 × 0.5 s + 0.5 s makes the 76000 ms below; the answer falls due at 1 s + 76 s = 77
  // s, one second after the hand-over stops looking.
  EXPECT_EQ(predaniPozadavku(Request({"Y"}, true)).outcome, HandOverOutcome::NoStatus);
  EXPECT_EQ(env.pauses.TotalMilliseconds(), 76000);
  EXPECT_FALSE(fs::exists(File(kStatusFile)));
  // Advancing the fake by the missing second makes the late status appear.
  fake.Pass(1000);
  ASSERT_TRUE(fs::exists(File(kStatusFile)));

  fake.Control({"delay 0", "no-answer"});
  // The next hand-over deletes that leftover status before handing over, and with no answer the
  // directory holds no status afterwards.
  EXPECT_EQ(predaniPozadavku(Request({"Y"}, true)).outcome, HandOverOutcome::NoStatus);
  EXPECT_FALSE(fs::exists(File(kStatusFile)));
}

TEST_F(TerminalHandOverTest, AStatusFileThatCannotBeUsedIsNamedAndLogged) {
  const std::string status = File(kStatusFile).string();
  // A folder under its name, which the hand-over cannot delete; nobody takes the request.
  fs::create_directories(File(kStatusFile) / "inside");
  HandOverResult result = predaniPozadavku(Request({"Y"}, true));
  EXPECT_EQ(result.outcome, HandOverOutcome::StatusUnusable);
  const std::string folder = Cp("Soubor " + status + " nelze použít: je to složka.");
  EXPECT_EQ(HandOverRefusal(result, env.terminalDir), folder);
  std::vector<std::string> logged = env.LogLines();
  ASSERT_GE(logged.size(), 2u);
  // A refused file leaves two log lines: a header carrying the error marker and the same refusal
  // text the caller gets from HandOverRefusal.
  EXPECT_EQ(logged[logged.size() - 2], "9.12.2026 7:45:03 chyba souboru");
  EXPECT_EQ(logged.back(), folder);
  fs::remove_all(File(kStatusFile));
  fs::remove(File(kRequestFile));

  // A terminal program that writes UTF-8 with its mark.
  FakeTerminal fake(env.terminalDir);
  // The status begins with a byte-order mark, which the hand-over rejects as the wrong encoding
  // even though the rest would parse.
  fake.Control({"status \xEF\xBB\xBF" "1,0,OK"});
  result = predaniPozadavku(Request({"O11"}, false));
  EXPECT_EQ(result.outcome, HandOverOutcome::StatusUnusable);
  EXPECT_NE(result.problem.find(Cp("není v očekávaném kódování")), std::string::npos) << result.problem;
  // The problem text starts with "Soubor " and the status path, so it names the file.
  EXPECT_EQ(result.problem.rfind(Cp("Soubor ") + status, 0), 0u);
}

TEST_F(TerminalHandOverTest, NeverReplacesARequestNotYetTaken) {
  FakeTerminal fake(env.terminalDir);
  fake.Control({"leave-request"});
  // With leave-request the fake never takes Request.cfg, so the stop-start hand-over gets no
  // answer and the request stays in place.
  ASSERT_EQ(predaniPozadavku(Request({"O00"}, false, kStopStartTiming)).outcome, HandOverOutcome::NoStatus);
  ASSERT_EQ(ReadLinesOf(File(kRequestFile)), std::vector<std::string>{"O00"});
  WriteLinesTo(File(kStatusFile), {"1,0,OK"});  // an answer to an earlier request stays where it is

  // The second hand-over must not rename over the pending request: it returns RequestPending,
  // removes its own temporary file, leaves the earlier status alone and logs the request as not
  // taken.
  const HandOverResult second = predaniPozadavku(Request({kRecordA}, false, kFullSendTiming, kFullSendRequest));
  EXPECT_EQ(second.outcome, HandOverOutcome::RequestPending);
  EXPECT_EQ(ReadLinesOf(File(kRequestFile)), std::vector<std::string>{"O00"});
  EXPECT_FALSE(fs::exists(File(kFullSendRequest)));
  EXPECT_TRUE(fs::exists(File(kStatusFile)));
  EXPECT_EQ(env.LogLines().back(), "9.12.2026 7:45:03 Request.cfg neprevzat");

  // Clearing the control lets the fake take the old request; only then does a new write succeed.
  fake.Control({});  // the terminal program catches up
  fake.Pass(0);
  EXPECT_FALSE(fs::exists(File(kRequestFile)));
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{"O00"}});
  EXPECT_EQ(predaniPozadavku(Request({kRecordA}, false)).outcome, HandOverOutcome::Status);
}

TEST_F(TerminalHandOverTest, RenameRefusesAnExistingTarget) {
  WriteLinesTo(File("a.CFG"), {"new"});
  WriteLinesTo(File(kRequestFile), {"old"});
  errno = 0;
  // The rename fails with EEXIST and leaves the existing target's content as it was; once the
  // target is removed, the same rename succeeds.
  EXPECT_FALSE(RenameWithoutReplacing(File("a.CFG"), File(kRequestFile)));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadLinesOf(File(kRequestFile)), std::vector<std::string>{"old"});
  fs::remove(File(kRequestFile));
  EXPECT_TRUE(RenameWithoutReplacing(File("a.CFG"), File(kRequestFile)));
  EXPECT_EQ(ReadLinesOf(File(kRequestFile)), std::vector<std::string>{"new"});
}

TEST_F(TerminalHandOverTest, AMissingTerminalDirectoryIsReportedNotWaitedFor) {
  HandOverRequest r = Request({"Y"}, true);
  r.directory = env.root / "missing";
  // The missing directory is noticed when the request is written, so the hand-over returns
  // NotWritten without a single pause.
  EXPECT_EQ(predaniPozadavku(r).outcome, HandOverOutcome::NotWritten);
  EXPECT_TRUE(env.pauses.Pauses().empty());
}

// Another account writes the terminal directory. A link to a file of the office, a pipe or a folder planted
// under any name of the exchange is neither written through, nor read, nor waited on: the exchange stops and
// names it and what it is.
TEST_F(TerminalHandOverTest, ALinkOrPipePlantedUnderANameIsNamedAndNeverFollowed) {
  const fs::path victim = env.root / "victim.dbf";
  WriteLinesTo(victim, {"heslo=tajne"});
  fs::permissions(victim, fs::perms(0600));
  // Six names times three kinds make 18 runs; the status name has to appear after the request is
  // taken, because the hand-over deletes any status before handing over.
  const struct {
    const char* name;
    const char* temporaryName;
    bool plantedByTheAnswer;  // the terminal program puts it there instead of its answer
  } cases[] = {
      {kFullSendRequest, kFullSendRequest, false},     {kReceiveRequest, kReceiveRequest, false},
      {kSingleWriteRequest, kSingleWriteRequest, false}, {kSingleReadRequest, kSingleReadRequest, false},
      {kRequestFile, kReceiveRequest, false},          {kStatusFile, kReceiveRequest, true},
  };
  const struct {
    fs::file_type type;
    const char* why;
  } kinds[] = {
      {fs::file_type::symlink, "nelze použít: je to odkaz na jiné místo"},
      {fs::file_type::fifo, "nelze použít: není to obyčejný soubor (je to roura nebo zařízení)."},
      {fs::file_type::directory, "nelze použít: je to složka."},
  };
  for (const auto& c : cases) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(testing::Message() << c.name << " " << kind.why);
      const fs::path planted = File(c.name);
      const auto plant = [&] {
        if (kind.type == fs::file_type::fifo) ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0);
        else if (kind.type == fs::file_type::directory) fs::create_directory(planted);
        else fs::create_symlink(victim, planted);
      };
      if (!c.plantedByTheAnswer) plant();
      // The pause hook acts as the terminal program for the status cases: once the request exists
      // it removes it, as if taken, and plants the link, pipe or folder where the answer would go.
      env.pauses.OnPause([&](int) {
        if (c.plantedByTheAnswer && fs::exists(File(kRequestFile))) {
          fs::remove(File(kRequestFile));
          plant();
        }
      });
      const HandOverResult result = predaniPozadavku(Request({"Y"}, true, kReceiveTiming, c.temporaryName));

      EXPECT_NE(result.outcome, HandOverOutcome::Status);
      // The refusal is converted to UTF-8 so it can be compared with the path and reasons written
      // in this source.
      const std::string refusal = Cp1250ToUtf8(HandOverRefusal(result, env.terminalDir));
      EXPECT_EQ(refusal.rfind("Soubor " + planted.string(), 0), 0u) << refusal;
      EXPECT_NE(refusal.find(kind.why), std::string::npos) << refusal;
      // The victim's content and every log line are checked, so the secret was neither overwritten
      // through the link nor copied into the log.
      EXPECT_EQ(ReadLinesOf(victim), std::vector<std::string>{"heslo=tajne"});
      for (const std::string& line : env.LogLines()) EXPECT_EQ(line.find("tajne"), std::string::npos) << line;
      // The planted entry keeps its own type, so the hand-over neither replaced nor removed it.
      EXPECT_EQ(fs::symlink_status(planted).type(), kind.type);
      fs::remove(planted);
      fs::remove(File(kRequestFile));
    }
  }
}

TEST_F(TerminalHandOverTest, StopAndStartAreNotLogged) {
  FakeTerminal fake(env.terminalDir);
  HandOverRequest stop = Request({prikazTerminalu::kStop}, false, kStopStartTiming);
  // Without a log the hand-over writes no log file at all, and the stop-start timing makes only
  // two half-second pauses.
  stop.log = nullptr;
  predaniPozadavku(stop);
  EXPECT_EQ(env.pauses.Pauses(), (std::vector<int>{500, 500}));
  EXPECT_FALSE(fs::exists(env.Log()));
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{prikazTerminalu::kStop}});
}

}  // namespace
}  // namespace jidelna
