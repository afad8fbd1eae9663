// Where an XML chat log of the plug-in's own ends, read from real files: the
// lines a torn end keeps once, and the files that must never be taken for
// the plug-in's own (they would be cut back and appended into).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chat/XmlLogEnd.h"
#include "support/TempHome.h"

namespace mellox::test {
namespace {

namespace fs = std::filesystem;

// The bytes the writer gives a log, spelt out here rather than taken from the
// writer's constants: logs already on disk have these, whatever the code says.
const std::string kHead = "<?xml-stylesheet type=\"text/xsl\" href=\"style/melloxlog.xsl\"?><Log>\r";
const std::string kStart =
    "\r\t<Message type=\"2\" color=\"#FFFFFF\" tag=\"1\" date=\"12/8/2026 7:00:00 PM\"";

std::string Line(const std::string& text) { return kStart + ">" + text + "</Message>\r"; }
// A line without text after a whole save (the load dropped its empty text).
std::string SelfClosedLine() { return kStart + "/>\r"; }
std::string Log(const std::string& lines) { return kHead + lines + "</Log>"; }

class XmlLogEndTest : public ::testing::Test {
 protected:
  void Write(const std::string& bytes) const {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The file as written is the plug-in's own log, which opening it leaves as
  // repaired: cut back to its last whole line and closed.
  void ExpectOwn(const std::string& bytes, const std::string& repaired) const {
    Write(bytes);
    const std::optional<XmlLogEnd> found = XmlLogEnd::Find(file);
    ASSERT_TRUE(found) << "taken for another program's log";
    EXPECT_EQ(found->size, bytes.size());
    ASSERT_LE(found->end.size(), bytes.size());
    EXPECT_EQ(found->end, bytes.substr(bytes.size() - found->end.size()));
    EXPECT_EQ(bytes.substr(0, bytes.size() - found->end.size()) + "\r</Log>", repaired);
  }

  TempHome home;
  fs::path file = home.path() / "Alpha_Bob.xml";
};

TEST_F(XmlLogEndTest, ATornEndIsCutBackToItsLastWholeLineWhereverTheWriteStopped) {
  const std::string one = Line("Al says, \"one\"");
  struct Kind {
    const char* what;
    std::string before;
    std::string last;
  };
  const std::vector<Kind> kinds = {
      {"a line after another", one, Line("Al says, \"two\"")},
      {"the first line of a new log", "", one},
      {"a line without text", one, Line("")},
      {"a line after a self-closed one", one + SelfClosedLine(), Line("Al says, \"two\"")},
      {"a self-closed line", one, SelfClosedLine()},
      {"a line of escaped and accented text", one,
       Line("caf\xc3\xa9 &amp; &lt;b&gt; \"q\" 'a' \xe2\x82\xac")},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    const std::string whole = Log(kind.before + kind.last);
    // From the line before just whole (its CR not yet written; the head when
    // there is none) through the last line and the root's end tag, torn at
    // every byte: the lines that were whole are kept once, the torn one goes.
    const std::size_t before = kHead.size() + kind.before.size() - (kind.before.empty() ? 0 : 1);
    const std::size_t lastWhole = kHead.size() + kind.before.size() + kind.last.size() - 1;
    for (std::size_t cut = before; cut <= whole.size(); ++cut) {
      SCOPED_TRACE(cut);
      ExpectOwn(whole.substr(0, cut), cut < lastWhole ? Log(kind.before) : whole);
      if (HasFatalFailure()) return;
    }
    // A clean end is no torn line (the player would be told of one).
    Write(whole);
    EXPECT_EQ(XmlLogEnd::Find(file)->end, "\r</Log>");
  }
}

TEST_F(XmlLogEndTest, ALongLogOrLongLastLineIsFoundFromItsEnd) {
  const std::string one = Line("Al says, \"one\"");
  std::string many;
  for (int i = 0; i < 2000; ++i) many += one;
  const std::string longLine = Line(std::string(40000, 'x'));
  struct Case {
    const char* what;
    std::string bytes;
    std::string repaired;
  };
  const std::vector<Case> cases = {
      {"more lines than the first read holds", Log(many), Log(many)},
      {"a last line longer than the first read", Log(one + longLine), Log(one + longLine)},
      {"a long last line torn: the line before lies beyond the first read",
       kHead + one + longLine.substr(0, 30000), Log(one)},
      {"a new line torn after a long one", kHead + one + longLine + "\r\t<Mes", Log(one + longLine)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectOwn(c.bytes, c.repaired);
  }
}

TEST_F(XmlLogEndTest, AFileThePlugInDidNotWriteIsNeverTakenForItsOwn) {
  const std::string one = Line("Al says, \"one\"");
  const auto bytes = [this](const std::string& text) { return [this, text] { Write(text); }; };
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"no file", [] {}},
      {"a folder", [this] { fs::create_directory(file); }},
      // Opened the way a reader waits for a writer, this would hang the game.
      {"a FIFO", [this] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"an empty file", bytes("")},
      {"a file shorter than the head", bytes(kHead.substr(0, 20))},
      {"another program's root", bytes("<Chats>\r" + one + "</Chats>")},
      {"the root's start tag spelt otherwise",
       bytes("<?xml-stylesheet type=\"text/xsl\" href=\"style/melloxlog.xsl\"?>"
             "<Log >\r" +
             one + "</Log>")},
      {"a declaration before the head", bytes("<?xml version=\"1.0\"?>" + Log(one))},
      {"a byte-order mark before the head", bytes("\xEF\xBB\xBF" + Log(one))},
      {"another program's element after the last line", bytes(Log(one + "\t<Note>by hand</Note>\r"))},
      {"text after the root's end tag", bytes(Log(one) + "\r\n")},
      {"no line but something else in the root", bytes(Log("by hand\r"))},
      {"an end tag with no line begun", bytes(Log("</Message>\r"))},
      {"the last line without the CR before it", bytes(Log(one + one.substr(1)))},
      {"the last line's attributes in single quotes",
       bytes(Log("\r\t<Message type='2' color='#FFFFFF' tag='1' date='12/8/2026 7:00:00 PM'>x</Message>\r"))},
      {"the last line's text in the game's code page, not UTF-8", bytes(Log(one + Line("caf\xe9")))},
      {"a last line longer than any chat line", bytes(Log(one + Line(std::string(5 << 20, 'x'))))},
      {"bytes that are no line where the last line should end",
       bytes(kHead + one + std::string(5 << 20, 'x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    c.make();
    // A read that waits ends the test as failed instead of hanging it.
    ::alarm(60);
    EXPECT_FALSE(XmlLogEnd::Find(file));
    ::alarm(0);
  }
}

}  // namespace
}  // namespace mellox::test
