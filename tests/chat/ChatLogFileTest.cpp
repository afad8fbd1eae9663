// The chat-log files: text and XML logs by name and form, the log folder,
// the daily move, the automatic log against names the log command gave, and
// lines that follow their log through switches, a stop and the game's close.
// Refusals and the XML form have files of their own beside this one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chat/ChatLogFixture.h"
#include "chat/LogHandler.h"
#include "core/APluginCore.h"
#include "core/AtomicFile.h"
#include "core/Globals.h"
#include "host/HostTestFixture.h"
#include "settings_view/ControlHandler.h"
#include "sim/SimCheckBox.h"
#include "sim/SimClock.h"
#include "sim/SimPushButton.h"
#include "sim/SimView.h"

namespace mellox::test {
namespace {

namespace fs = std::filesystem;

TEST_F(ChatLogFileTest, TextAndXmlLogsByNameAndForm) {
  struct Case {
    bool xml, byDate, timestamp;
    std::string file, content;
    // The log files there are: the XML form makes no text file beside its own.
    std::set<std::string> files;
  };
  const std::string tellXml = "\r\t<Message type=\"3\" color=\"" + ChatColorHex[3] +
                              "\" tag=\"2\" date=\"12/8/2026 7:00:00 PM\">Al tells you, \"caf\xc3\xa9\"</Message>\r";
  const std::vector<Case> cases = {
      {false, false, false, "Alpha_Bob.txt", "Al says, \"one\"\r\nAl tells you, \"caf\xe9\"\r\n", {"Alpha_Bob.txt"}},
      {false, true, true, "Alpha_Bob_2026-12-08.txt",
       "<12/8/2026 7:00:00 PM> Al says, \"one\"\r\n<12/8/2026 7:00:00 PM> Al tells you, \"caf\xe9\"\r\n",
       {"Alpha_Bob_2026-12-08.txt"}},
      // The XML form carries the time as an attribute, never as a prefix, and
      // its text in UTF-8.
      {true, false, true, "Alpha_Bob.xml", std::string(kStyle) + "<Log>\r" + Message("Al says, \"one\"") + tellXml + "</Log>",
       {"Alpha_Bob.xml"}},
  };
  for (const auto& c : cases) {
    Fresh();
    C().ChatLogXML->CheckedLet(c.xml);
    C().ChatLogByDate->CheckedLet(c.byDate);
    C().ChatLogTimestamp->CheckedLet(c.timestamp);
    Check("Chat_Log_Auto", true);
    ASSERT_TRUE(L().FileLogging());
    Say("one");
    host->IncomingChat("Al tells you, \"caf\xe9\"", 3, 1);
    Tick();
    EXPECT_EQ(LogFiles(), c.files);
    EXPECT_EQ(ReadText(Logs() / c.file), c.content) << c.file;
    // Both forms take the new line at their end.
    Say("two");
    Tick();
    const std::string after = ReadText(Logs() / c.file);
    EXPECT_NE(after.find(c.xml ? c.content.substr(0, c.content.size() - 6) : c.content), std::string::npos) << c.file;
    EXPECT_NE(after.find("Al says, \"two\""), std::string::npos) << c.file;
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

TEST_F(ChatLogFileTest, TheBoxesOpenTheLogInItsOwnFormOnly) {
  // With logging off the by-date box renames the log and opens its file of
  // the form chosen: an empty text file, nothing yet for the XML form.
  Check("Chat_Log_By_Date", true);
  EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob_2026-12-08.txt"});
  C().ChatLogXML->CheckedLet(true);
  Check("Chat_Log_By_Date", false);
  EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob_2026-12-08.txt"});
  // In the XML form the automatic box leaves a text file of the name as it
  // is; the XML file comes with the first line.
  fs::remove_all(Logs());
  fs::create_directories(Logs());
  std::ofstream(Logs() / "Alpha_Bob.txt", std::ios::binary) << "kept\r\n";
  Check("Chat_Log_Auto", true);
  EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob.txt"});
  Say("one");
  Tick();
  EXPECT_EQ(LogFiles(), (std::set<std::string>{"Alpha_Bob.txt", "Alpha_Bob.xml"}));
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "kept\r\n");
  // A login with both boxes ticked logs as XML only; reloading the settings
  // with the automatic box ticked opens the text file of the log's name, and
  // the lines still go to the XML file.
  fs::remove(Logs() / "Alpha_Bob.txt");
  host->Character().RaiseLogoff();
  Login();
  Say("two");
  Tick();
  EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob.xml"});
  host->View()->Get<sim::SimPushButton>("Reload_Settings").UserPress();
  Say("three");
  Tick();
  EXPECT_EQ(LogFiles(), (std::set<std::string>{"Alpha_Bob.txt", "Alpha_Bob.xml"}));
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "");
  ExpectOnceInOrder(ReadText(Logs() / "Alpha_Bob.xml"), {"one", "two", "three"});
  // A reload that unticks the XML box reopens the log as text: the line
  // waiting follows it there.
  Say("four");
  host->View()->Get<sim::SimPushButton>("Reload_Default").UserPress();
  Say("five");
  Tick();
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.xml").find("four"), std::string::npos);
  ExpectOnceInOrder(ReadText(Logs() / "Alpha_Bob.txt"), {"Al says, \"four\"\r\n", "Al says, \"five\"\r\n"});
  EXPECT_TRUE(errors.empty()) << errors.front();
  // In the XML form that text file is no file of the log's: a folder in its
  // place is reported at each reload, and no line is told refused.
  C().ChatLogAuto->CheckedLet(true);
  Check("Chat_Log_XML", true);
  fs::remove(Logs() / "Alpha_Bob.txt");
  fs::create_directory(Logs() / "Alpha_Bob.txt");
  const auto reload = Mark();
  host->View()->Get<sim::SimPushButton>("Reload_Settings").UserPress();
  Say("six");
  Tick();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.front().rfind("LogHandler.InitFileLog #", 0), 0u) << errors.front();
  EXPECT_FALSE(SaidSince(reload, "could not be written"));
  EXPECT_NE(ReadText(Logs() / "Alpha_Bob.xml").find("six"), std::string::npos);
}

TEST_F(ChatLogFileTest, TheLogFolderIsMadeAtStartAndAgainAtAWrite) {
  // Made when the plug-in starts, before any line is logged.
  EXPECT_TRUE(fs::is_directory(Logs()));
  EXPECT_TRUE(LogFiles().empty());
  // Removed while the game runs: the next write makes it again.
  Check("Chat_Log_Auto", true);
  fs::remove_all(Logs());
  Say("one");
  Tick();
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "Al says, \"one\"\r\n");
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Without the game's own folder nothing is made, and the failure is the start's.
  host->UnloadPlugin();
  fs::remove_all(GameFolder());
  const auto mark = Mark();
  host->LoadPlugin(std::make_unique<APluginCore>());
  EXPECT_EQ(CountSince(mark, "Error #76 occured in 'Class_Initialize' of class 'LogHandler'"), 1u);
  EXPECT_EQ(CountSince(mark, "Error #"), 1u);
  EXPECT_FALSE(fs::exists(GameFolder()));
}

TEST_F(ChatLogFileTest, NamesStayInsideTheLogFolderAndNoStrayFileIsMade) {
  struct Case {
    std::string typed;
    std::string file;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"/x log ..\\..\\evil", ".._.._evil.txt"},
      {"/x log ../up/a.txt", ".._up_a.txt"},
      {"/x log Chat.TXT", "Chat.TXT.txt"},
      {"/x log a.xml.txt", "a.txt"},
      {"/x log .txt", ""},
  };
  // Renaming and switching forms with logging off opens the text file of the
  // name and writes nothing.
  Check("Chat_Log_By_Date", true);
  Check("Chat_Log_XML", true);
  Check("Chat_Log_XML", false);
  Say("unlogged");
  Tick();
  EXPECT_EQ(L().logfile(), "Alpha_Bob_2026-12-08");
  EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob_2026-12-08.txt"});
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-08.txt"), "");

  std::set<std::string> expected{"Alpha_Bob_2026-12-08.txt"};
  for (const auto& c : cases) {
    errors.clear();
    host->TypeText(c.typed);
    Say(c.typed);
    Tick();
    if (c.file.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{"ChatTextHandler.OutgoingText #52"}) << c.typed;
      EXPECT_FALSE(L().FileLogging()) << c.typed;
    } else {
      EXPECT_TRUE(errors.empty()) << c.typed;
      expected.insert(c.file);
      EXPECT_NE(ReadText(Logs() / c.file).find(c.typed), std::string::npos) << c.typed;
    }
    host->TypeText("/x log");
  }
  EXPECT_EQ(LogFiles(), expected);
  EXPECT_FALSE(fs::exists(host->DocumentsDir() / "evil.txt"));
}

TEST_F(ChatLogFileTest, TheFirstLineOfANewDayMovesQueuedLinesToItsFile) {
  C().ChatLogByDate->CheckedLet(true);
  Check("Chat_Log_Auto", true);
  host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, 8, 23, 59, 59));
  Say("late");
  host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, 9, 0, 0, 5));
  Say("early");
  EXPECT_EQ(L().logfile(), "Alpha_Bob_2026-12-09");
  Tick();
  // The first day's file was opened when logging started, and stays empty.
  EXPECT_EQ(LogFiles(), (std::set<std::string>{"Alpha_Bob_2026-12-08.txt", "Alpha_Bob_2026-12-09.txt"}));
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-08.txt"), "");
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-09.txt"), "Al says, \"late\"\r\nAl says, \"early\"\r\n");
  // On a full disk the run of refusals goes along with the lines, and ends
  // once the new day's file takes them; a named log's line waiting meanwhile
  // stays its own.
  SetWriteRoomForTesting(0);
  host->TypeText("/x log");
  host->TypeText("/x log foo");
  Say("for foo");
  Tick();
  host->TypeText("/x log");
  Check("Chat_Log_Auto", false);
  Check("Chat_Log_Auto", true);
  host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, 9, 23, 59, 40));
  Say("before midnight");
  Tick();
  host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, 10, 0, 0, 5));
  Say("after midnight");
  Tick();
  EXPECT_EQ(L().logfile(), "Alpha_Bob_2026-12-10");
  SetWriteRoomForTesting(std::nullopt);
  Tick();
  Tick();
  ExpectOnceInOrder(ReadText(Logs() / "Alpha_Bob_2026-12-10.txt"), {"before midnight", "after midnight"});
  ExpectOnceInOrder(ReadText(Logs() / "foo.txt"), {"for foo", "could not be written"});
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-09.txt").find("midnight"), std::string::npos);
  EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 2u);
  EXPECT_EQ(CountSince(0, "The chat log file is written again."), 2u);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "LogHandler.WriteFileLog #61"), 2);
}

// A name the log command gave is a log of its own however it is spelt; the
// automatic log is known by how it was opened, and its waiting lines go to
// each new name it takes, whether or not the name points at it then.
TEST_F(ChatLogFileTest, AGivenNameIsALogOfItsOwnHoweverItIsSpelt) {
  // Shaped like the automatic log's names, and the by-date box ticked in the
  // same second: the tell stays in the file the player named.
  host->TypeText("/x log Alpha_Bob_hunt");
  Say("hunting");
  Check("Chat_Log_By_Date", true);
  Tick();
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_hunt.txt"), "Al says, \"hunting\"\r\n");
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-08.txt"), "");

  // Kept at a logoff on a full disk: the next login, logging automatically,
  // writes it to the file the player was told of.
  Fresh(R"(<Chat_Log enabled="False" max="100" auto="True" timestamp="False" xml="False" bydate="False")");
  SetWriteRoomForTesting(0);
  host->TypeText("/x log");
  host->TypeText("/x log Alpha_Bob_hunt");
  Say("kept for the hunt");
  std::size_t mark = Mark();
  host->Character().RaiseLogoff();
  EXPECT_TRUE(SaidSince(mark, "One line of the chat log could not be written to Alpha_Bob_hunt.txt; it is kept"));
  SetWriteRoomForTesting(std::nullopt);
  Login();
  ASSERT_EQ(L().logfile(), "Alpha_Bob");
  Tick();
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_hunt.txt"), "Al says, \"kept for the hunt\"\r\n");
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "");

  // The other way round: the automatic log's line still waits while the name
  // points at another log, and goes to the automatic log's new name.
  Fresh();
  Check("Chat_Log_By_Date", true);
  Check("Chat_Log_Auto", true);
  Say("automatic");
  host->TypeText("/x log");
  host->TypeText("/x log foo");
  Say("for foo");
  host->TypeText("/x log");
  Check("Chat_Log_By_Date", false);
  Tick();
  Tick();
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "Al says, \"automatic\"\r\n");
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-08.txt"), "");
  EXPECT_EQ(ReadText(Logs() / "foo.txt"), "Al says, \"for foo\"\r\n");

  // A given name that is the automatic log's own file shares that file, and
  // at the first line after midnight the name moves to the new day's: the
  // automatic log's lines go along, the given name's stay in its file.
  Fresh();
  SetWriteRoomForTesting(0);
  Check("Chat_Log_By_Date", true);
  Check("Chat_Log_Auto", true);
  Say("automatic before midnight");
  host->TypeText("/x log");
  host->TypeText("/x log Alpha_Bob_2026-12-08");
  Say("given before midnight");
  Tick();
  host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, 9, 0, 0, 5));
  Say("after midnight");
  EXPECT_EQ(L().logfile(), "Alpha_Bob_2026-12-09");
  SetWriteRoomForTesting(std::nullopt);
  Tick();
  Tick();
  ExpectOnceInOrder(ReadText(Logs() / "Alpha_Bob_2026-12-08.txt"), {"given before midnight"});
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob_2026-12-08.txt").find("automatic"), std::string::npos);
  ExpectOnceInOrder(ReadText(Logs() / "Alpha_Bob_2026-12-09.txt"), {"automatic before midnight", "after midnight"});
}

TEST_F(ChatLogFileTest, SwitchingFormStoppingAndTerminatingLoseNoLine) {
  Check("Chat_Log_Auto", true);
  Say("one");
  Tick();
  // The XML box reopens the same name as XML; queued lines follow the form.
  Check("Chat_Log_XML", true);
  Say("two");
  Tick();
  // Stopped with a line still queued: it goes to the file being closed.
  Say("three");
  host->TypeText("/x log");
  Tick();
  Say("not logged");
  Tick();
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "Al says, \"one\"\r\n");
  EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.xml"), std::string(kStyle) + "<Log>\r" + Message("Al says, \"two\"", "7:00:01 PM") +
                                                    Message("Al says, \"three\"", "7:00:02 PM") + "</Log>");
  // Closed and logged off before the next tick: the end writes the line as
  // the tick would, and keeps nothing back. The reply names the file without
  // its extension.
  const std::size_t opened = Mark();
  host->TypeText("/x log Closed.xml");
  EXPECT_EQ(Since(opened), std::vector<std::string>{"chat 5 1: <Mellox> Now logging to " + (Logs() / "Closed").string()});
  Say("four");
  host->TypeText("/x log");
  std::size_t mark = Mark();
  host->Character().RaiseLogoff();
  EXPECT_EQ(ReadText(Logs() / "Closed.xml"), std::string(kStyle) + "<Log>\r" + Message("Al says, \"four\"", "7:00:04 PM") + "</Log>");
  EXPECT_FALSE(SaidSince(mark, "could not be written")) << Since(mark).back();
  // The next login writes the automatic file again.
  Login();
  Say("after the login");
  Tick();
  EXPECT_NE(ReadText(Logs() / "Alpha_Bob.xml").find("after the login"), std::string::npos);
  host->TypeText("/x log");
  // Within one tick: a log closed and another opened, then the form switched
  // with a line queued. Each line lands in its own log, in the form that log
  // has when it is written.
  host->TypeText("/x log Foo");
  Say("five");
  host->TypeText("/x log");
  host->TypeText("/x log Bar");
  Say("six");
  Check("Chat_Log_XML", false);
  Tick();
  const std::string foo = ReadText(Logs() / "Foo.xml");
  const std::string bar = ReadText(Logs() / "Bar.xml");
  EXPECT_NE(foo.find("five"), std::string::npos) << foo;
  EXPECT_EQ(foo.find("six"), std::string::npos) << foo;
  EXPECT_EQ(bar.find("six"), std::string::npos) << bar;
  EXPECT_EQ(ReadText(Logs() / "Bar.txt"), "Al says, \"six\"\r\n");
  Check("Chat_Log_XML", true);
  host->TypeText("/x log");
  // Lines logged since the last tick are written when the plug-in ends, also
  // with the file closed just before.
  Check("Chat_Log_XML", false);
  host->TypeText("/x log Last");
  Say("final");
  host->TypeText("/x log");
  mark = Mark();
  host->UnloadPlugin();
  EXPECT_EQ(ReadText(Logs() / "Last.txt"), "Al says, \"final\"\r\n");
  EXPECT_FALSE(SaidSince(mark, "could not be written")) << Since(mark).back();
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace mellox::test
