// Chat-log files that refuse their lines (a folder in the way, a full disk,
// a write torn half way): every line reaches its file once and in order when
// room comes back, the waiting lines stay within one limit for all logs, and
// each log tells its own refusal, recovery and drops, in its own file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/ChatLogFixture.h"
#include "chat/LogHandler.h"
#include "core/AtomicFile.h"
#include "host/HostTestFixture.h"
#include "settings_view/ControlHandler.h"
#include "sim/SimCheckBox.h"
#include "sim/SimClock.h"

namespace mellox::test {
namespace {

namespace fs = std::filesystem;

TEST_F(ChatLogFileTest, AFolderThatFailsAndRecoversGetsEveryLineOnceInOrder) {
  // Both forms, started by the box and at login by the stored automatic option;
  // a line limit below the lines waiting does not cut the queue.
  for (const bool xml : {false, true}) {
    for (const bool atLogin : {false, true}) {
      SCOPED_TRACE(std::string(xml ? "xml" : "text") + (atLogin ? " at login" : " by the box"));
      Fresh(std::string(R"(<Chat_Log enabled="False" max="2" auto=")") + (atLogin ? "True" : "False") +
                R"(" timestamp="False" xml=")" + (xml ? "True" : "False") + R"(" bydate="False")",
            atLogin);
      ASSERT_TRUE(Said("Plugin Loaded!"));
      if (!atLogin) {
        BlockFolder();
        Check("Chat_Log_Auto", true);
      }
      ASSERT_TRUE(L().FileLogging());
      for (int i = 1; i <= 5; ++i) {
        Say("line " + std::to_string(i));
        Tick();
      }
      // One report for the whole run of failures, and logging stays on.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].substr(errors[0].size() - 3), "#76");
      EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 1u);
      EXPECT_TRUE(L().FileLogging());
      EXPECT_FALSE(L().FileQueue().empty());

      UnblockFolder();
      Say("line 6");
      Tick();
      Tick();
      EXPECT_EQ(CountSince(0, "The chat log file is written again."), 1u);
      EXPECT_EQ(errors.size(), 1u);
      const std::string file = ReadText(Logs() / (xml ? "Alpha_Bob.xml" : "Alpha_Bob.txt"));
      ExpectOnceInOrder(file, {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "is written again"});
    }
  }
  // A file that refused only its making, and that the log then left, keeps
  // no run of failures going: the next refusal is told and reported again.
  Fresh("", true);
  host->TypeText("/x log foo");
  host->TypeText("/x log");
  UnblockFolder();
  host->TypeText("/x log bar");
  Say("taken");
  Tick();
  BlockFolder();
  Say("refused");
  Tick();
  EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 2u);
  EXPECT_EQ(CountSince(0, "The chat log file is written again."), 0u);
  EXPECT_EQ(errors, (std::vector<std::string>{"LogHandler.InitFileLog #76", "LogHandler.WriteFileLog #76"}));
  // The plug-in's notice of a refusal is written with the log's lines but
  // not kept for the next login: each login that still finds the disk full
  // keeps the player's one line, however often it was told.
  Fresh();
  Check("Chat_Log_Auto", true);
  SetWriteRoomForTesting(0);
  Say("kept");
  for (int login = 0; login < 3; ++login) {
    Tick();
    const auto mark = Mark();
    host->Character().RaiseLogoff();
    EXPECT_TRUE(SaidSince(mark, "One line of the chat log could not be written to Alpha_Bob.txt; it is kept")) << login;
    Login();
  }
  SetWriteRoomForTesting(std::nullopt);
  Tick();
  Tick();
  ExpectOnceInOrder(ReadText(Logs() / "Alpha_Bob.txt"), {"\"kept\""});
  // A folder that is not a full path would land wherever the game runs from.
  Fresh();
  L().LogPath("relative-logs/");
  Check("Chat_Log_Auto", true);
  Say("lost");
  Tick();
  EXPECT_EQ(errors, std::vector<std::string>{"LogHandler.InitFileLog #76"});
  EXPECT_FALSE(fs::exists("relative-logs"));
  // A FIFO or a device in the log file's place refuses the lines as a folder
  // does, in either form (a device would swallow them untold), and is never
  // waited on: the game goes on, and the line reaches the file once the FIFO
  // or the device is gone. (A read that waited would hang here: the alarm
  // fails the test instead.) The text form finds it as it makes the file.
  for (const bool fifo : {true, false}) {
    for (const bool xml : {false, true}) {
      SCOPED_TRACE(std::string(xml ? "xml" : "text") + (fifo ? " FIFO" : " device"));
      Fresh();
      const fs::path file = Logs() / (xml ? "Alpha_Bob.xml" : "Alpha_Bob.txt");
      if (fifo) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      } else {
        fs::create_symlink("/dev/null", file);
      }
      ::alarm(60);
      C().ChatLogXML->CheckedLet(xml);
      Check("Chat_Log_Auto", true);
      Say("behind it");
      Tick();
      Tick();
      ::alarm(0);
      EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 1u);
      EXPECT_EQ(errors, std::vector<std::string>{xml ? "LogHandler.WriteFileLog #75" : "LogHandler.InitFileLog #75"});
      fs::remove(file);
      host->Character().RaiseLogoff();
      Login();
      Tick();
      ExpectOnceInOrder(ReadText(file), {"behind it"});
    }
  }
}

TEST_F(ChatLogFileTest, WhileWritesFailTheQueueKeepsItsNewestLinesAndCountsTheRest) {
  // The plug-in's own lines stay out of the file here, so only the lines below queue.
  for (const std::int32_t row : {17, 18}) C().ChatLogOptions->DataLet(4, row, 0, false);
  ASSERT_EQ(std::get<std::string>(C().ChatLogOptions->DataGet(0, 17, 0).value), "Mellox");
  BlockFolder();
  Check("Chat_Log_Auto", true);
  L().MaxLines(10500);
  for (int i = 0; i < 10600; ++i) L().AddToLog("line " + std::to_string(i), 2, 1);
  Tick();
  EXPECT_EQ(L().FileQueue().size(), 10500u);
  EXPECT_EQ(CountSince(0, "the oldest of its waiting lines are being dropped"), 1u);

  UnblockFolder();
  Tick();
  EXPECT_TRUE(Said("The chat log file is written again. 100 of the lines that waited for it were dropped."));
  std::string expected;
  for (int i = 100; i < 10600; ++i) expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), expected);

  // The first failure inside a tick, with the plug-in's own lines going to the
  // file: its notices join the queue after the lines that were waiting, and
  // the count told is the number of lines that never reach the file.
  Fresh();
  Check("Chat_Log_Auto", true);
  ASSERT_TRUE(errors.empty()) << errors.front();
  BlockFolder();
  for (int i = 0; i < 10600; ++i) L().AddToLog("line " + std::to_string(i), 2, 1);
  ASSERT_EQ(L().FileQueue().size(), 10600u);
  Tick();
  UnblockFolder();
  Tick();
  Tick();
  const std::string told = "The chat log file is written again. ";
  std::size_t dropped = 0;
  for (const std::string& said : Since(0)) {
    if (const std::size_t at = said.find(told); at != std::string::npos) dropped = std::stoul(said.substr(at + told.size()));
  }
  ASSERT_GT(dropped, 0u);
  std::vector<std::string> lines;
  std::vector<std::string> expectedLines;
  for (std::size_t i = dropped; i < 10600; ++i) expectedLines.push_back("line " + std::to_string(i));
  std::size_t notice = 0;
  const std::string file = ReadText(Logs() / "Alpha_Bob.txt");
  for (std::size_t from = 0, end; (end = file.find("\r\n", from)) != std::string::npos; from = end + 2) {
    const std::string line = file.substr(from, end - from);
    if (line.rfind("line ", 0) == 0) lines.push_back(line);
    if (line.find("The chat log file could not be written") != std::string::npos) notice = lines.size();
  }
  EXPECT_EQ(lines, expectedLines);
  EXPECT_EQ(notice, expectedLines.size());
  ExpectOnceInOrder(file, {"line 10599\r\n", "could not be written", "still cannot be written", "is written again"});

  // A logoff while writes fail: the waiting lines are kept for the next
  // login, the one dropped is told lost, each count in words that fit it.
  Fresh();
  for (const std::int32_t row : {17, 18}) C().ChatLogOptions->DataLet(4, row, 0, false);
  Check("Chat_Log_Auto", true);
  BlockFolder();
  Say("first");
  Tick();
  for (int i = 0; i < 10000; ++i) L().AddToLog("line " + std::to_string(i), 2, 1);
  const auto mark = Mark();
  host->Character().RaiseLogoff();
  EXPECT_TRUE(SaidSince(mark, "10000 lines of the chat log could not be written to Alpha_Bob.txt; they are kept for "
                              "this character's next login."));
  EXPECT_TRUE(SaidSince(mark, "One line of the chat log could not be written to Alpha_Bob.txt and is lost."));
  // What a login dropped ends with it: the next logoff tells only its own.
  Login();
  Tick();
  const auto next = Mark();
  host->Character().RaiseLogoff();
  EXPECT_TRUE(SaidSince(next, "10000 lines of the chat log could not be written to Alpha_Bob.txt; they are kept"));
  EXPECT_FALSE(SaidSince(next, "lost.")) << Since(next).back();

  // The automatic log taking the name of a log that waits (the by-date box)
  // makes the two one, whose dropped lines are counted on and told once; a
  // switch tries at once, however long so much waiting would put a try off.
  Fresh();
  for (const std::int32_t row : {17, 18}) C().ChatLogOptions->DataLet(4, row, 0, false);
  Check("Chat_Log_Auto", true);
  SetWriteRoomForTesting(0);
  Check("Chat_Log_By_Date", true);
  Say("first");
  Tick();
  host->TypeText("/x log");
  host->TypeText("/x log foo");
  Check("Chat_Log_By_Date", false);
  const std::string pad(40, '.');
  for (int i = 0; i < 10100; ++i) L().AddToLog("line " + std::to_string(i) + pad, 2, 1);
  Tick();
  Check("Chat_Log_By_Date", true);
  Tick();
  SetWriteRoomForTesting(std::nullopt);
  Check("Chat_Log_XML", true);
  Tick();
  const std::string dated = ReadText(Logs() / "Alpha_Bob_2026-12-08.xml");
  ExpectOnceInOrder(dated, {"line 100.", "line 10099."});
  EXPECT_EQ(dated.find("first"), std::string::npos);
  EXPECT_EQ(CountSince(0, "the oldest of its waiting lines are being dropped"), 1u);
  EXPECT_TRUE(Said("The chat log file is written again. 101 of the lines that waited for it were dropped."));
}

TEST_F(ChatLogFileTest, AFullDiskMidWriteLeavesTheFileAsItWasAndTheLinesFollowOnce) {
  for (const bool xml : {false, true}) {
    SCOPED_TRACE(xml ? "xml" : "text");
    Fresh();
    C().ChatLogXML->CheckedLet(xml);
    Check("Chat_Log_Auto", true);
    Say("before");
    Tick();
    const fs::path file = Logs() / (xml ? "Alpha_Bob.xml" : "Alpha_Bob.txt");
    const std::string good = ReadText(file);
    // Each try writes half its bytes before the disk is full; they are taken back.
    SetAtomicWriteFaultForTesting([](std::string_view stage) { return stage == "append" ? ENOSPC : 0; });
    Say("during one");
    Tick();
    EXPECT_EQ(ReadText(file), good);
    Say("during two");
    Tick();
    EXPECT_EQ(ReadText(file), good);
    EXPECT_EQ(errors, std::vector<std::string>{"LogHandler.WriteFileLog #61"});
    SetAtomicWriteFaultForTesting(nullptr);
    Tick();
    Tick();
    ExpectOnceInOrder(ReadText(file), {"before", "during one", "during two", "is written again"});
  }
  // The half-written end cannot even be taken back: the next write finds the
  // file torn, cuts it back to its last whole line and goes on from there.
  const fs::path file = Logs() / "Alpha_Bob.xml";
  const std::string good = ReadText(file);
  SetAtomicWriteFaultForTesting([](std::string_view stage) { return stage == "append" || stage == "restore" ? ENOSPC : 0; });
  Say("torn");
  Tick();
  const std::string torn = ReadText(file);
  EXPECT_NE(torn, good);
  // The disk is still full when the end is to be cut back: the cut is taken
  // back too, and the next lines go in place of the torn one.
  const auto mark = Mark();
  SetAtomicWriteFaultForTesting([](std::string_view stage) { return stage == "append" ? ENOSPC : 0; });
  Tick();
  EXPECT_EQ(ReadText(file), torn);
  SetAtomicWriteFaultForTesting(nullptr);
  Tick();
  EXPECT_EQ(CountSince(mark, "Alpha_Bob.xml ended in the middle of a line"), 1u);
  const std::string after = ReadText(file);
  EXPECT_EQ(after.substr(0, good.size() - 6), good.substr(0, good.size() - 6));
  ExpectOnceInOrder(after, {"before", "during one", "during two", "is written again", "torn"});
  std::size_t starts = 0;
  for (std::size_t at = 0; (at = after.find("<Message ", at)) != std::string::npos; ++at) ++starts;
  std::size_t ends = 0;
  for (std::size_t at = 0; (at = after.find("</Message>", at)) != std::string::npos; ++at) ++ends;
  EXPECT_EQ(starts, ends);
  EXPECT_TRUE(after.ends_with("</Message>\r</Log>"));
}

// A log's notices are written with its own lines, in its file only; a log
// that waits for nothing but notices neither refuses, nor tells, nor counts.
TEST_F(ChatLogFileTest, EachNoticeGoesToTheLogItIsAbout) {
  auto ours = [&] {
    return std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.rfind("LogHandler.", 0) == 0; });
  };
  host->TypeText("/x log foo");
  fs::remove(Logs() / "foo.txt");
  fs::create_directories(Logs() / "foo.txt");
  Say("for foo");
  Tick();
  host->TypeText("/x log");
  host->TypeText("/x log bar");
  Say("for bar");
  Tick();
  fs::remove(Logs() / "foo.txt");
  Tick();
  Tick();
  EXPECT_EQ(ReadText(Logs() / "bar.txt").find("The chat log file"), std::string::npos) << ReadText(Logs() / "bar.txt");
  ExpectOnceInOrder(ReadText(Logs() / "foo.txt"), {"for foo", "could not be written", "is written again"});

  // On a full disk the notice about foo waits with foo's line: bar, which
  // has only its own player's line, is told and reported once, as foo is.
  Fresh();
  SetWriteRoomForTesting(0);
  host->TypeText("/x log foo");
  Say("for foo");
  Tick();
  host->TypeText("/x log");
  host->TypeText("/x log bar");
  Tick();
  Tick();
  EXPECT_TRUE(ours() == 1 && CountSince(0, "could not be written") == 1) << ours();
  Say("for bar");
  Tick();
  SetWriteRoomForTesting(std::nullopt);
  Tick();
  Tick();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "LogHandler.WriteFileLog #61"), 2);
  EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 2u);
  EXPECT_EQ(CountSince(0, "The chat log file is written again."), 2u);
  ExpectOnceInOrder(ReadText(Logs() / "foo.txt"), {"for foo", "could not be written", "is written again"});
  ExpectOnceInOrder(ReadText(Logs() / "bar.txt"), {"for bar", "could not be written", "is written again"});

  // A log whose only waiting line is its notice, and whose file refuses again
  // before it is written: no new run, nothing told, nothing kept at the logoff.
  Fresh();
  host->TypeText("/x log foo");
  SetWriteRoomForTesting(0);
  Say("once");
  Tick();
  SetWriteRoomForTesting(std::nullopt);
  Tick();
  SetWriteRoomForTesting(0);
  Tick();
  Tick();
  const std::size_t mark = Mark();
  host->Character().RaiseLogoff();
  EXPECT_FALSE(SaidSince(mark, "of the chat log")) << Since(mark).back();
  EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 1u);
  EXPECT_EQ(ours(), 1);

  // Past midnight one log's notice, said first, moves the automatic log to
  // the new day's name: the notice the automatic log has yet to say goes
  // with its lines into the log of that name, and reaches its file.
  SetWriteRoomForTesting(std::nullopt);
  Fresh();
  const std::string today = "Alpha_Bob_2026-12-08.txt";
  const std::string tomorrow = "Alpha_Bob_2026-12-09.txt";
  for (const std::string& file : {std::string("foo.txt"), tomorrow}) {
    fs::create_directories(Logs() / file);
    host->TypeText("/x log " + file.substr(0, file.size() - 4));
    Say("for " + file);
    Tick();
    host->TypeText("/x log");
  }
  Check("Chat_Log_By_Date", true);
  Check("Chat_Log_Auto", true);
  fs::remove(Logs() / today);
  fs::create_directories(Logs() / today);
  Say("for the automatic log");
  host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, 9, 0, 0, 0));
  fs::remove(Logs() / "foo.txt");
  Tick();
  fs::remove(Logs() / tomorrow);
  fs::remove(Logs() / today);
  Tick();
  Tick();
  Tick();
  // (A refusal found as a log is named, before it is written, is said in
  // chat only.)
  EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 3u);
  ExpectOnceInOrder(ReadText(Logs() / "foo.txt"), {"for foo", "is written again"});
  ExpectOnceInOrder(ReadText(Logs() / tomorrow),
                    {"for Alpha_Bob_2026-12-09", "for the automatic log", "could not be written", "is written again"});
}

// The limit on waiting lines holds for all logs together: the oldest go
// first, and each log tells what it lost of its own.
TEST_F(ChatLogFileTest, OneLimitHoldsForAllWaitingLines) {
  for (const std::int32_t row : {17, 18}) C().ChatLogOptions->DataLet(4, row, 0, false);
  SetWriteRoomForTesting(0);
  // The oldest lines wait for the automatic log; the newest for a given name
  // the automatic log takes when the by-date box is ticked.
  const auto name = [](int log) {
    return log == 0 ? std::string("Alpha_Bob") : log == 19 ? std::string("Alpha_Bob_2026-12-08") : "log" + std::to_string(log);
  };
  for (int log = 0; log < 20; ++log) {
    if (log == 0) {
      Check("Chat_Log_Auto", true);
    } else {
      host->TypeText("/x log " + name(log));
    }
    for (int i = 0; i < 600; ++i) L().AddToLog("line " + std::to_string(i), 2, 1);
    host->TypeText("/x log");
  }
  Tick();
  EXPECT_EQ(L().FileQueue().size(), 10000u);
  EXPECT_EQ(CountSince(0, "the oldest of its waiting lines are being dropped"), 4u);
  // The automatic log's lost lines go with it into the log of its new name.
  Check("Chat_Log_By_Date", true);
  const std::size_t mark = Mark();
  host->Character().RaiseLogoff();
  for (int log = 1; log < 3; ++log) {
    EXPECT_TRUE(SaidSince(mark, "600 lines of the chat log could not be written to " + name(log) + ".txt and are lost."));
  }
  EXPECT_TRUE(SaidSince(mark, "200 lines of the chat log could not be written to log3.txt and are lost."));
  EXPECT_TRUE(SaidSince(mark, "400 lines of the chat log could not be written to log3.txt; they are kept"));
  EXPECT_TRUE(SaidSince(mark, "600 lines of the chat log could not be written to " + name(19) + ".txt; they are kept"));
  EXPECT_TRUE(SaidSince(mark, "600 lines of the chat log could not be written to " + name(19) + ".txt and are lost."));
  EXPECT_EQ(CountSince(mark, "of the chat log could not be written"), 21u);
}

}  // namespace
}  // namespace mellox::test
