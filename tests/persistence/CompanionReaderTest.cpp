// The reading of the data file's companion on its own: where its marks are,
// which lines are the data file's own, and the count of its elements taken
// from its bytes, which the reading must account for whole.
#include <gtest/gtest.h>

#include <string>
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

std::vector<std::string> Messages(const CompanionReader& reader) {
  std::vector<std::string> messages;
  for (pugi::xml_node e : reader.OwnElements().Read()) messages.emplace_back(e.attribute("message").value());
  return messages;
}

// Whatever a companion holds, the reading accounts for every element its
// bytes hold: those it lists to hand over, those it lists as not read (with
// what they hold), and the rest.
void ExpectAllAccounted(const CompanionReader& reader) {
  std::int64_t unread = 0;
  for (const StoredElements::UnreadElement& u : reader.OwnElements().UnreadElements())
    unread += 1 + CountElements(u.element);
  EXPECT_EQ(unread, reader.OwnElements().Unread());
  EXPECT_EQ(reader.AccountedApart() + static_cast<std::int64_t>(reader.OwnElements().Read().size()) + unread,
            reader.Present());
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
      {"<Log message=\"1 > 0 < 2\" type='4'/>", 1},
      {"<!-- <Log/> --><Log message=\"c\"/>", 1},
      {"<Log message=\"d\"><![CDATA[<Log/>]]></Log>", 1},
      {"<?pi <Log/>?><Log message=\"e\"/>", 1},
      {"<!DOCTYPE Log [<!ENTITY e \"<Log/>\">]><Log message=\"f\"/>", 1},
      {"<Corpses><Corpses><Corpse guid=\"7\"/></Corpses><Base/></Corpses>", 4},
      {"<Log message=\"cut", 1},
      {"plain text", 1},
      {"<Log message=\"g\"/>", 1},
  };
  std::string bytes;
  std::int64_t present = 0;
  for (const auto& [text, elements] : lines) {
    bytes += text + "\r\n";
    present += text.empty() ? 0 : std::max<std::int64_t>(1, elements);
  }
  const CompanionReader reader(bytes, mark + "\n", &repairs);
  EXPECT_EQ(reader.Present(), present);
  ExpectAllAccounted(reader);
  EXPECT_EQ(Messages(reader), (std::vector<std::string>{"b", "1 > 0 < 2", "c", "d", "e", "f", "", "", "g"}));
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
