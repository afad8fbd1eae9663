// The per-character data file: canonical layout, byte-stable round trips of
// awkward texts, log lines beyond the starting limit, damaged and unreadable
// files, failed writes and coalesced saves.
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "PersistenceFixture.h"

namespace mellox::test {
namespace {

using DataFileTest = PersistenceTest;

const std::string kAwkward = "say \"hi\" & <bye>\nsecond\tline \xC4\xE9\xFF";

TEST_F(DataFileTest, MissingFileStartsAFreshOne) {
  DataFile::Load(*ch, 0);
  EXPECT_EQ(Slurp(DataFilePath()), "<Mellox>\r\t<Global enabled=\"False\"/>\r</Mellox>");
}

TEST_F(DataFileTest, RoundTripKeepsEveryByte) {
  DataFile::Load(*ch, 0);
  ch->GlobalSettings->CheckedLet(true);
  corpses = {{1234, 12.3456789012345, -0.1, 1700000000, false, kAwkward}, {0, 0, 0, 0, true, ""}};
  spells = {{2345, 3599, "Gem & <Jewel>"}};
  Log().AddToLogFromData(kAwkward, 4, 2, 3, 1700000001);
  Log().AddToLogFromData("plain", 32, 5, 18, 1700000002);
  ASSERT_TRUE(DataFile::Save(*ch));
  const std::string first = Slurp(DataFilePath());

  ch->GlobalSettings->CheckedLet(false);
  corpses.clear();
  spells.clear();
  Log().Clear();
  DataFile::Load(*ch, 0);
  EXPECT_EQ(Slurp(DataFilePath()), first);
  EXPECT_TRUE(ch->GlobalSettings->CheckedGet());
  ASSERT_EQ(corpses.size(), 2u);
  EXPECT_EQ(corpses[0].NS, 12.3456789012345);
  EXPECT_EQ(corpses[0].EW, -0.1);
  EXPECT_EQ(corpses[0].data, kAwkward);
  EXPECT_TRUE(corpses[1].Dungeon);
  ASSERT_EQ(spells.size(), 1u);
  EXPECT_EQ(spells[0].sTarget, "Gem & <Jewel>");
  ASSERT_EQ(Log().Log().size(), 2u);
  EXPECT_EQ(Log().Log()[0].message(), kAwkward);
  EXPECT_EQ(Log().Log()[1].msgtag(), 18);

  corpses.clear();
  spells.clear();
  Log().Clear();
  DataFile::Load(*ch, 0);
  EXPECT_EQ(Slurp(DataFilePath()), first);

  // Joined by hand to another (a second root, whatever its name when it has
  // no values of its own): every element of both is read, and written back
  // under the one root.
  corpses.clear();
  spells.clear();
  Log().Clear();
  Spit(DataFilePath(), first + "\n<Log><Log message=\"joined\"/><Corpse guid=\"77\"/></Log>");
  DataFile::Load(*ch, 0);
  ASSERT_EQ(Log().Log().size(), 3u);
  EXPECT_EQ(Log().Log()[2].message(), "joined");
  ASSERT_EQ(corpses.size(), 3u);
  EXPECT_EQ(corpses[2].guid, 77);
  const std::string rewritten = Slurp(DataFilePath());
  EXPECT_NE(rewritten.find("joined"), std::string::npos);
  EXPECT_EQ(rewritten.find("<Mellox>", 1), std::string::npos);

  // A root that is itself an element (what joining the data file and its
  // companion by hand leaves) is one: read in its place, and kept by the
  // rewrite through a login and logoff.
  Spit(DataFilePath(),
       first + "\n<Log message=\"bare 1\"/>\n<Log message=\"bare 2\"/>\r\n<Log message=\"bare 3\"/>\n");
  for (int login = 0; login < 2; ++login) {
    corpses.clear();
    spells.clear();
    DataFile::Load(*ch, 0);
    ASSERT_EQ(Log().Log().size(), 5u) << login;
    EXPECT_EQ(Log().Log()[1].message(), "plain");
    EXPECT_EQ(Log().Log()[2].message(), "bare 1");
    EXPECT_EQ(Log().Log()[4].message(), "bare 3");
    DataFile::Close();
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(DataFileTest, LogLinesBeyondTheStartingLimitSurviveALogin) {
  std::string xml = "<Mellox>";
  for (int i = 0; i < 150; ++i) xml += "<Log message=\"line " + std::to_string(i) + "\" type=\"4\"/>";
  xml += "</Mellox>";
  Spit(DataFilePath(), xml);
  ASSERT_EQ(Log().MaxLines(), 100);
  DataFile::Load(*ch, 0);
  ASSERT_EQ(Log().Log().size(), 150u);
  EXPECT_EQ(Log().Log().front().message(), "line 0");

  PlaceShippedDefaults();
  Spit(CharFile(), "<Mellox Version=\"1.1.0.1\"><Chat_Log max=\"500\"/></Mellox>");
  SettingsFile::Load(*ch, 0);
  EXPECT_EQ(Log().MaxLines(), 500);
  EXPECT_EQ(Log().Log().size(), 150u);

  // So do the lines stored beside the data file since it was last written.
  ch->ChatLogEnable->CheckedLet(true);
  for (int i = 150; i < 179; ++i) Log().AddToLog("line " + std::to_string(i), 4, 2);
  Log().AddToLog(kAwkward, 4, 2);
  ASSERT_TRUE(DataFile::SaveNewLines(*ch));
  // A damaged value among them is told as theirs, and their file kept aside.
  std::string stored = Slurp(DataFile::LinesPath());
  const std::size_t type = stored.find("type=\"4\"");
  ASSERT_NE(type, std::string::npos);
  stored.replace(type, 8, "type=\"x\"");
  Spit(DataFile::LinesPath(), stored);
  Log().MaxLines(100);
  DataFile::Load(*ch, 0);
  ASSERT_EQ(Log().Log().size(), 180u);
  EXPECT_EQ(Log().Log().front().message(), "line 0");
  EXPECT_EQ(Log().Log().back().message(), kAwkward);
  EXPECT_TRUE(Reported("Data_Load", "Log type=\"x\", using 0 in Mellox_Data_Alpha_Bob.lines"));
  fs::path aside = DataFile::LinesPath();
  aside += ".damaged";
  EXPECT_EQ(Slurp(aside), stored);

  // A limit the settings refuse gives the shipped one (reported), never the
  // one an earlier login left (5 here), which would cut this one's lines.
  for (const std::string refused : {"lots", "-1"}) {
    Log().Clear();
    Log().MaxLines(5);
    Spit(DataFilePath(), xml);
    DataFile::Load(*ch, 0);
    Spit(CharFile(), "<Mellox Version=\"1.1.0.1\"><Chat_Log max=\"" + refused + "\"/></Mellox>");
    SettingsFile::Load(*ch, 0);
    EXPECT_EQ(Log().MaxLines(), 100) << refused;
    ASSERT_EQ(Log().Log().size(), 100u) << refused;
    EXPECT_EQ(Log().Log().front().message(), "line 50");
    EXPECT_TRUE(Reported("Settings_Load 1", "Chat_Log max=\"" + refused + "\", using 100")) << refused;
  }

  // Each element of a companion line that another tool joined counts: a
  // data file of 100 lines beside its own companion of 60 lines of 4 keeps
  // all 340 under settings that keep 1000, and the load's save writes them.
  std::string hundred = "<Mellox>";
  for (int i = 0; i < 100; ++i) hundred += "<Log message=\"kept " + std::to_string(i) + "\"/>";
  hundred += "</Mellox>";
  std::string joined = DataFile::LinesFirstLine(hundred);
  for (int i = 0; i < 240; ++i)
    joined += "<Log message=\"joined " + std::to_string(i) + "\"/>" + (i % 4 == 3 ? "\n" : "");
  Spit(DataFilePath(), hundred);
  Spit(DataFile::LinesPath(), joined);
  reports.clear();
  DataFile::Load(*ch, 0);
  Spit(CharFile(), "<Mellox Version=\"1.1.0.1\"><Chat_Log max=\"1000\"/></Mellox>");
  SettingsFile::Load(*ch, 0);
  EXPECT_EQ(Log().MaxLines(), 1000);
  ASSERT_EQ(Log().Log().size(), 340u);
  EXPECT_EQ(Log().Log().front().message(), "kept 0");
  EXPECT_EQ(Log().Log().back().message(), "joined 239");
  EXPECT_NE(Slurp(DataFilePath()).find("kept 0"), std::string::npos);
  EXPECT_TRUE(reports.empty());
}

// Every element stored in the data file and its companion is read once,
// however they are packed: several elements on one companion line (another
// tool joined them), every line end, roots joined after the data file's own
// (by hand), elements that are roots themselves (a companion joined to its
// data file), the companion's containers of corpses and item spells wherever
// they stand (in a root, nested, as a root: a joined companion line, which
// stands in for those read before it) and its global-settings lines; and the
// chat log keeps every stored line until the settings say how many (the
// limit is raised to the elements read). What the load does not read is
// passed over in the data file (unknown elements, elements inside a line's
// element or inside a container of another kind: gone at the rewrite) and
// told in the companion, which is kept aside, its chat line naming the
// first three things not read and counting the rest. A root named as a line
// that holds elements is read as the elements it holds, and told: the file
// is kept aside, its own values left out. Lines of blanks and a DOCTYPE
// whose processing instruction holds a quote or a tag are read without a
// word; what follows a NUL byte is not read, and told, on its companion
// line (however the other lines are counted) and after the data file's root.
TEST_F(DataFileTest, EveryStoredElementIsReadOnceHoweverItIsPacked) {
  const std::string kEnds[] = {"\n", "\r\n", "\r", "\r\r\n"};
  const fs::path dataAside = DataFilePath().string() + ".damaged";
  const fs::path linesAside = DataFile::LinesPath().string() + ".damaged";
  // How often each packing was tried, so the seeds keep trying them all.
  std::map<std::string, int> tried;
  for (std::uint32_t seed = 1; seed <= 200 && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    auto chance = [&](int in) { return pick(1, in) == 1; };
    auto lineEnd = [&] { return kEnds[pick(0, 3)]; };
    // What reading the files gives, in the order the load reads them.
    std::vector<std::string> messages;
    std::vector<std::int32_t> guids;
    std::vector<std::int32_t> spellIds;
    bool global = false;
    // A stored element: G, C, S or L (global-settings choice, corpse, item
    // spell, chat-log line) and the value it carries.
    struct Element {
      char kind;
      std::int32_t value;
    };
    std::int32_t made = 0;
    auto make = [&](char kind) {
      ++made;
      return Element{kind, kind == 'G' ? pick(0, 1) : made};
    };
    // The chat-log lines read from the data file, which lines written beside
    // another data file may hold again.
    std::vector<Element> dataLogs;
    bool readingData = true;
    auto read = [&](const Element& e) {
      if (e.kind == 'G') global = e.value == 1;
      if (e.kind == 'C') guids.push_back(e.value);
      if (e.kind == 'S') spellIds.push_back(e.value);
      if (e.kind == 'L') messages.push_back("line " + std::to_string(e.value));
      if (e.kind == 'L' && readingData) dataLogs.push_back(e);
    };
    // Its element, holding inside what it is given.
    auto xml = [](const Element& e, const std::string& inside = "") {
      const std::string n = std::to_string(e.value);
      const std::string name = e.kind == 'G'   ? "Global"
                               : e.kind == 'C' ? "Corpse"
                               : e.kind == 'S' ? "Item_Spell"
                                               : "Log";
      const std::string values =
          e.kind == 'G'   ? std::string(" enabled=\"") + (e.value == 1 ? "True" : "False") + "\""
          : e.kind == 'C' ? " ns=\"1.5\" ew=\"-2\" time=\"1700000000\" dungeon=\"False\" guid=\"" + n + "\" data=\"pack\""
          : e.kind == 'S' ? " id=\"" + n + "\" remaining=\"600\" target=\"Sword\""
                          : " message=\"line " + n + "\" type=\"4\" color=\"2\" tag=\"2\" date=\"17000" + n + "\"";
      return "<" + name + values + (inside.empty() ? "/>" : ">" + inside + "</" + name + ">");
    };
    const std::string kInside = "<Log message=\"inside\"/>";
    auto containerName = [](char kind) { return std::string(kind == 'C' ? "Corpses" : "Item_Spells"); };

    // The data file's elements in file order.
    std::vector<Element> elements;
    for (int i = pick(0, 160); i > 0; --i) {
      const int kind = pick(0, 19);
      elements.push_back(make(kind == 0 ? 'G' : kind <= 3 ? 'C' : kind <= 6 ? 'S' : 'L'));
    }
    // A container of the run of corpses or item spells from at on, a
    // container nested in it now and then (which adds to it); inside a root
    // also a line of another kind now and then, which the load passes over.
    std::function<std::string(char, std::size_t&, std::size_t, bool)> container =
        [&](char kind, std::size_t& at, std::size_t end, bool asRoot) {
          std::string out = "<" + containerName(kind) + ">";
          while (at < end && elements[at].kind == kind) {
            if (chance(5)) {
              tried["a container nested in a container"]++;
              out += container(kind, at, end, false);
            } else {
              read(elements[at]);
              out += xml(elements[at++]);
            }
          }
          if (!asRoot && chance(4)) {
            tried["a line of another kind inside a container"]++;
            out += kInside;
          }
          return out + "</" + containerName(kind) + ">";
        };
    // A root's children: the elements from at to end, a run of corpses or
    // item spells in a container now and then; and now and then what the
    // load passes over: a line inside a line's element, an unknown element.
    auto children = [&](std::size_t& at, std::size_t end, bool& holdsContainer) {
      std::string out;
      while (at < end) {
        out += pick(0, 1) == 0 ? "\r\t" : lineEnd();
        const Element e = elements[at];
        if ((e.kind == 'C' || e.kind == 'S') && chance(3)) {
          tried["a container inside a root"]++;
          holdsContainer = true;
          out += container(e.kind, at, end, false);
          continue;
        }
        read(e);
        ++at;
        if (chance(25)) {
          tried["an element inside a line's element"]++;
          out += xml(e, kInside);
        } else {
          out += xml(e);
        }
        if (chance(40)) {
          tried["an unknown element"]++;
          out += "<Note>" + kInside + "</Note>";
        }
      }
      return out;
    };
    // Packed as roots: the first mostly the data file's own, then, in some
    // files, roots joined after it: roots holding elements, bare elements,
    // or a companion's container line, which stands in for what came before.
    const bool joined = pick(0, 1) == 1;
    bool wrapped = false;
    std::string data;
    for (std::size_t at = 0; at < elements.size() || data.empty();) {
      const bool first = data.empty();
      if (!first) data += pick(0, 3) == 0 ? "" : lineEnd();
      if (at < elements.size() && (first ? pick(0, 4) == 0 : pick(0, 2) == 0)) {
        tried[first ? "an element as the first root" : "an element as a root"]++;
        read(elements[at]);
        data += xml(elements[at++]);
      } else if (joined && !first && chance(6)) {
        tried["a container as a root"]++;
        const char kind = at < elements.size() && elements[at].kind != 'L' && elements[at].kind != 'G'
                              ? elements[at].kind
                              : (chance(2) ? 'C' : 'S');
        (kind == 'C' ? guids : spellIds).clear();
        data += container(kind, at, elements.size(), true);
      } else {
        // A container of a run of elements: the root's children, separated
        // as a save does or as an editor leaves them.
        const std::size_t run =
            !joined ? elements.size() - at : std::min<std::size_t>(elements.size() - at, pick(0, 12));
        // Rarely a line named as one that holds elements.
        const bool wrapper = joined && run > 0 && pick(0, 149) == 0;
        wrapped = wrapped || wrapper;
        bool holdsContainer = false;
        const std::string inside = children(at, at + run, holdsContainer);
        data += (wrapper ? "<Log message=\"wrapper\">" : "<Mellox>") + inside + (wrapper ? "\r</Log>" : "\r</Mellox>");
        if (!first && !wrapper && holdsContainer) tried["a second Mellox root holding a container"]++;
      }
      if (!joined && at == elements.size()) break;
    }
    // Now and then a NUL byte after the last root, where the parse stops:
    // NULs alone (where a crash lost bytes), or before a root that is never
    // read. Told either way, and the data file kept aside.
    const bool dataNul = chance(12);
    if (dataNul) {
      tried["a NUL byte after the data file's root"]++;
      data += std::string(static_cast<std::size_t>(pick(1, 3)), '\0');
      if (chance(2)) data += lineEnd() + "<Mellox>" + xml(make('L')) + "</Mellox>";
    }
    // The companion, its first line naming this data file, then the lines
    // logged since, one or several elements on a line, every line end; the
    // last line now and then without one (another tool wrote it so). Now
    // and then the item spells', corpses' or global-settings line, which
    // stands in for what was read before it (a container nested in it adds
    // to it); rarely an element inside another, which the load does not
    // read, or a line cut off in the middle of a value between two whole
    // ones, which does not parse. Those are told and the companion kept
    // aside. Its mark's line now and then holds elements after the mark,
    // which are read as any line's; and lines written beside another data
    // file now and then stand before it, their marks holding chat-log lines
    // too: passed over when the data file holds each of them, else kept
    // aside (told) and not read.
    readingData = false;
    std::string companion;
    // Rarely a companion holds what is not read: what the load tells of it,
    // each once, in the order found; among them elements of names no rule
    // knows, each on a line of its own.
    const bool nested = chance(3);
    bool unread = false;
    std::vector<std::string> notRead;
    auto tell = [&](const std::string& what) {
      unread = true;
      if (std::find(notRead.begin(), notRead.end(), what) == notRead.end()) notRead.push_back(what);
    };
    std::vector<std::string> unknown = {"Memo", "Extra", "Misc"};
    unknown.resize(nested ? static_cast<std::size_t>(pick(0, 3)) : 0);
    // Rarely one holds lines that do not parse.
    const bool cutting = chance(6);
    bool notParsed = false;
    // Rarely lines cut short by a NUL byte, where the parse stops: the
    // elements after it are left out and told, the companion kept aside.
    const bool nulling = chance(6);
    std::int64_t cutByNul = 0;
    bool doctypeQuote = false;
    // Lines of blanks (a hand edit leaves them) are no lines.
    auto blanks = [&] {
      tried["a line of blanks"]++;
      std::string out;
      for (int n = pick(1, 4); n > 0; --n) out += chance(2) ? " " : "\t";
      return out;
    };
    std::string foreign;
    bool lacked = false;
    auto companionContainer = [&](char kind) {
      tried["a container line on the companion"]++;
      (kind == 'C' ? guids : spellIds).clear();
      std::string out = "<" + containerName(kind) + ">";
      for (int i = pick(0, 3); i > 0; --i) {
        const Element e = make(kind);
        read(e);
        if (chance(3)) {
          tried["a nested container on a companion line"]++;
          out += "<" + containerName(kind) + ">" + xml(e) + "</" + containerName(kind) + ">";
        } else {
          out += xml(e);
        }
      }
      if (nested && chance(4)) {
        tried["an element inside an element on a companion line"]++;
        tell("<Note> inside <" + containerName(kind) + ">");
        out += "<Note/>";
      }
      return out + "</" + containerName(kind) + ">";
    };
    // The elements of one line, read in their order.
    auto lineElements = [&](int on) {
      std::string out;
      for (int e = 0; e < on; ++e) {
        const int kind = pick(0, 39);
        if (kind == 0) {
          tried["a Global line on the companion"]++;
          const Element g = make('G');
          read(g);
          out += xml(g);
        } else if (kind <= 2) {
          out += companionContainer(kind == 1 ? 'C' : 'S');
        } else {
          const Element line = make('L');
          read(line);
          const bool inside = nested && chance(30);
          if (inside) {
            tried["an element inside an element on a companion line"]++;
            tell("<Log> inside <Log>");
          }
          out += xml(line, inside ? kInside : "");
        }
      }
      return out;
    };
    if (pick(0, 3) != 0) {
      if (chance(4)) {
        tried["lines written beside another data file"]++;
        const bool lacking = chance(2);
        for (int n = pick(1, 3); n > 0; --n) {
          const bool marked = chance(2);
          std::string line = marked ? "<Base size=\"1\" digest=\"0000000000000000\"/>" : "";
          for (int k = pick(marked ? 0 : 1, 3); k > 0; --k) {
            if (lacking && chance(2)) {
              lacked = true;
              line += xml(make('L'));
            } else if (!dataLogs.empty()) {
              line += xml(dataLogs[static_cast<std::size_t>(pick(0, static_cast<int>(dataLogs.size()) - 1))]);
            }
            if (marked) tried["a mark holding chat-log lines"]++;
          }
          if (!line.empty()) foreign += line + lineEnd();
          if (chance(4)) foreign += blanks() + lineEnd();
        }
        if (lacked) tried["lines beside another data file that it lacks"]++;
      }
      std::string first = DataFile::LinesFirstLine(data);
      first.pop_back();
      companion = foreign + first;
      if (chance(4)) {
        tried["elements after the mark on its line"]++;
        companion += lineElements(pick(1, 3));
      }
      companion += lineEnd();
      for (int i = pick(0, 80); i > 0; --i) {
        if (chance(15)) companion += blanks() + lineEnd();
        if (!unknown.empty() && chance(6)) {
          tried["an element no rule knows on a companion line"]++;
          tell("<" + unknown.back() + ">");
          companion += "<" + unknown.back() + "/>" + lineEnd();
          unknown.pop_back();
        }
        if (chance(25)) {
          // A DOCTYPE whose internal subset holds a processing instruction
          // that holds what would be markup outside it: passed over whole,
          // as the parser passes it over.
          const bool quote = chance(2);
          tried[quote ? "a DOCTYPE whose PI holds a quote" : "a DOCTYPE whose PI holds a tag"]++;
          doctypeQuote = doctypeQuote || quote;
          companion += (quote ? "<!DOCTYPE Log [<?pi \"?>]>" : "<!DOCTYPE Log [<?pi ]><Note/>?>]>") +
                       lineElements(pick(2, 4)) + lineEnd();
          continue;
        }
        if (nulling && chance(15)) {
          tried["a NUL byte inside a companion line"]++;
          companion += lineElements(pick(1, 2)) + std::string(static_cast<std::size_t>(pick(1, 2)), '\0');
          for (int n = chance(3) ? 0 : pick(1, 2); n > 0; --n) {
            ++cutByNul;
            companion += xml(make('L'));
          }
          companion += lineEnd();
          continue;
        }
        if (cutting && i > 1 && chance(20)) {
          tried["a line cut off in the middle of a value"]++;
          notParsed = true;
          const std::string cut = xml(make('L'));
          companion += cut.substr(0, cut.find("\"") + 3) + lineEnd();
          continue;
        }
        const int on = pick(0, 2) == 0 ? 1 : pick(2, 5);
        if (on > 1) tried["several elements on a companion line"]++;
        companion += lineElements(on);
        companion += i == 1 && pick(0, 3) == 0 ? "" : lineEnd();
      }
      if ((companion.ends_with('\n') || companion.ends_with('\r')) && chance(6)) {
        tried["blanks after the last line end"]++;
        companion += blanks();
      }
    }
    if (doctypeQuote && cutByNul > 0) tried["a line counted short beside a line cut by a NUL byte"]++;
    if (joined) tried["roots joined"]++;
    if (wrapped) tried["a root named as a line holding elements"]++;
    if (messages.size() > 100) tried["more lines than the starting limit"]++;
    // The chat log's starting limit, as at a login.
    Log().MaxLines(100);
    DataFile::LogLimitSetBySettings();
    fs::remove(dataAside);
    for (const char* n : {"", ".1", ".2"}) fs::remove(linesAside.string() + n);
    Spit(DataFilePath(), data);
    fs::remove(DataFile::LinesPath());
    if (!companion.empty()) Spit(DataFile::LinesPath(), companion);
    reports.clear();
    const std::size_t said = host_->Output().size();
    DataFile::Load(*ch, 0);

    std::vector<std::string> readLines;
    for (const LogItem& item : Log().Log()) readLines.push_back(item.message());
    EXPECT_EQ(readLines, messages);
    EXPECT_EQ(Log().MaxLines(), std::max<std::int32_t>(100, static_cast<std::int32_t>(messages.size())));
    std::vector<std::int32_t> readGuids;
    for (const CorpseRecord& c : corpses) readGuids.push_back(c.guid);
    EXPECT_EQ(readGuids, guids);
    std::vector<std::int32_t> readSpells;
    for (const ItemSpellRecord& s : spells) readSpells.push_back(s.id);
    EXPECT_EQ(readSpells, spellIds);
    EXPECT_EQ(ch->GlobalSettings->CheckedGet(), global);
    // Written whole at once with every one of them, the companion gone.
    const std::string rewritten = Slurp(DataFilePath());
    std::size_t logs = 0;
    for (std::size_t at = rewritten.find("<Log "); at != std::string::npos;
         at = rewritten.find("<Log ", at + 1))
      ++logs;
    EXPECT_EQ(logs, messages.size());
    EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
    // A file told damaged is kept aside as it was read; no other is copied.
    // So the companion goes only once all of it was read, or kept.
    auto keptAside = [&](bool damaged, const fs::path& aside, const std::string& bytes, const std::string& fault) {
      if (!damaged) {
        EXPECT_FALSE(fs::exists(aside));
        return;
      }
      EXPECT_EQ(Slurp(aside), bytes);
      EXPECT_TRUE(Reported("Data_Load", fault));
      EXPECT_TRUE(Told("Loading " + fs::path(aside).replace_extension().filename().string() + " found"));
    };
    keptAside(wrapped || dataNul, dataAside, data,
              wrapped ? "A root named Log holds elements" : "What follows a NUL byte, where the parse stops");
    EXPECT_EQ(Reported("Data_Load", "What follows a NUL byte, where the parse stops, was left out"), dataNul);
    if (dataNul) {
      EXPECT_TRUE(Told(std::string("Mellox_Data_Alpha_Bob.xml held ") +
                       (wrapped ? "values that could not be used and " : "") +
                       "what the load does not read (bytes after a NUL byte); the file as it was is kept as "
                       "Mellox_Data_Alpha_Bob.xml.damaged."));
    }
    // The companion whole when its own lines hold what is not read, and the
    // lines before them when the data file lacks what they hold.
    const bool ownFault = unread || notParsed || cutByNul > 0;
    std::multiset<std::string> expectedAside;
    std::multiset<std::string> aside;
    if (ownFault) expectedAside.insert(companion);
    if (lacked) expectedAside.insert(foreign);
    for (const char* n : {"", ".1", ".2"}) {
      if (fs::exists(linesAside.string() + n)) aside.insert(Slurp(linesAside.string() + n));
    }
    EXPECT_EQ(aside, expectedAside);
    // Every element of both files is accounted for, on each line: only
    // those after a NUL byte are left out, and told.
    EXPECT_EQ(Reported("Data_Load", "no rule reads or passes over"), cutByNul > 0);
    if (cutByNul > 0) {
      EXPECT_TRUE(Reported("Data_Load", std::to_string(cutByNul) +
                                            (cutByNul == 1 ? " element no rule reads or passes over was left out"
                                                           : " elements no rule reads or passes over were left out")));
    }
    EXPECT_FALSE(Reported("Data_Load", "counted as read"));
    EXPECT_EQ(Reported("Data_Load", "which the load does not read, was left out"), unread);
    EXPECT_EQ(Reported("Data_Load", "A line that does not parse was left out"),
              notParsed);
    // Told at this login.
    auto toldNow = [&](const std::string& text) {
      return std::any_of(host_->Output().begin() + static_cast<std::ptrdiff_t>(said), host_->Output().end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(toldNow("Loading Mellox_Data_Alpha_Bob.lines found"), ownFault);
    // Its chat line names the first three things not read, in the order
    // told, and counts the rest.
    std::vector<std::string> kinds;
    if (notParsed) kinds.emplace_back("a line that does not parse");
    kinds.insert(kinds.end(), notRead.begin(), notRead.end());
    if (cutByNul > 0) kinds.emplace_back("elements no rule reads or passes over");
    std::string named;
    for (std::size_t k = 0; k < std::min<std::size_t>(kinds.size(), 3); ++k) {
      if (k > 0) named += k + 1 == std::min<std::size_t>(kinds.size(), 4) ? " and " : ", ";
      named += kinds[k];
    }
    if (kinds.size() > 3) named += " and " + std::to_string(kinds.size() - 3) + " more";
    if (kinds.size() == 1) tried["one thing not read"]++;
    if (kinds.size() == 3) tried["exactly three things not read"]++;
    if (kinds.size() >= 4) tried["four or more things not read"]++;
    EXPECT_EQ(toldNow("Mellox_Data_Alpha_Bob.lines held what the load does not read (" + named +
                      "); the file as it was is kept as Mellox_Data_Alpha_Bob.lines.damaged"),
              ownFault)
        << named;
    EXPECT_EQ(toldNow("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file lacks (written beside "
                   "another one); those lines were kept as Mellox_Data_Alpha_Bob.lines.damaged"),
              lacked);
    if (!wrapped && !dataNul && !ownFault) {
      tried["nothing told of either file"]++;
      EXPECT_TRUE(reports.empty());
      if (!lacked) {
        EXPECT_EQ(host_->Output().size(), said);
      }
    }
  }
  if (HasFailure()) return;
  EXPECT_EQ(tried.size(), 34u) << testing::PrintToString(tried);
  for (const auto& [packing, times] : tried) EXPECT_GE(times, 5) << packing;
}

TEST_F(DataFileTest, DamagedValuesCostOnlyThemselves) {
  Spit(DataFilePath(),
       "<Mellox><Global enabled=\"perhaps\"/>"
       "<Corpse ns=\"12.5N\" ew=\"junk\" time=\"abc\" guid=\"7\" data=\"d\"/>"
       "<Log message=\"m\" type=\"99999999999\" color=\"3\"/>"
       "<Item_Spell id=\"5\" remaining=\"60\" target=\"t\"/><Other/>"
       // Times no date can hold: every tick's arithmetic on them would overflow.
       "<Corpse time=\"-9223372036854775808\" guid=\"8\"/><Corpse time=\"253402300799\" guid=\"9\"/>"
       "<Log message=\"n\" date=\"253402300800\"/></Mellox>");
  DataFile::Load(*ch, 0);
  EXPECT_FALSE(ch->GlobalSettings->CheckedGet());
  ASSERT_EQ(corpses.size(), 3u);
  EXPECT_EQ(corpses[0].NS, 12.5);
  EXPECT_EQ(corpses[0].EW, 0);
  EXPECT_EQ(corpses[0].time, 0);
  EXPECT_EQ(corpses[0].guid, 7);
  EXPECT_EQ(corpses[1].time, 0);
  EXPECT_EQ(corpses[2].time, 253402300799);  // the last second of 9999
  ASSERT_EQ(Log().Log().size(), 2u);
  EXPECT_EQ(Log().Log()[1].msgdate(), 0);
  EXPECT_TRUE(Reported("Data_Load", "Log date=\"253402300800\""));
  EXPECT_TRUE(Reported("Data_Load", "Corpse time=\"abc\", using 0 (2 times)"));
  EXPECT_EQ(Log().Log()[0].msgtype(), 0);
  EXPECT_EQ(Log().Log()[0].msgcolor(), 3);
  EXPECT_EQ(spells.size(), 1u);
  EXPECT_TRUE(Reported("Data_Load", "Global enabled=\"perhaps\""));
  EXPECT_TRUE(Reported("Data_Load", "Corpse time=\"abc\""));
  EXPECT_TRUE(Reported("Data_Load", "Log type=\"99999999999\""));
  EXPECT_EQ(Slurp(DataFilePath()).find("<Other"), std::string::npos);
}

TEST_F(DataFileTest, RepeatedFaultsAreReportedOnceWithTheirCount) {
  std::string xml = "<Mellox><Global enabled=\"maybe\"/>";
  for (int i = 0; i < 2000; ++i) xml += "<Corpse time=\"abc\" guid=\"" + std::to_string(i) + "\"/>";
  for (int i = 0; i < 3; ++i) xml += "<Log message=\"m\" type=\"x\"/>";
  xml += "</Mellox>";
  Spit(DataFilePath(), xml);
  DataFile::Load(*ch, 0);
  EXPECT_EQ(corpses.size(), 2000u);
  EXPECT_EQ(Log().Log().size(), 3u);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(reports[0].description.find("Global enabled=\"maybe\""), std::string::npos);
  EXPECT_EQ(reports[0].description.find("times)"), std::string::npos);
  EXPECT_NE(reports[1].description.find("Corpse time=\"abc\", using 0 (2000 times)"), std::string::npos);
  EXPECT_NE(reports[2].description.find("Log type=\"x\", using 0 (3 times)"), std::string::npos);
  fs::path aside = DataFilePath();
  aside += ".damaged";
  EXPECT_EQ(Slurp(aside), xml);
  EXPECT_TRUE(Told("kept as Mellox_Data_Alpha_Bob.xml.damaged"));
}

TEST_F(DataFileTest, CorruptFileIsKeptAside) {
  Spit(DataFilePath(), "<Mellox><Log message=\"half");
  // The lines stored beside it were never read: they go aside with it.
  const std::string companion =
      "<Base size=\"26\" digest=\"0123456789abcdef\"/>\n<Log message=\"only here\"/>\n";
  Spit(DataFile::LinesPath(), companion);
  DataFile::Load(*ch, 0);
  fs::path aside = DataFilePath();
  aside += ".corrupt";
  EXPECT_EQ(Slurp(aside), "<Mellox><Log message=\"half");
  EXPECT_TRUE(Told("kept as Mellox_Data_Alpha_Bob.xml.corrupt"));
  EXPECT_EQ(Slurp(DataFilePath()), "<Mellox>\r\t<Global enabled=\"False\"/>\r</Mellox>");
  fs::path linesAside = DataFile::LinesPath();
  linesAside += ".damaged";
  EXPECT_EQ(Slurp(linesAside), companion);
  EXPECT_TRUE(
      Told("Mellox_Data_Alpha_Bob.lines holds chat-log lines of a data file that could not be read; it was "
           "kept as Mellox_Data_Alpha_Bob.lines.damaged."));
}

TEST_F(DataFileTest, CompanionLinesThatWereNotAllReadAreKeptAside) {
  PlaceShippedDefaults();
  SettingsFile::Load(*ch, 0);
  ch->ChatLogEnable->CheckedLet(true);
  DataFile::Load(*ch, 0);
  for (int i = 0; i < 20; ++i) Log().AddToLog("line " + std::to_string(i), 4, 2);
  ASSERT_TRUE(DataFile::SaveNewLines(*ch));
  Log().AddToLog("stored beside", 4, 2);
  ASSERT_TRUE(DataFile::SaveNewLines(*ch));
  const std::string data = Slurp(DataFilePath());
  const std::string companion = Slurp(DataFile::LinesPath());
  ASSERT_NE(companion.find("stored beside"), std::string::npos);
  fs::path aside = DataFile::LinesPath();
  aside += ".damaged";
  // A login with these files; what it kept aside of the companion.
  auto relog = [&](const std::string& dataBytes, const std::string& lines) {
    Spit(DataFilePath(), dataBytes);
    Spit(DataFile::LinesPath(), lines);
    fs::remove(aside);
    reports.clear();
    Log().Clear();
    DataFile::Load(*ch, 0);
    EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
    return Slurp(aside);
  };

  // A line the load cannot take (added by hand) is kept with its file.
  const std::string byHand = companion + "<Note by=\"hand\"/>\n";
  EXPECT_EQ(relog(data, byHand), byHand);
  EXPECT_TRUE(Reported("Data_Load",
                       "An element <Note>, which the load does not read, was left out in Mellox_Data_Alpha_Bob.lines"));
  // Its chat line names it, as the errors file does; one inside another
  // with what holds it.
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines held what the load does not read (<Note>); the file as it was is "
                   "kept as Mellox_Data_Alpha_Bob.lines.damaged."));
  const std::string insideGlobal = companion + "<Global enabled=\"False\"><Log message=\"inside\"/></Global>\n";
  EXPECT_EQ(relog(data, insideGlobal), insideGlobal);
  EXPECT_TRUE(Reported("Data_Load", "An element <Log> inside <Global>, which the load does not read, was left out in "
                                    "Mellox_Data_Alpha_Bob.lines"));
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines held what the load does not read (<Log> inside <Global>); the file "
                   "as it was is kept as Mellox_Data_Alpha_Bob.lines.damaged."));
  const std::string merged = Slurp(DataFilePath());
  ASSERT_NE(merged.find("stored beside"), std::string::npos);

  // Elements another tool joined on one line are each read; one among them
  // that is no chat-log line costs its line's file a copy, as above.
  reports.clear();
  EXPECT_EQ(relog(data, companion + "<Log message=\"joined 1\"/><Log message=\"joined 2\"/>\n"), "");
  EXPECT_TRUE(reports.empty());
  ASSERT_GE(Log().Log().size(), 2u);
  EXPECT_EQ(Log().Log()[Log().Log().size() - 2].message(), "joined 1");
  EXPECT_EQ(Log().Log().back().message(), "joined 2");
  const std::string joinedByHand = companion + "<Log message=\"joined 3\"/><Note by=\"hand\"/>\n";
  EXPECT_EQ(relog(data, joinedByHand), joinedByHand);
  EXPECT_EQ(Log().Log().back().message(), "joined 3");
  EXPECT_TRUE(Reported("Data_Load",
                       "An element <Note>, which the load does not read, was left out in Mellox_Data_Alpha_Bob.lines"));

  // A last line with no end is read when it is a whole element (another
  // tool wrote it so); cut off in the middle it is left out, and the
  // companion as it was kept aside first.
  EXPECT_EQ(relog(data, companion.substr(0, companion.size() - 1)), "");
  EXPECT_EQ(Log().Log().back().message(), "stored beside");
  EXPECT_FALSE(Told("cut back to its last whole line"));
  const std::string torn = companion.substr(0, companion.size() - 5);
  EXPECT_EQ(relog(data, torn), torn);
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines ended in the middle of a line; it was cut back to its last whole line."));
  EXPECT_EQ(Log().Log().back().message(), "line 19");

  // So is text the game's code page lacks, or that is not UTF-8: told as in the data file.
  const std::string texts =
      companion +
      "<Log message=\"A\xE6\x97\xA5\xE2\x9C\x93\xF0\x9F\x98\x80\"/>\n<Log message=\"&#128;\"/>\n" +
      "<Log message=\"caf\xE9\"/>\n";
  EXPECT_EQ(relog(data, texts), texts);
  EXPECT_TRUE(Reported("LoadXmlFile",
                       "code page cannot hold in a text, read as \"?\" (2 times) in "
                       "Mellox_Data_Alpha_Bob.lines"));
  EXPECT_TRUE(Reported("LoadXmlFile", "not UTF-8, read as Windows-1252 in Mellox_Data_Alpha_Bob.lines"));
  EXPECT_EQ(Log().Log().back().message(), "caf\xE9");

  // Written beside another data file (this one replaced after a crash): its
  // lines are not this file's, so it is kept aside, and told once.
  const std::string other =
      "<Base size=\"1\" digest=\"0000000000000000\"/>" + companion.substr(companion.find('\n'));
  EXPECT_EQ(relog(data, other), other);
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file lacks"));
  EXPECT_EQ(Log().Log().back().message(), "line 19");
  // Unless the data file holds each of them (the game stopped before it was
  // removed after a whole write): then it is only removed.
  EXPECT_EQ(relog(merged, other), "");
  // Each of the elements joined on a line counts.
  const std::string otherJoined = other.substr(0, other.size() - 1) + "<Log message=\"only beside\"/>\n";
  EXPECT_EQ(relog(merged, otherJoined), otherJoined);
  EXPECT_EQ(std::count_if(Log().Log().begin(), Log().Log().end(),
                          [](const LogItem& item) { return item.message() == "stored beside"; }),
            1);

  // Or when the chat-log limit cut its oldest lines from the data file
  // before that whole write: the data file begins with the rest of them.
  auto element = [&](const std::string& message) {
    const std::size_t at = merged.find("<Log message=\"" + message + "\"");
    return merged.substr(at, merged.find("/>", at) + 2 - at);
  };
  auto dataWith = [&](const std::vector<std::string>& messages) {
    std::string bytes = "<Mellox>\r\t<Global enabled=\"False\"/>";
    for (const std::string& m : messages) bytes += "\r\t" + element(m);
    return bytes + "\r</Mellox>";
  };
  // A companion of those lines written beside another data file.
  auto companionOf = [&](const std::vector<std::string>& messages) {
    std::string bytes = "<Base size=\"1\" digest=\"0000000000000000\"/>\n";
    for (const std::string& m : messages) bytes += element(m) + "\n";
    return bytes;
  };
  const std::string cutLines = companionOf({"line 16", "line 17", "line 18", "line 19", "stored beside"});
  reports.clear();
  EXPECT_EQ(relog(dataWith({"line 18", "line 19", "stored beside"}), cutLines), "");
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(Log().Log().size(), 3u);
  // Not when a line older than the rest stands before them.
  EXPECT_EQ(relog(dataWith({"line 0", "line 18", "line 19", "stored beside"}), cutLines), cutLines);
  // Alike lines (spam): the data file may begin with any run of the newest.
  const std::string spam =
      companionOf({"line 16", "line 18", "line 18", "line 19", "line 18", "line 18", "line 18"});
  EXPECT_EQ(relog(dataWith({"line 18", "line 18", "line 0"}), spam), "");
  EXPECT_EQ(relog(dataWith({"line 18", "line 18", "line 19", "line 18", "line 18", "line 18", "line 17"}), spam), "");
  EXPECT_EQ(relog(dataWith({"line 19", "line 18", "line 18", "line 17"}), spam), spam);
  EXPECT_EQ(relog(dataWith({"line 17", "line 18"}), spam), spam);
  // Matching falls back along the data file's own runs, as far as it must:
  // A B A C is not held by A B A B; and X A A A B, whose newest A A B begin
  // A A B C, is. So do those runs where they are worked out: X A B A B A C B
  // is not held by A B A B A C D, and X A A B A A A B is by A A B A A A C.
  const std::string abac = companionOf({"line 16", "line 17", "line 16", "line 18"});
  EXPECT_EQ(relog(dataWith({"line 16", "line 17", "line 16", "line 17"}), abac), abac);
  EXPECT_EQ(relog(dataWith({"line 18", "line 18", "line 19", "line 17"}),
                  companionOf({"line 16", "line 18", "line 18", "line 18", "line 19"})),
            "");
  const std::string ababacb =
      companionOf({"line 0", "line 16", "line 17", "line 16", "line 17", "line 16", "line 18", "line 17"});
  EXPECT_EQ(relog(dataWith({"line 16", "line 17", "line 16", "line 17", "line 16", "line 18", "line 19"}), ababacb),
            ababacb);
  EXPECT_EQ(relog(dataWith({"line 16", "line 16", "line 17", "line 16", "line 16", "line 16", "line 18"}),
                  companionOf({"line 0", "line 16", "line 16", "line 17", "line 16", "line 16", "line 16", "line 17"})),
            "");

  // Corpses stored beside the data file (recorded while whole writes
  // failed): a data file lacking one of them does not hold the companion.
  const std::string corpse = "<Corpse ns=\"1.5\" ew=\"-2\" time=\"1700000000\" dungeon=\"False\" guid=\"7\" data=\"pack\"/>";
  const std::string corpseLines = "<Base size=\"1\" digest=\"0000000000000000\"/>\n<Corpses>" + corpse + "</Corpses>\n";
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"False\"/>\r</Mellox>", corpseLines), corpseLines);
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds corpses that its data file lacks"));
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"False\"/>\r\t" + corpse + "\r</Mellox>", corpseLines), "");
  // A container nested in that line adds to it: a corpse held only there
  // counts as well. What the load does not read (a line inside another) is
  // held by no data file.
  const std::string nestedCorpse =
      "<Base size=\"1\" digest=\"0000000000000000\"/>\n<Corpses><Corpses>" + corpse + "</Corpses></Corpses>\n";
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"False\"/>\r</Mellox>", nestedCorpse), nestedCorpse);
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"False\"/>\r\t" + corpse + "\r</Mellox>", nestedCorpse), "");
  const std::string inside =
      "<Base size=\"1\" digest=\"0000000000000000\"/>\n<Global enabled=\"False\"><Log message=\"inside\"/></Global>\n";
  const std::size_t toldBefore = host_->Output().size();
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"False\"/>\r</Mellox>", inside), inside);
  EXPECT_TRUE(std::any_of(host_->Output().begin() + static_cast<std::ptrdiff_t>(toldBefore), host_->Output().end(),
                          [](const std::string& line) {
                            return line.find("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file "
                                             "lacks") != std::string::npos;
                          }));
  // So is the global-settings choice.
  const std::string globalLines = "<Base size=\"1\" digest=\"0000000000000000\"/>\n<Global enabled=\"True\"/>\n";
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"False\"/>\r</Mellox>", globalLines), globalLines);
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds the global-settings choice that its data file lacks"));
  EXPECT_EQ(relog("<Mellox>\r\t<Global enabled=\"True\"/>\r</Mellox>", globalLines), "");

  // A companion of item spells alone: a sword's 400 seconds left are not
  // held by a data file (replaced by hand) that gives it 1000.
  const std::string swordLines =
      "<Base size=\"1\" digest=\"0000000000000000\"/>\n<Item_Spells><Item_Spell id=\"2345\" remaining=\"900\" "
      "target=\"Sword\"/></Item_Spells>\n<Item_Spells><Item_Spell id=\"2345\" remaining=\"400\" "
      "target=\"Sword\"/><Item_Spell id=\"77\" remaining=\"30\" target=\"Gem\"/></Item_Spells>\n";
  auto spellsData = [](const std::string& spellElements) {
    return "<Mellox>\r\t<Global enabled=\"False\"/>" + spellElements + "\r</Mellox>";
  };
  const std::string sword = "\r\t<Item_Spell id=\"2345\" remaining=\"";
  EXPECT_EQ(relog(spellsData(sword + "1000\" target=\"Sword\"/>"), swordLines), swordLines);
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds item spells' seconds left that its data file lacks"));
  EXPECT_EQ(relog(spellsData(""), swordLines), swordLines);
  // A whole write after it holds them counted down, or run out by then.
  EXPECT_EQ(relog(spellsData(sword + "340\" target=\"Sword\"/>"), swordLines), "");
  // In 25 seconds the gem's 30 had not run out.
  EXPECT_EQ(relog(spellsData(sword + "375\" target=\"Sword\"/>"), swordLines), swordLines);
  // In exactly 30 it had; and a write with no time since holds the very same seconds.
  EXPECT_EQ(relog(spellsData(sword + "370\" target=\"Sword\"/>"), swordLines), "");
  EXPECT_EQ(relog(spellsData(sword + "400\" target=\"Sword\"/>\r\t<Item_Spell id=\"77\" remaining=\"30\" target=\"Gem\"/>"),
                  swordLines),
            "");

  // A companion a login stored beside no data file (its whole writes
  // failed) is that login's own: the next login reads it, with no word and
  // no copy.
  fs::remove(DataFilePath());
  fs::remove(DataFile::LinesPath());
  fs::remove(aside);
  SetAtomicWriteFaultForTesting([](std::string_view stage) { return stage == "write" ? ENOSPC : 0; });
  DataFile::Load(*ch, 0);
  SetAtomicWriteFaultForTesting({});
  Log().AddToLog("beside none", 4, 2);
  ASSERT_TRUE(DataFile::SaveNewLines(*ch));
  ASSERT_FALSE(fs::exists(DataFilePath()));
  ASSERT_EQ(Slurp(DataFile::LinesPath()).rfind(DataFile::LinesFirstLine(""), 0), 0u);
  reports.clear();
  const std::size_t said = host_->Output().size();
  DataFile::Load(*ch, 0);
  EXPECT_EQ(Log().Log().back().message(), "beside none");
  EXPECT_EQ(host_->Output().size(), said);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_FALSE(fs::exists(DataFile::LinesPath()));

  // When the copy of a companion not wholly read cannot be made (no free
  // name, a full disk), no whole write removes it: each save tries again.
  Spit(aside, "taken");
  for (int n = 1; n < 100; ++n) Spit(aside.string() + "." + std::to_string(n), "taken");
  Spit(DataFilePath(), data);
  Spit(DataFile::LinesPath(), byHand);
  reports.clear();
  DataFile::Load(*ch, 0);
  EXPECT_TRUE(Reported("Data_Load", "no free name to keep Mellox_Data_Alpha_Bob.lines aside"));
  AddLogLine("logged after");
  EXPECT_FALSE(DataFile::Save(*ch));
  EXPECT_EQ(Slurp(DataFile::LinesPath()), byHand);
  fs::remove(aside.string() + ".7");
  SetAtomicWriteFaultForTesting([](std::string_view stage) { return stage == "write" ? ENOSPC : 0; });
  EXPECT_FALSE(DataFile::Save(*ch));
  EXPECT_EQ(Slurp(DataFile::LinesPath()), byHand);
  EXPECT_FALSE(fs::exists(aside.string() + ".7"));
  SetAtomicWriteFaultForTesting({});
  EXPECT_TRUE(DataFile::Save(*ch));
  EXPECT_EQ(Slurp(aside.string() + ".7"), byHand);
  EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
  EXPECT_NE(Slurp(DataFilePath()).find("logged after"), std::string::npos);

  // Likewise one written beside another data file, or beside none this
  // login read (missing, kept aside as it did not parse, or removed by the
  // user after it could not be read, lines logged meanwhile): the new lines are stored after its own, each
  // save that cannot copy it is told, and once it can the copy holds it as
  // read and the data file is written whole.
  const std::string besideUnread = "<Base size=\"9\" digest=\"0123456789abcdef\"/>\n<Log message=\"beside it\"/>\n";
  const struct {
    const char* besideWhat;
    std::function<void()> login;
    std::string asRead;
    std::string told;
  } besides[] = {
      {"another data file",
       [&] {
         Spit(DataFilePath(), data);
         Spit(DataFile::LinesPath(), other);
         DataFile::Load(*ch, 0);
       },
       other, "chat-log lines that its data file lacks (written beside another one)"},
      {"a missing data file",
       [&] {
         fs::remove(DataFilePath());
         Spit(DataFile::LinesPath(), companion);
         DataFile::Load(*ch, 0);
       },
       companion, "chat-log lines of a data file that is missing"},
      {"a data file that does not parse",
       [&] {
         Spit(DataFilePath(), "<Mellox><Log message=\"half");
         Spit(DataFile::LinesPath(), byHand);
         DataFile::Load(*ch, 0);
         EXPECT_EQ(Slurp(DataFilePath().string() + ".corrupt"), "<Mellox><Log message=\"half");
       },
       byHand, "chat-log lines of a data file that could not be read"},
      {"a data file that could not be read",
       [&] {
         fs::remove(DataFilePath());
         fs::create_directories(DataFilePath());
         Spit(DataFile::LinesPath(), besideUnread);
         DataFile::Load(*ch, 0);
         Log().AddToLog("while unreadable", 4, 2);
         EXPECT_FALSE(DataFile::SaveNewLines(*ch));
         EXPECT_TRUE(fs::is_directory(DataFilePath()));
         fs::remove(DataFilePath());
         EXPECT_FALSE(DataFile::Save(*ch));
         EXPECT_NE(Slurp(DataFile::LinesPath()).find("while unreadable", besideUnread.size()), std::string::npos);
       },
       besideUnread, "chat-log lines of a data file that could not be read"},
  };
  for (const auto& beside : besides) {
    SCOPED_TRACE(beside.besideWhat);
    reports.clear();
    beside.login();
    EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds " + beside.told +
                     " and could not be kept aside; new lines are stored after its own"));
    Log().AddToLog("beside another", 4, 2);
    EXPECT_TRUE(DataFile::SaveNewLines(*ch));
    const std::string after = Slurp(DataFile::LinesPath());
    EXPECT_EQ(after.substr(0, beside.asRead.size()), beside.asRead);
    EXPECT_NE(after.find("beside another", beside.asRead.size()), std::string::npos);
    EXPECT_FALSE(DataFile::SaveNewLines(*ch, true));
    EXPECT_FALSE(DataFile::Save(*ch));
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                            [](const Report& r) {
                              return r.procedure == "Data_Save" &&
                                     r.description.find("no free name to keep Mellox_Data_Alpha_Bob.lines aside") !=
                                         std::string::npos;
                            }),
              3);
    // The next login of the character reads what this one stored after
    // them (still with no name free), and nothing of theirs.
    reports.clear();
    DataFile::Load(*ch, 0);
    EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds " + beside.told + " and could not be kept aside"));
    const auto& log = Log().Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const LogItem& item) { return item.message() == "beside another"; }),
              1);
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const LogItem& item) {
      return item.message() == "stored beside" || item.message() == "beside it";
    }));
    Log().AddToLog("the next login", 4, 2);
    EXPECT_TRUE(DataFile::SaveNewLines(*ch));
    // Once a name is free the copy holds only their lines as read, made by
    // a save or by the login after.
    // (the login finds the data file missing then, as the whole writes failed).
    fs::remove(aside.string() + ".7");
    const bool bySave = &beside - besides < 2;
    if (bySave) {
      EXPECT_TRUE(DataFile::Save(*ch));
    } else {
      DataFile::Load(*ch, 0);
    }
    EXPECT_EQ(Slurp(aside.string() + ".7"), beside.asRead);
    EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines holds " +
                     (bySave ? beside.told : "chat-log lines of a data file that is missing") +
                     "; those lines were kept as Mellox_Data_Alpha_Bob.lines.damaged.7."));
    EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
    EXPECT_NE(Slurp(DataFilePath()).find("beside another"), std::string::npos);
    EXPECT_NE(Slurp(DataFilePath()).find("the next login"), std::string::npos);
  }
  EXPECT_NE(Slurp(DataFilePath()).find("while unreadable"), std::string::npos);

  // Lines that wait to be kept aside are the character's whose companion
  // held them: with Bob's written beside another data file and none of his
  // names free, Ann, logging in after him, keeps nothing of his and is told
  // nothing.
  ASSERT_TRUE(fs::exists(aside.string() + ".7") && fs::exists(aside.string() + ".99"));
  Spit(DataFilePath(), data);
  Spit(DataFile::LinesPath(), other);
  const std::size_t before = host_->Output().size();
  DataFile::Load(*ch, 0);
  ASSERT_TRUE(std::any_of(host_->Output().begin() + static_cast<std::ptrdiff_t>(before),
                          host_->Output().end(), [](const std::string& line) {
                            return line.find(
                                       "Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data "
                                       "file lacks (written beside another one) and could not be kept "
                                       "aside") != std::string::npos;
                          }));
  DataFile::Close();
  character = "Ann";
  DataFile::Load(*ch, 0);
  AddLogLine("Ann's own");
  EXPECT_TRUE(DataFile::Save(*ch));
  EXPECT_FALSE(fs::exists(DataFile::LinesPath().string() + ".damaged"));
  EXPECT_FALSE(Told("Mellox_Data_Alpha_Ann"));
  EXPECT_EQ(Slurp(DataFilePath()).find("stored beside"), std::string::npos);
}

// A container inside an element that is not a root (an unknown element, a
// <Mellox> inside a root, a container of the other kind, a Log) is passed
// over with what it holds, without a message, and gone at the rewrite; one
// standing in a root is read.
TEST_F(DataFileTest, AContainerInsideAnElementThatIsNoRootIsPassedOver) {
  auto corpses = [](const std::string& guid) {
    return "<Corpses><Corpse guid=\"" + guid + "\" data=\"" + guid + "\"/></Corpses>";
  };
  // Text and comments are no elements: nothing is told of them.
  Spit(DataFilePath(), "<Mellox>text<Note>" + corpses("1") + "</Note><Mellox>" + corpses("2") + "</Mellox><Item_Spells>" +
                           corpses("3") + "</Item_Spells><!-- <Log/> --><Log message=\"m\">text" + corpses("4") +
                           "</Log>" + corpses("5") + "</Mellox>");
  DataFile::Load(*ch, 0);
  ASSERT_EQ(this->corpses.size(), 1u);
  EXPECT_EQ(this->corpses[0].guid, 5);
  ASSERT_EQ(Log().Log().size(), 1u);
  EXPECT_TRUE(reports.empty());
  EXPECT_FALSE(fs::exists(DataFilePath().string() + ".damaged"));
  const std::string rewritten = Slurp(DataFilePath());
  for (const char* gone : {"guid=\"1\"", "guid=\"2\"", "guid=\"3\"", "guid=\"4\"", "Note"})
    EXPECT_EQ(rewritten.find(gone), std::string::npos) << gone;
}

// The mark naming the data file a companion's lines extend is its <Base>
// element, wherever it stands on its line. What follows it on that line is
// read as any line's elements are (or told by name, and the companion kept
// aside); what stands before it, and a mark of another data file holding
// lines, were written beside that one: passed over when this data file holds
// them, else kept aside and told.
TEST_F(DataFileTest, AMarksLineIsReadAsAnyLineIs) {
  const std::string held = "<Log message=\"held\" type=\"4\" color=\"2\" tag=\"2\" date=\"1700000000\"/>";
  const std::string data = "<Mellox>\r\t<Global enabled=\"False\"/>\r\t" + held + "\r</Mellox>";
  std::string mark = DataFile::LinesFirstLine(data);
  mark.pop_back();
  const std::string other = "<Base size=\"1\" digest=\"0000000000000000\"/>";
  const fs::path aside = DataFile::LinesPath().string() + ".damaged";
  std::size_t said = 0;
  // A login with these lines beside the data file: the lines it read.
  auto load = [&](const std::string& lines) {
    Spit(DataFilePath(), data);
    Spit(DataFile::LinesPath(), lines);
    fs::remove(aside);
    reports.clear();
    Log().Clear();
    said = host_->Output().size();
    DataFile::Load(*ch, 0);
    EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
    std::vector<std::string> read;
    for (const LogItem& item : Log().Log()) read.push_back(item.message());
    return read;
  };
  auto toldNow = [&](const std::string& text) {
    return std::any_of(host_->Output().begin() + static_cast<std::ptrdiff_t>(said), host_->Output().end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  using Lines = std::vector<std::string>;

  // This data file's mark and a line logged after it, joined on one line
  // (with a line end or none): read, with no word.
  EXPECT_EQ(load(mark + "<Log message=\"on the mark's line\"/>\n<Log message=\"after\"/>\n"),
            (Lines{"held", "on the mark's line", "after"}));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(host_->Output().size(), said);
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_EQ(load(mark + "<Log message=\"only\"/>"), (Lines{"held", "only"}));
  EXPECT_TRUE(reports.empty());

  // What the load does not read there is told by its name, and kept aside.
  const std::string note = mark + "<Note/>\n<Log message=\"after\"/>\n";
  EXPECT_EQ(load(note), (Lines{"held", "after"}));
  EXPECT_EQ(Slurp(aside), note);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(Reported("Data_Load",
                       "An element <Note>, which the load does not read, was left out in Mellox_Data_Alpha_Bob.lines"));
  EXPECT_TRUE(toldNow("Mellox_Data_Alpha_Bob.lines held what the load does not read (<Note>); the file as it was is "
                      "kept as Mellox_Data_Alpha_Bob.lines.damaged."));

  // Another data file's mark holding a line this data file lacks, before
  // this one's mark: that line is kept aside (told) and not read.
  const std::string beside = other + "<Log message=\"beside another\"/>\r\n";
  EXPECT_EQ(load(beside + mark + "\n<Log message=\"own\"/>\n"), (Lines{"held", "own"}));
  EXPECT_EQ(Slurp(aside), beside);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(toldNow("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file lacks (written beside "
                      "another one); those lines were kept as Mellox_Data_Alpha_Bob.lines.damaged."));
  // One holding a line this data file holds is passed over, with no word.
  EXPECT_EQ(load(other + held + "\n" + mark + "\n<Log message=\"own\"/>\n"), (Lines{"held", "own"}));
  EXPECT_FALSE(fs::exists(aside));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(host_->Output().size(), said);
  // With no mark of this data file after it, the whole companion is kept aside.
  EXPECT_EQ(load(beside), (Lines{"held"}));
  EXPECT_EQ(Slurp(aside), beside);
  EXPECT_TRUE(toldNow("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file lacks (written beside "
                      "another one); it was kept as Mellox_Data_Alpha_Bob.lines.damaged."));

  // A line before the mark on its line was written beside another data
  // file: kept aside with the mark's line, which what follows the mark on
  // it is still read from.
  const std::string before = "<Log message=\"before\"/>" + mark + "<Log message=\"after\"/>\n";
  EXPECT_EQ(load(before + "<Log message=\"own\"/>\n"), (Lines{"held", "after", "own"}));
  EXPECT_EQ(Slurp(aside), before);
  EXPECT_TRUE(reports.empty());

  // What a mark holds is not read: told, and the companion kept aside.
  const std::string holding = mark.substr(0, mark.size() - 2) + "><Log message=\"in the mark\"/></Base>\n" +
                              "<Log message=\"after\"/>\n";
  EXPECT_EQ(load(holding), (Lines{"held", "after"}));
  EXPECT_EQ(Slurp(aside), holding);
  EXPECT_TRUE(Reported("Data_Load", "An element <Log> inside <Base>, which the load does not read, was left out"));
  EXPECT_TRUE(toldNow("held what the load does not read (<Log> inside <Base>)"));

  // A line written beside another data file that does not parse cannot be
  // held by this one: those lines are kept aside; and so is a companion of
  // one line cut off, with no mark.
  const std::string cut = other + "\n<Log message=\"cut\n";
  EXPECT_EQ(load(cut + mark + "\n<Log message=\"own\"/>\n"), (Lines{"held", "own"}));
  EXPECT_EQ(Slurp(aside), cut);
  EXPECT_TRUE(toldNow("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file lacks (written beside "
                      "another one); those lines were kept as Mellox_Data_Alpha_Bob.lines.damaged."));
  EXPECT_EQ(load("<Log message=\"cut"), (Lines{"held"}));
  EXPECT_EQ(Slurp(aside), "<Log message=\"cut");
  EXPECT_TRUE(toldNow("Mellox_Data_Alpha_Bob.lines holds chat-log lines that its data file lacks (written beside "
                      "another one); it was kept as Mellox_Data_Alpha_Bob.lines.damaged."));

  // Beside no data file, a companion of its mark's line alone is read, and
  // the chat log's view shows it.
  fs::remove(DataFilePath());
  std::string none = DataFile::LinesFirstLine("");
  none.pop_back();
  Spit(DataFile::LinesPath(), none + "<Log message=\"beside none\" type=\"4\" color=\"2\" tag=\"2\"/>");
  Log().Clear();
  DataFile::Load(*ch, 0);
  ASSERT_EQ(Log().Log().size(), 1u);
  EXPECT_EQ(Log().Log()[0].message(), "beside none");
  EXPECT_EQ(ch->ChatLogView->Count(), 1);
  EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
}

// Many elements a companion holds that the load does not read: the errors
// file names ten and counts the rest together, and the chat line names
// three and says how many more there were.
TEST_F(DataFileTest, ManyElementsNotReadAreNamedUpToAFew) {
  DataFile::Load(*ch, 0);
  std::string lines = DataFile::LinesFirstLine(Slurp(DataFilePath()));
  for (int i = 0; i < 12; ++i) lines += "<Note" + std::to_string(i) + "/><Note" + std::to_string(i) + "/>\n";
  Spit(DataFile::LinesPath(), lines);
  reports.clear();
  DataFile::Load(*ch, 0);
  ASSERT_EQ(reports.size(), 11u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(reports[static_cast<std::size_t>(i)].description.find(
                  "An element <Note" + std::to_string(i) + ">, which the load does not read, was left out (2 times)"),
              std::string::npos);
  }
  EXPECT_NE(reports[10].description.find("Other elements the load does not read were left out (4 times)"),
            std::string::npos);
  EXPECT_TRUE(Told("Loading Mellox_Data_Alpha_Bob.lines found 24 faults"));
  EXPECT_TRUE(Told("Mellox_Data_Alpha_Bob.lines held what the load does not read (<Note0>, <Note1>, <Note2> and 8 "
                   "more); the file as it was is kept as Mellox_Data_Alpha_Bob.lines.damaged."));
}

// A companion a login removed, having found all of it in its data file, is
// gone for that login: lines logged after it begin a new one, after this
// data file's mark, which the next login reads, also when no whole write
// could be made meanwhile (a nearly full disk).
TEST_F(DataFileTest, LinesLoggedAfterACompanionWasRemovedBeginANewOne) {
  std::string data = "<Mellox>\r\t<Global enabled=\"False\"/>";
  for (int i = 0; i < 20; ++i) data += "\r\t<Log message=\"line " + std::to_string(i) + "\" type=\"4\"/>";
  data += "\r</Mellox>";
  PlaceShippedDefaults();
  SettingsFile::Load(*ch, 0);
  ch->ChatLogEnable->CheckedLet(true);
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "kept aside" : "removed");
    Spit(DataFilePath(), data);
    // Held by the data file, or lacking from it (kept aside).
    Spit(DataFile::LinesPath(), "<Base size=\"1\" digest=\"0000000000000000\"/>\n<Log message=\"" +
                                    std::string(moved ? "lacking" : "line 3") + "\" type=\"4\"/>\n");
    fs::remove(DataFile::LinesPath().string() + ".damaged");
    SetWriteRoomForTesting(600);
    DataFile::Load(*ch, 0);
    // No whole write could be made.
    EXPECT_EQ(Slurp(DataFilePath()), data);
    EXPECT_EQ(fs::exists(DataFile::LinesPath().string() + ".damaged"), moved);
    EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
    Log().AddToLog("logged after", 4, 2);
    EXPECT_TRUE(DataFile::SaveNewLines(*ch));
    SetWriteRoomForTesting(std::nullopt);
    EXPECT_EQ(Slurp(DataFile::LinesPath()).rfind(DataFile::LinesFirstLine(Slurp(DataFilePath())), 0), 0u);
    DataFile::Close();
    Log().Clear();
    DataFile::Load(*ch, 0);
    ASSERT_FALSE(Log().Log().empty());
    EXPECT_EQ(Log().Log().back().message(), "logged after");
    EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
  }
}

// A line of the companion that does not parse (cut off in the middle of a
// value, between two whole lines) is left out and told: the lines around it
// are read, and the companion as it was is kept aside before it goes.
TEST_F(DataFileTest, ACompanionLineThatDoesNotParseIsToldAndKeptAside) {
  DataFile::Load(*ch, 0);
  const std::string lines = DataFile::LinesFirstLine(Slurp(DataFilePath())) +
                            "<Log message=\"before\"/>\n<Log message=\"cut of\n<Log message=\"after\"/>\n";
  Spit(DataFile::LinesPath(), lines);
  reports.clear();
  const std::size_t said = host_->Output().size();
  DataFile::Load(*ch, 0);
  ASSERT_EQ(Log().Log().size(), 2u);
  EXPECT_EQ(Log().Log()[0].message(), "before");
  EXPECT_EQ(Log().Log()[1].message(), "after");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(Reported("Data_Load", "A line that does not parse was left out in Mellox_Data_Alpha_Bob.lines"));
  const std::vector<std::string> told(host_->Output().begin() + static_cast<std::ptrdiff_t>(said),
                                      host_->Output().end());
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[0].find("Loading Mellox_Data_Alpha_Bob.lines found 1 fault; Mellox Errors.txt describes each."),
            std::string::npos);
  EXPECT_NE(told[1].find("Mellox_Data_Alpha_Bob.lines held what the load does not read (a line that does not "
                         "parse); the file as it was is kept as Mellox_Data_Alpha_Bob.lines.damaged."),
            std::string::npos);
  EXPECT_EQ(Slurp(DataFile::LinesPath().string() + ".damaged"), lines);
  EXPECT_FALSE(fs::exists(DataFile::LinesPath()));
  EXPECT_NE(Slurp(DataFilePath()).find("after"), std::string::npos);
}

TEST_F(DataFileTest, NothingIsWrittenOverAFileThatWasNotRead) {
  // Before this login's file was read a save would wipe it.
  Spit(DataFilePath(), "<Mellox><Log message=\"keep\"/></Mellox>");
  EXPECT_FALSE(DataFile::Save(*ch));
  EXPECT_EQ(Slurp(DataFilePath()), "<Mellox><Log message=\"keep\"/></Mellox>");

  fs::remove(DataFilePath());
  fs::create_directories(DataFilePath());  // cannot be read
  const std::string companion =
      "<Base size=\"9\" digest=\"0123456789abcdef\"/>\n<Log message=\"beside it\"/>\n";
  Spit(DataFile::LinesPath(), companion);
  DataFile::Load(*ch, 0);
  // Told once; chat lines and corpses are refused quietly after that.
  PlaceShippedDefaults();
  SettingsFile::Load(*ch, 0);
  ch->ChatLogEnable->CheckedLet(true);
  for (int tick = 0; tick < 3; ++tick) {
    Log().AddToLog("refused " + std::to_string(tick), 4, 2);
    EXPECT_FALSE(DataFile::SaveNewLines(*ch, tick == 2));
    corpses.push_back({tick, 1, 2, 1700000000, false, "corpse"});
    EXPECT_FALSE(DataFile::Save(*ch));
  }
  EXPECT_EQ(std::count_if(
                host_->Output().begin(), host_->Output().end(),
                [](const std::string& l) { return l.find("Mellox_Data_Alpha_Bob") != std::string::npos; }),
            1);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(fs::is_directory(DataFilePath()));
  // Once the user removes it there is nothing to keep: the next save goes
  // ahead, and the lines beside it, never read, are kept aside first.
  fs::remove(DataFilePath());
  EXPECT_TRUE(DataFile::Save(*ch));
  EXPECT_NE(Slurp(DataFilePath()).find("<Global "), std::string::npos);
  fs::path linesAside = DataFile::LinesPath();
  linesAside += ".damaged";
  EXPECT_EQ(Slurp(linesAside), companion);

  // Nor while the lines stored beside it cannot be read: a whole write would
  // remove them.
  fs::create_directories(DataFile::LinesPath());
  DataFile::Load(*ch, 0);
  EXPECT_TRUE(Told("Could not read Mellox_Data_Alpha_Bob.lines"));
  AddLogLine("logged meanwhile");
  EXPECT_FALSE(DataFile::SaveNewLines(*ch));
  EXPECT_FALSE(DataFile::Save(*ch));
  EXPECT_TRUE(fs::is_directory(DataFile::LinesPath()));
  EXPECT_EQ(Slurp(DataFilePath()).find("logged meanwhile"), std::string::npos);
  fs::remove(DataFile::LinesPath());
  EXPECT_TRUE(DataFile::SaveNewLines(*ch));
  EXPECT_NE(Slurp(DataFilePath()).find("logged meanwhile"), std::string::npos);

  // A FIFO in either place is as unreadable as a folder, and the login does
  // not wait for a writer that never comes.
  const std::string stored = Slurp(DataFilePath());
  for (const fs::path& place : {DataFile::LinesPath(), DataFilePath()}) {
    SCOPED_TRACE(place.filename().string());
    fs::remove(place);
    const FifoInPlace fifo(place);
    const std::size_t before = host_->Output().size();
    DataFile::Load(*ch, 0);
    EXPECT_TRUE(std::any_of(host_->Output().begin() + static_cast<std::ptrdiff_t>(before), host_->Output().end(),
                            [&](const std::string& l) { return l.find("Could not read " + place.filename().string()) != std::string::npos; }));
    EXPECT_FALSE(DataFile::Save(*ch));
    EXPECT_TRUE(fs::is_fifo(place));
    if (place == DataFilePath()) continue;
    EXPECT_EQ(Slurp(DataFilePath()), stored);
  }

  // So is a FIFO, a folder or a device in the companion's place beside no
  // data file (missing, or one that could not be read and was removed
  // since): nothing of it was read, so it is said to hold nothing, and it is
  // neither moved nor written over; the data file is written once it is gone.
  const std::string couldNot =
      "Could not read Mellox_Data_Alpha_Bob.lines; it is left as it is, and the data file is not saved while it is "
      "there.";
  fs::remove(linesAside);
  for (const bool removedSince : {false, true}) {
    for (const std::string kind : {"FIFO", "folder", "device"}) {
      SCOPED_TRACE(kind + (removedSince ? " beside a data file removed since" : " beside none"));
      fs::remove_all(DataFilePath());
      const fs::path lines = DataFile::LinesPath();
      const std::size_t before = host_->Output().size();
      {
        std::optional<FifoInPlace> fifo;
        if (kind == "FIFO") fifo.emplace(lines);
        if (kind == "folder") fs::create_directories(lines);
        if (kind == "device") fs::create_symlink("/dev/null", lines);
        if (removedSince) fs::create_directories(DataFilePath());
        DataFile::Load(*ch, 0);
        AddLogLine(kind + " there");
        if (removedSince) {
          EXPECT_FALSE(DataFile::SaveNewLines(*ch));
          fs::remove(DataFilePath());
        }
        EXPECT_FALSE(DataFile::SaveNewLines(*ch));
        EXPECT_FALSE(DataFile::Save(*ch));
        const std::vector<std::string> told(host_->Output().begin() + static_cast<std::ptrdiff_t>(before),
                                            host_->Output().end());
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [&](const std::string& l) { return l.find(couldNot) != std::string::npos; }),
                  1);
        EXPECT_TRUE(std::none_of(told.begin(), told.end(),
                                 [](const std::string& l) { return l.find(" holds ") != std::string::npos; }));
        EXPECT_EQ(fs::symlink_status(lines).type(), kind == "FIFO"     ? fs::file_type::fifo
                                                    : kind == "folder" ? fs::file_type::directory
                                                                       : fs::file_type::symlink);
        EXPECT_FALSE(fs::exists(linesAside));
        EXPECT_FALSE(fs::exists(DataFilePath()));
        if (kind == "folder") fs::remove(lines);
        if (kind == "device") fs::remove(lines);
      }
      EXPECT_TRUE(DataFile::Save(*ch));
      EXPECT_NE(Slurp(DataFilePath()).find(kind + " there"), std::string::npos);
    }
  }
}

TEST_F(DataFileTest, FailedWriteKeepsTheOldFile) {
  DataFile::Load(*ch, 0);
  const std::string old = Slurp(DataFilePath());
  AddLogLine("new");
  SetAtomicWriteFaultForTesting([](std::string_view s) { return s == "rename" ? ENOSPC : 0; });
  EXPECT_FALSE(DataFile::Save(*ch));
  EXPECT_EQ(Slurp(DataFilePath()), old);
  EXPECT_TRUE(Reported("Data_Save"));
}

}  // namespace
}  // namespace mellox::test
