// The XML chat log: appended to in place with the bytes a whole rewrite would
// give, opened from its head and end, a torn end cut back, another program's
// log written whole in its own encoding and kept aside before what a rewrite
// would change, and a log that cannot be read kept aside or left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "chat/ChatLogFixture.h"
#include "chat/LogHandler.h"
#include "core/TextEncoding.h"
#include "host/HostTestFixture.h"
#include "settings_view/ControlHandler.h"
#include "sim/SimCheckBox.h"

namespace mellox::test {
namespace {

namespace fs = std::filesystem;

TEST_F(ChatLogFileTest, AnExistingXmlLogIsAppendedToAndAnUnreadableOneKeptAside) {
  struct Case {
    std::string existing;
    std::string result;
    bool keptAside;
  };
  const std::vector<Case> cases = {
      {std::string(kStyle) + "<Log>\r" + Message("old") + "</Log>",
       std::string(kStyle) + "<Log>\r" + Message("old") + Message("Al says, \"new\"") + "</Log>", false},
      // Another root takes the lines and gets no second style sheet.
      {"<Chats>\r</Chats>", "<Chats>\r" + Message("Al says, \"new\"") + "</Chats>", false},
      {"<Log>\r\t<Message>broken", std::string(kStyle) + "<Log>\r" + Message("Al says, \"new\"") + "</Log>", true},
      // A log of its own whose end another program wrote: no torn line to cut
      // back, and the other program's element stays.
      {std::string(kStyle) + "<Log>\r" + Message("old") + "\t<Note>by hand</Note>\r</Log>",
       std::string(kStyle) + "<Log>\r" + Message("old") + "\t<Note>by hand</Note>\r" + Message("Al says, \"new\"") +
           "</Log>",
       false},
      {std::string(kStyle) + "<Log>\r" + Message("old") + "\r\t<Note by=\"hand\"/>\r</Log>",
       std::string(kStyle) + "<Log>\r" + Message("old") + "\r\t<Note by=\"hand\"/>\r" + Message("Al says, \"new\"") +
           "</Log>",
       false},
  };
  for (const auto& c : cases) {
    Fresh();
    fs::create_directories(Logs());
    std::ofstream(Logs() / "Alpha_Bob.xml", std::ios::binary) << c.existing;
    const auto mark = Mark();
    C().ChatLogXML->CheckedLet(true);
    Check("Chat_Log_Auto", true);
    Say("new");
    Tick();
    EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.xml"), c.result);
    EXPECT_FALSE(SaidSince(mark, "ended in the middle of a line"));
    Say("newer");
    Tick();
    EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.xml"),
              c.result.substr(0, c.result.rfind('<')) + Message("Al says, \"newer\"", "7:00:01 PM") +
                  c.result.substr(c.result.rfind('<')));
    EXPECT_EQ(fs::exists(Logs() / "Alpha_Bob.xml.corrupt"), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.xml.corrupt"), c.existing);
      EXPECT_TRUE(SaidSince(mark, "Alpha_Bob.xml could not be read and was kept as Alpha_Bob.xml.corrupt"));
    }
  }
  // A log that cannot be read (a folder in its place) and one with a text the
  // game cannot hold are each told once when opened, not at every second
  // that another XML log is written while the first one's line waits.
  Fresh();
  C().ChatLogXML->CheckedLet(true);
  fs::create_directories(Logs() / "bar.xml");
  std::ofstream(Logs() / "foo.xml", std::ios::binary) << "<Chats>\r<Message>\xC4\x80</Message></Chats>";
  host->TypeText("/x log bar");
  Say("for bar");
  Tick();
  host->TypeText("/x log");
  host->TypeText("/x log foo");
  for (int i = 0; i < 4; ++i) {
    Say("for foo");
    Tick();
  }
  EXPECT_EQ(CountSince(0, "Could not read bar.xml"), 1u);
  EXPECT_EQ(CountSince(0, "Loading foo.xml found 1 fault"), 1u);
  EXPECT_EQ(CountSince(0, "The chat log file could not be written"), 1u);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "LogHandler.WriteFileLog #75"), 1);
  EXPECT_EQ(CountSince(0, "could not be written to"), 0u);
  host->Character().RaiseLogoff();
  EXPECT_TRUE(Said("One line of the chat log could not be written to bar.xml; it is kept"));
}

TEST_F(ChatLogFileTest, AnXmlLogKeepsTheEncodingItDeclaresOverLogins) {
  // Another program's logs: in Windows-1252, in UTF-16 with its mark, and in
  // ISO-8859-1, read as the Windows-1252 it is a part of. Over three logins
  // each takes a line a login and its bytes stay in the encoding its
  // declaration names, so every reader (the plug-in at its next login among
  // them) reads "caf\xe9". A declaration that names the other byte order than
  // the bytes' own is written naming none, which a reader heeding it can read.
  // UTF-16 (width 2) or UTF-32 (width 4) with its mark.
  const auto unicode = [](std::size_t width, bool big) {
    return [width, big](const std::string& utf8) {
      std::string out;
      const auto put = [&](char32_t unit) {
        for (std::size_t b = 0; b < width; ++b) out += static_cast<char>(unit >> (8 * (big ? width - 1 - b : b)));
      };
      put(0xFEFF);
      for (const char c : TextEncoding::FromUtf8(utf8)) put(TextEncoding::CodePoint(static_cast<unsigned char>(c)));
      return out;
    };
  };
  const auto utf16 = [&](bool big) { return unicode(2, big); };
  const auto windows1252 = [](const std::string& utf8) { return TextEncoding::FromUtf8(utf8); };
  struct Case {
    std::string declared, written;
    std::function<std::string(const std::string&)> encode;
  };
  for (const Case& c : {Case{"windows-1252", "windows-1252", windows1252}, Case{"UTF-16", "UTF-16", utf16(false)},
                        Case{"ISO-8859-1", "windows-1252", windows1252}, Case{"UTF-16LE", "UTF-16LE", utf16(false)},
                        Case{"UTF-16BE", "UTF-16", utf16(false)}, Case{"UTF-16LE", "UTF-16", utf16(true)},
                        Case{"UTF-32BE", "UTF-32", unicode(4, false)}}) {
    const char first = c.encode("<")[0];
    SCOPED_TRACE(c.declared + (first == '\xFE' || first == '\0' ? " in big-endian bytes" : ""));
    Fresh(R"(<Chat_Log enabled="False" max="100" auto="True" timestamp="False" xml="True" bydate="False")");
    host->Character().RaiseLogoff();
    const auto declaration = [](const std::string& name) { return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>"; };
    const std::string head = "<Log>\r\n\t<Message>Ann: caf\xc3\xa9</Message>\r\n";
    const fs::path file = Logs() / "Alpha_Bob.xml";
    std::ofstream(file, std::ios::binary) << c.encode(declaration(c.declared) + "\r\n" + head + "</Log>");
    std::string lines;
    for (int login = 1; login <= 3; ++login) {
      Login();
      Say("caf\xe9 " + std::to_string(login));
      Tick();
      host->Character().RaiseLogoff();
      lines += Message("Al says, \"caf\xc3\xa9 " + std::to_string(login) + "\"", "7:00:0" + std::to_string(login - 1) + " PM");
    }
    // (The line break between the declaration and the root is not kept.)
    EXPECT_EQ(ReadText(file), c.encode(declaration(c.written) + head + lines + "</Log>"));
    EXPECT_TRUE(errors.empty()) << errors.front();
    if (c.declared.starts_with("UTF-16")) {
      // A reader of its own finds the texts.
      pugi::xml_document other;
      ASSERT_TRUE(other.load_file(file.c_str()));
      EXPECT_STREQ(other.child("Log").last_child().child_value(), "Al says, \"caf\xc3\xa9 3\"");
    }
  }
}

TEST_F(ChatLogFileTest, TextARewriteWouldChangeIsKeptAsideBeforeItAndKeptByAnAppend) {
  const std::string japan = "\xe6\x97\xa5\xe6\x9c\xac";
  const std::string tick = "\xe2\x9c\x93";
  const fs::path file = Logs() / "Alpha_Bob.xml";
  // Another program's log is written whole, with the game's text: what it
  // cannot hold is told when the log is opened, and the file as it was is
  // kept before the first write, once. So is a log whose DOCTYPE declares an
  // entity: a reader shows its text where a rewrite leaves its name.
  struct Case {
    std::string other, told;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"<Chats>\r\t<Message>note " + japan + " " + tick + "</Message>\r\t<Message>" + japan + "</Message>\r\t<!-- " +
           tick + " -->\r</Chats>",
       "3 faults", {"note ?? ?", "??", "<!-- ? -->"}},
      {"<!DOCTYPE Log [<!ENTITY me \"Bob the Brave\">]>\r\n<Log>\r\n\t<Message who=\"&me;\">&me; waves</Message>\r\n"
       "\t<Message>&lt;plain&gt;</Message>\r\n</Log>",
       "2 faults", {"<!DOCTYPE Log [<!ENTITY me \"Bob the Brave\">]>", "&amp;me; waves", "&lt;plain&gt;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    Fresh();
    fs::create_directories(Logs());
    std::ofstream(file, std::ios::binary) << c.other;
    C().ChatLogXML->CheckedLet(true);
    const auto mark = Mark();
    Check("Chat_Log_Auto", true);
    EXPECT_EQ(CountSince(mark, "Loading Alpha_Bob.xml found " + c.told), 1u);
    Say("new");
    Tick();
    Say("newer");
    Tick();
    EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.xml.damaged"), c.other);
    EXPECT_EQ(CountSince(mark, "the file as it was is kept as Alpha_Bob.xml.damaged"), 1u);
    std::vector<std::string> after = c.kept;
    after.insert(after.end(), {"Al says, \"new\"", "Al says, \"newer\""});
    ExpectOnceInOrder(ReadText(file), after);
    EXPECT_EQ(errors, std::vector<std::string>{"LogHandler.LoadXmlFile #13"});
    // Opened again, it has nothing more to lose.
    L().logfile("Alpha_Bob");
    Say("last");
    Tick();
    EXPECT_EQ(CountSince(mark, "Loading Alpha_Bob.xml found"), 1u);
    EXPECT_EQ(LogFiles(), (std::set<std::string>{"Alpha_Bob.xml", "Alpha_Bob.xml.damaged"}));
  }

  // A log of the plug-in's own layout is appended to, whatever its lines hold.
  Fresh();
  fs::create_directories(Logs());
  const std::string own = std::string(kStyle) + "<Log>\r" + Message("first " + japan) + Message("last " + japan + tick);
  std::ofstream(file, std::ios::binary) << own << "</Log>";
  C().ChatLogXML->CheckedLet(true);
  Check("Chat_Log_Auto", true);
  Say("new");
  Tick();
  EXPECT_EQ(ReadText(file), own + Message("Al says, \"new\"") + "</Log>");
  EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob.xml"});
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ChatLogFileTest, ATornLastLineIsCutBackAtOpenWhereverTheWriteStopped) {
  // A log the plug-in wrote line by line, and one it saved whole after
  // loading it from another program (here: a space in the root's tag), where
  // a line without text became a self-closed element.
  for (const bool selfClosed : {false, true}) {
    SCOPED_TRACE(selfClosed ? "self-closed" : "appended");
    Fresh();
    const fs::path file = Logs() / "Alpha_Bob.xml";
    if (selfClosed) {
      fs::create_directories(Logs());
      std::ofstream(file, std::ios::binary) << kStyle << "<Log >\r" << Message("Al says, \"one\"") << Message("")
                                            << "</Log>";
    }
    C().ChatLogXML->CheckedLet(true);
    Check("Chat_Log_Auto", true);
    if (!selfClosed) {
      Say("one");
      Say("two");
    }
    Tick();
    Say("three & <four>");
    Tick();
    const std::string three = ReadText(file);
    if (selfClosed) {
      ASSERT_NE(three.find("PM\"/>\r\r\t<Message"), std::string::npos) << three;
    }
    const std::size_t third = three.rfind("\r\t<Message");
    const std::string two = three.substr(0, third) + "</Log>";
    const std::size_t lastWhole = three.rfind("</Message>") + std::string("</Message>").size();
    for (std::size_t cut = third - 1; cut < three.size(); ++cut) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << three.substr(0, cut);
      const auto mark = Mark();
      L().logfile("Alpha_Bob");
      ASSERT_EQ(ReadText(file), cut < lastWhole ? two : three) << cut;
      EXPECT_EQ(CountSince(mark, "Alpha_Bob.xml ended in the middle of a line; it was cut back to its last whole line"),
                1u)
          << cut;
    }
    EXPECT_EQ(LogFiles(), std::set<std::string>{"Alpha_Bob.xml"});
    // Lines go on after the repaired end.
    Say("five");
    Tick();
    EXPECT_EQ(ReadText(file), three.substr(0, three.size() - 6) + Message("Al says, \"five\"", "7:00:02 PM") + "</Log>");
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  // A text log torn in its last line (or in its line break) keeps that line
  // as it is; the next line starts a line of its own.
  for (const std::string torn : {"Al says, \"tw", "Al says, \"two\"\r"}) {
    Fresh();
    fs::create_directories(Logs());
    std::ofstream(Logs() / "Alpha_Bob.txt", std::ios::binary) << "Al says, \"one\"\r\n" << torn;
    Check("Chat_Log_Auto", true);
    Say("three");
    Tick();
    Say("four");
    Tick();
    EXPECT_EQ(ReadText(Logs() / "Alpha_Bob.txt"), "Al says, \"one\"\r\n" + torn + (torn.back() == '\r' ? "\n" : "\r\n") +
                                                      "Al says, \"three\"\r\nAl says, \"four\"\r\n");
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

TEST_F(ChatLogFileTest, OpeningALogOfItsOwnReadsOnlyItsHeadAndEnd) {
  C().ChatLogXML->CheckedLet(true);
  Check("Chat_Log_Auto", true);
  Say("one");
  Tick();
  Say("two");
  Tick();
  const fs::path file = Logs() / "Alpha_Bob.xml";
  const std::string two = ReadText(file);
  // 64 MB the game never wrote (zeroed blocks, as a crash of the system can
  // leave) between the first and the last line: at a whole read the file
  // would not parse and be set aside for a new log.
  const std::size_t second = two.rfind("\r\t<Message") - 1;
  constexpr std::size_t kHole = 64u << 20;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << two.substr(0, second);
    out.seekp(static_cast<std::streamoff>(second + kHole));
    out << two.substr(second);
  }
  L().logfile("Alpha_Bob");
  Say("three");
  Tick();
  EXPECT_FALSE(fs::exists(Logs() / "Alpha_Bob.xml.corrupt"));
  EXPECT_EQ(fs::file_size(file), two.size() + kHole + Message("Al says, \"three\"", "7:00:02 PM").size());
  std::ifstream in(file, std::ios::binary);
  std::string end(two.size() - second + Message("Al says, \"three\"", "7:00:02 PM").size(), '\0');
  in.seekg(static_cast<std::streamoff>(second + kHole));
  in.read(end.data(), static_cast<std::streamsize>(end.size()));
  EXPECT_EQ(end, two.substr(second, two.size() - second - 6) + Message("Al says, \"three\"", "7:00:02 PM") + "</Log>");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ChatLogFileTest, AppendedLinesGiveTheBytesOfAWholeRewrite) {
  // The same lines over the same ticks: into a new log, appended in place and
  // opened again half way, and into an equal file the plug-in did not write
  // that way, which is rewritten whole at every tick.
  const std::vector<std::vector<std::string>> ticks = {
      {"plain", "amp & lt < gt > quote \" apos ' ]]>"},
      // The last line of a tick longer than the end a reopen first reads.
      {"caf\xe9 \x80\x9f\xff", "tab\tcr\rlf\n", std::string("ctrl \x01\x1f nul ") + '\0' + "!",
       "long " + std::string(40000, 'x')},
      {""},
      {"last"},
  };
  std::string files[2];
  ino_t inodes[2] = {};
  for (int run = 0; run < 2; ++run) {
    Fresh();
    const fs::path file = Logs() / "Alpha_Bob.xml";
    if (run == 1) {
      fs::create_directories(Logs());
      std::ofstream(file, std::ios::binary) << kStyle << "<Log >\r</Log>";
    }
    C().ChatLogXML->CheckedLet(true);
    Check("Chat_Log_Auto", true);
    for (std::size_t t = 0; t < ticks.size(); ++t) {
      for (const std::string& line : ticks[t]) L().AddToLog(line, 2, t == 2 ? 32 : 1);
      Tick();
      if (run == 0 && t == 0) inodes[0] = Inode(file);
      // Opened again after the long line and after the empty one.
      if (run == 0 && (t == 1 || t == 2)) L().logfile(L().logfile());
    }
    if (run == 0) inodes[1] = Inode(file);
    files[run] = ReadText(file);
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0].rfind(std::string(kStyle) + "<Log>\r\r\t<Message type=\"2\"", 0), 0u);
  ExpectOnceInOrder(files[0], {"plain", "amp &amp; lt &lt; gt &gt;", "caf\xc3\xa9 \xe2\x82\xac\xc5\xb8\xc3\xbf",
                               "tab\tcr\rlf\n", "ctrl ?? nul ?!", "></Message>", "last"});
  // Appending kept the file where it was.
  EXPECT_EQ(inodes[0], inodes[1]);
}

}  // namespace
}  // namespace mellox::test
