// The reading of the data file's companion on its own: where its marks are,
// which lines are the data file's own, and the count of its elements taken
// from its bytes, which the reading must account for whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/CompanionReader.h"

namespace mellox::test {
namespace {

const std::string kOther = "<Base size=\"1\" digest=\"0000000000000000\"/>";

std::string Mark(const std::string& data) {
  std::string mark = CompanionReader::MarkFor(data);
  mark.pop_back();
  return mark;
}

// A line in UTF-16, as another tool may append one: each character of the
// UTF-8 text (of the Basic Multilingual Plane) one unit.
std::string Utf16(std::string_view utf8, bool big) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i + k])); };
    const std::size_t n = at(0) >= 0xE0 ? 3 : at(0) >= 0xC0 ? 2 : 1;
    const char32_t cp = n == 3   ? (at(0) & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F)
                        : n == 2 ? (at(0) & 0x1F) << 6 | (at(1) & 0x3F)
                                 : at(0);
    const char high = static_cast<char>(cp >> 8);
    const char low = static_cast<char>(cp & 0xFF);
    out += big ? std::string{high, low} : std::string{low, high};
    i += n;
  }
  return out;
}

std::vector<std::string> Messages(const CompanionReader& reader) {
  std::vector<std::string> messages;
  for (pugi::xml_node e : reader.OwnElements().Read()) messages.emplace_back(e.attribute("message").value());
  return messages;
}

// Whatever a companion holds, the reading meets on each line every element
// its bytes hold there, and lists those it does not read with what they hold.
void ExpectAllAccounted(const CompanionReader& reader) {
  std::int64_t unread = 0;
  for (const StoredElements::UnreadElement& u : reader.OwnElements().UnreadElements())
    unread += 1 + CountElements(u.element);
  EXPECT_EQ(unread, reader.OwnElements().Unread());
  EXPECT_EQ(reader.Missed(), 0);
  EXPECT_EQ(reader.OverCounted(), 0);
}

TEST(CompanionReaderTest, TheMarkIsTheLastBaseElementAtALinesTop) {
  const std::string mark = Mark("<Mellox/>");
  EXPECT_EQ(CompanionReader::LastMark(mark + "\n<Log/>\n"), mark + "\n");
  // Wherever it stands on its line, after other elements or before them.
  EXPECT_EQ(CompanionReader::LastMark(kOther + "\n<Log/>" + mark + "<Log/>\n<Log/>"), mark + "\n");
  EXPECT_EQ(CompanionReader::LastMark(mark + "\n" + kOther + "<Log/>\n"), kOther + "\n");
  // The last of several on a line.
  EXPECT_EQ(CompanionReader::LastMark(kOther + mark + "<Log/>\n"), mark + "\n");
  EXPECT_EQ(CompanionReader::LastMark(mark + "<Log/>" + kOther + "\n"), kOther + "\n");
  // Not one inside another element, nor the text of one in a comment, a
  // value or a line that does not parse; nor a name that begins alike.
  EXPECT_EQ(CompanionReader::LastMark(mark + "\n<Corpses>" + kOther + "</Corpses>\n<!--" + kOther +
                                      "-->\n<Log message=\"" + kOther.substr(1) + "\"/>\n" + kOther.substr(0, 20) +
                                      "\n<Basement size=\"1\" digest=\"0000000000000000\"/>\n"),
            mark + "\n");
  EXPECT_EQ(CompanionReader::LastMark("<Log/>\n"), "");
}

TEST(CompanionReaderTest, WhatFollowsThisDataFilesMarkIsItsOwn) {
  const std::string mark = Mark("<Mellox/>");
  persistence::TextRepairs repairs;
  {
    // The mark and what follows it on its line and after.
    const std::string bytes = kOther + "<Log message=\"a\"/>\n" + mark + "<Log message=\"b\"/>\n<Log message=\"c\"/>\n";
    const CompanionReader reader(bytes, mark + "\n", &repairs);
    EXPECT_TRUE(reader.Own());
    EXPECT_EQ(reader.ForeignEnd(), bytes.find(mark));
    EXPECT_EQ(Messages(reader), (std::vector<std::string>{"b", "c"}));
    ExpectAllAccounted(reader);
  }
  {
    // What stands before it on its line is another's, with its line.
    const std::string bytes = "<Log message=\"a\"/>" + mark + "<Log message=\"b\"/>\n<Log message=\"c\"/>\n";
    const CompanionReader reader(bytes, mark + "\n", &repairs);
    EXPECT_TRUE(reader.Own());
    EXPECT_EQ(reader.ForeignEnd(), bytes.find('\n') + 1);
    EXPECT_EQ(Messages(reader), (std::vector<std::string>{"b", "c"}));
    ExpectAllAccounted(reader);
  }
  {
    // Another data file's mark last: nothing is this one's.
    const std::string bytes = mark + "\n<Log message=\"a\"/>\n" + kOther + "<Log message=\"b\"/>\n";
    const CompanionReader reader(bytes, mark + "\n", &repairs);
    EXPECT_FALSE(reader.Own());
    EXPECT_EQ(reader.ForeignEnd(), bytes.size());
    EXPECT_TRUE(Messages(reader).empty());
    ExpectAllAccounted(reader);
  }
}

TEST(CompanionReaderTest, EveryElementIsCountedFromTheBytesAndAccountedFor) {
  const std::string mark = Mark("<Mellox/>");
  persistence::TextRepairs repairs;
  // Each line, and the elements its text holds.
  const std::vector<std::pair<std::string, std::int64_t>> lines = {
      {kOther + "<Log message=\"beside another\"/>", 2},
      {"<Log message=\"a\"/><Note><Inside/></Note>", 3},
      {mark + "<Log message=\"b\"/>", 2},
      {"", 0},
      {" \t ", 0},
      {"<Log message=\"1 > 0 < 2\" type='4'/>", 1},
      {"<!-- <Log/> --><Log message=\"c\"/>", 1},
      {"<Log message=\"d\"><![CDATA[<Log/>]]></Log>", 1},
      {"<?pi <Log/>?><Log message=\"e\"/>", 1},
      {"<!DOCTYPE Log [<!ENTITY e \"<Log/>\">]><Log message=\"f\"/>", 1},
      // What a processing instruction in the DOCTYPE holds opens nothing.
      {"<!DOCTYPE Log [<?pi ]><Note/>?>]><Log message=\"h\"/>", 1},
      {"<!DOCTYPE Log [<?pi \"?>]><Log message=\"i\"/><Log message=\"j\"/>", 2},
      // Lines in UTF-16 are counted as they are parsed: the byte of a '"'
      // in a character's unit opens no value, an end tag is none.
      {Utf16("<Log message=\"\xE4\xB8\xA2\"></Log><Log message=\"k\"/>", false), 2},
      {Utf16("<Log message=\"\xE4\xB8\xA2\"></Log><Log message=\"l\"/>", true), 2},
      {"<Corpses><Corpses><Corpse guid=\"7\"/></Corpses><Base/></Corpses>", 4},
      {"<Log message=\"cut", 1},
      {"plain text", 1},
      {"<Log message=\"g\"/>", 1},
  };
  std::string bytes;
  std::int64_t present = 0;
  for (const auto& [text, elements] : lines) {
    bytes += text + "\r\n";
    present += text.find_first_not_of(" \t") == std::string::npos ? 0 : std::max<std::int64_t>(1, elements);
  }
  const CompanionReader reader(bytes, mark + "\n", &repairs);
  EXPECT_EQ(reader.Present(), present);
  ExpectAllAccounted(reader);
  EXPECT_EQ(Messages(reader),
            (std::vector<std::string>{"b", "1 > 0 < 2", "c", "d", "e", "f", "h", "i", "j", "?", "k", "?", "l", "", "",
                                      "g"}));
  EXPECT_EQ(reader.OwnLinesNotParsed(), 2);
  // <Inside/> is in <Note>, which is not listed for it; <Base/> in a container is no mark.
  ASSERT_EQ(reader.OwnElements().UnreadElements().size(), 1u);
  EXPECT_STREQ(reader.OwnElements().UnreadElements()[0].element.name(), "Base");
  EXPECT_EQ(reader.OwnElements().Unread(), 1);

  // The last line with no end that does not parse is torn, and counted too.
  const std::string torn = bytes + "<Log message=\"torn";
  const CompanionReader tornReader(torn, mark + "\n", &repairs);
  EXPECT_EQ(tornReader.TornFrom(), bytes.size());
  EXPECT_EQ(tornReader.Present(), present + 1);
  ExpectAllAccounted(tornReader);
  // Blanks after the last line end are no line, torn or not.
  const CompanionReader blankEnd(bytes + " \t", mark + "\n", &repairs);
  EXPECT_FALSE(blankEnd.TornFrom());
  EXPECT_EQ(blankEnd.Present(), present);
}

// Lines of every markup the parser takes, made at random: each line that
// parses counts the elements the parse reads of it, whatever its DOCTYPE
// (internal subset included), processing instructions, comments, character
// data and quoted values hold, and in UTF-16 too; and the elements after a
// NUL byte, where the parse stops, count as missed on their line.
TEST(CompanionReaderTest, EachLineCountsTheElementsTheParseReads) {
  const std::string mark = Mark("<Mellox/>") + "\n";
  const std::vector<std::string> pieces = {"<Log/>", "<Note a='1'/>", "\"", "'", ">", "]", "[", "]>", "?>", "?",
                                           "<!", "<?p ", "-->", "--", "]]>", "<![", "x", " ", "\xE4\xB8\xA2"};
  int parsed = 0;
  for (std::uint32_t seed = 1; seed <= 1500 && !::testing::Test::HasFailure(); ++seed) {
    std::mt19937 random(seed);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    // Text of those pieces that holds none of the given ends.
    auto without = [&](std::initializer_list<std::string_view> ends) {
      for (;;) {
        std::string out;
        for (int n = pick(0, 4); n > 0; --n)
          out += pieces[static_cast<std::size_t>(pick(0, static_cast<int>(pieces.size()) - 1))];
        if (std::none_of(ends.begin(), ends.end(),
                         [&](std::string_view e) { return out.find(e) != std::string::npos; }))
          return out;
      }
    };
    auto comment = [&] { return "<!--" + without({"--"}) + "-->"; };
    auto pi = [&] { return "<?pi " + without({"?>"}) + "?>"; };
    auto quoted = [&] { return pick(0, 1) == 0 ? "\"" + without({"\""}) + "\"" : "'" + without({"'"}) + "'"; };
    auto declaration = [&]() -> std::string {
      switch (pick(0, 6)) {
        case 0: return "<!ENTITY e " + quoted() + ">";
        case 1: return pi();
        case 2: return comment();
        case 3: return "<![IGNORE[" + without({"<![", "]]>"}) + "]]>";
        case 4: return "<![IGNORE[" + without({"<![", "]]>"}) + "<![" + without({"<![", "]]>"}) + "]]>]]>";
        case 5: return "<!ELEMENT Log ANY>";
        default: return "<!ATTLIST Log a CDATA " + quoted() + ">";
      }
    };
    auto doctype = [&] {
      std::string out = "<!DOCTYPE Log";
      if (pick(0, 2) == 0) out += " SYSTEM " + quoted();
      if (pick(0, 3) != 0) {
        out += " [";
        for (int n = pick(0, 3); n > 0; --n) out += declaration();
        out += "]";
      }
      return out + ">";
    };
    std::function<std::string(int)> element = [&](int depth) {
      std::string out = "<Log";
      for (int n = pick(0, 2); n > 0; --n) out += " a" + std::to_string(n) + "=" + quoted();
      if (depth > 1 || pick(0, 1) == 0) return out + "/>";
      out += ">";
      for (int n = pick(0, 3); n > 0; --n) {
        switch (pick(0, 4)) {
          case 0: out += element(depth + 1); break;
          case 1: out += comment(); break;
          case 2: out += pi(); break;
          case 3: out += "<![CDATA[" + without({"]]>"}) + "]]>"; break;
          default: out += "text > \" ' ]] ?>"; break;
        }
      }
      return out + "</Log>";
    };
    std::string line;
    for (int n = pick(1, 4); n > 0; --n) {
      switch (pick(0, 4)) {
        case 0: line += doctype(); break;
        case 1: line += comment(); break;
        case 2: line += pi(); break;
        case 3: line += " "; break;
        default: line += element(0); break;
      }
    }
    line += element(0);
    SCOPED_TRACE(line);
    persistence::TextRepairs repairs;
    const CompanionReader reader(mark + line + "\n", mark, &repairs);
    if (reader.OwnLinesNotParsed() != 0) continue;
    ++parsed;
    EXPECT_EQ(reader.Missed(), 0);
    EXPECT_EQ(reader.OverCounted(), 0);
    const CompanionReader cut(mark + line + std::string(1, '\0') + "<Log/><Note><Log/></Note>\n", mark, &repairs);
    EXPECT_EQ(cut.Missed(), 3);
    EXPECT_EQ(cut.OverCounted(), 0);
    for (const bool big : {false, true}) {
      const CompanionReader wide(mark + Utf16("\xEF\xBB\xBF" + line, big) + "\r\n", mark, &repairs);
      EXPECT_EQ(wide.OwnLinesNotParsed(), 0) << big;
      EXPECT_EQ(wide.Missed(), 0) << big;
      EXPECT_EQ(wide.OverCounted(), 0) << big;
    }
  }
  EXPECT_GE(parsed, 1000);
}

// The lines are parsed into one document, each appended after the last;
// one that does not parse appends nothing, not even what it held before
// the fault.
TEST(CompanionReaderTest, ALineIsAppendedWholeOrNotAtAll) {
  pugi::xml_document doc;
  const pugi::xml_node first = persistence::AppendXml("<Log message=\"a\"/>", doc);
  ASSERT_TRUE(first);
  EXPECT_FALSE(persistence::AppendXml("<Log message=\"b\"/><Log message=\"c", doc));
  EXPECT_FALSE(persistence::AppendXml("text", doc));
  const pugi::xml_node second = persistence::AppendXml("<Log message=\"caf\xC3\xA9\"/>", doc);
  ASSERT_TRUE(second);
  EXPECT_EQ(first.next_sibling(), second);
  EXPECT_FALSE(second.next_sibling());
  EXPECT_STREQ(second.attribute("message").value(), "caf\xE9");
}

}  // namespace
}  // namespace mellox::test
