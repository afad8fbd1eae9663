// Random runs of a player switching logs about while the disk fills up and
// empties, folders come and go in some files' places, days pass, characters
// log off and the game closes, checked against a model of the rules the
// README gives: a line belongs to the log the name pointed at when it was
// said (a given name's log, however it is spelt, or the automatic log, which
// takes its lines along to each new name), and goes to that log's file as
// the file is when it is written; a log that refuses keeps its lines while
// the others write theirs, is tried again later the more all logs wait for,
// and at once at a logoff and the game's close; all waiting lines together
// are limited, the oldest dropped first and each log counting its own; each
// log's run of refusals is told when it begins, when it first drops and once
// more when it ends, its notices going with its own lines only (also those
// a logoff's or the game's close's own try owes, though chat's pipeline has
// closed by then); a logoff keeps the lines still waiting for the next
// login; and what is told of the lines no file took adds up to the lines
// logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chat/ChatLogFiles.h"
#include "chat/ChatLogFixture.h"
#include "sim/SimClock.h"
#include "sim/SimPushButton.h"

namespace mellox::test {
namespace {

namespace fs = std::filesystem;

class ChatLogModelTest : public ChatLogFileTest {
 protected:
  void TearDown() override {
    ChatLogFiles::SetQueueFloorForTesting(std::nullopt);
    ChatLogFileTest::TearDown();
  }
};

// What the model knows of a waiting line: the text that identifies it in a
// file, the bytes it waits with, and whose it is.
struct MLine {
  int order = 0;
  std::string marker;
  std::size_t bytes = 0;
  bool notice = false;
  bool automatic = false;
};

struct MLog {
  std::string name;
  bool xml = false;
  std::deque<MLine> lines;
  bool refusing = false;
  bool droppingTold = false;
  std::int64_t dropped = 0;
  std::uint64_t nextTry = 0;
  std::vector<std::string> notices;
};

constexpr std::size_t kLimit = 100;
constexpr const char* kRefused = "The chat log file could not be written; its lines are kept and written as soon as it can be.";
constexpr const char* kDropping =
    "The chat log file still cannot be written; the oldest of its waiting lines are being dropped.";

std::string Lines(std::size_t count, const std::string& rest) {
  return (count == 1 ? std::string("One line") : std::to_string(count) + " lines") + " of the chat log" + rest;
}

// What identifies each line in a log file (text or XML), in order: the said
// lines' "lN", and a letter for each of the plug-in's own lines the model
// knows (the text of "written again", which carries a count), or the whole
// text of one it does not.
std::vector<std::string> Markers(const std::string& bytes) {
  static const std::vector<std::pair<std::string, std::string>> own = {
      {"The chat log file could not be written", "R"},
      {"The chat log file still cannot be written", "D"},
      {"Logging is currently in progress", "P"},
      {"Attempting to Load Default Settings", "S"},
  };
  std::vector<std::string> found;
  for (std::size_t at = 0;;) {
    const std::size_t said = bytes.find("says, \"l", at);
    const std::size_t ours = bytes.find("Mellox", at);
    if (said == std::string::npos && ours == std::string::npos) break;
    if (said < ours) {
      const std::size_t digits = bytes.find_first_not_of("0123456789", said + 8);
      found.push_back(bytes.substr(said + 7, digits - said - 7));
      at = digits;
      continue;
    }
    const std::size_t text = bytes.find(' ', ours) + 1;
    const std::size_t end = bytes.find_first_of("\r<", text);
    const std::string line = bytes.substr(text, end - text);
    at = end;
    // In an XML log the plug-in's own lines are of their own chat type.
    const std::size_t element = bytes.rfind("<Message ", ours);
    if (element != std::string::npos && bytes.find("</Message>", element) > ours &&
        bytes.compare(element, 18, "<Message type=\"32\"") != 0) {
      found.push_back("?type " + line);
      continue;
    }
    if (line.rfind("The chat log file is written again.", 0) == 0) {
      found.push_back("A:" + line);
      continue;
    }
    const auto known = std::find_if(own.begin(), own.end(), [&](const auto& o) { return line.rfind(o.first, 0) == 0; });
    found.push_back(known != own.end() ? known->second : "?" + line);
  }
  return found;
}

TEST_F(ChatLogModelTest, EveryLineLandsInItsLogsFileOnceAndInOrder) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Half the runs write the plug-in's own lines to the files too, so each
    // log's notices are seen in the file they belong to.
    const bool ownLines = seed % 2 == 0;
    // A third of the runs show the plug-in's own lines in floating window 2
    // (chat window 3) only: the notices go where the player routed them.
    const std::string ownWindow = seed % 3 == 0 ? "3" : "1";
    Fresh("", false, [&] {
      if (ownWindow == "3") EditDefaults(R"(<Output_Windows main="True" win1="False" win2="False")",
                                         R"(<Output_Windows main="False" win1="False" win2="True")");
      for (const char* row : {"Mellox", "Other"}) {
        const bool file = ownLines && std::string(row) == "Mellox";
        EditDefaults(std::string("<Chat_Log_Option name=\"") + row + "\" view=\"False\" file=\"True\"/>",
                     std::string("<Chat_Log_Option name=\"") + row + "\" view=\"False\" file=\"" +
                         (file ? "True" : "False") + "\"/>");
      }
    });
    ChatLogFiles::SetQueueFloorForTesting(0);
    fs::create_directories(Logs());
    std::size_t start = Mark();
    std::mt19937 random(seed);
    auto chance = [&](int in) { return std::uniform_int_distribution<int>(0, in - 1)(random) == 0; };

    std::list<MLog> logs;
    MLog* current = nullptr;
    bool currentAutomatic = false;
    MLog* automaticLog = nullptr;
    std::uint64_t tick = 0;
    std::map<std::string, std::vector<std::string>> written;
    struct Kept {
      std::string name;
      bool xml;
      std::deque<MLine> lines;
    };
    std::vector<Kept> kept;
    // What chat should have told, over the whole run, also across the game's restarts.
    std::size_t unusedFileErrors = 0;
    std::size_t toldRefusals = 0;
    std::size_t toldDroppings = 0;
    std::vector<std::string> toldRecoveries;
    std::size_t reported = 0;
    bool full = false;
    bool logging = false;
    bool xml = false;
    bool byDate = false;
    bool automatic = false;
    // Chat shows the plug-in's own lines (and so files take them) only while
    // a character is logged in.
    bool active = true;
    // Notices are being said: a log made meanwhile waits for the walk to end.
    bool walking = false;
    // A login's end is under way: what the logs owe is shown without the
    // pipeline (so also once chat no longer runs it) and moves no name.
    bool ending = false;
    // Every line a player's log took, and what was told of the ones that
    // never reached a file: what is told must add up to what was logged.
    std::size_t logged = 0;
    std::size_t toldLost = 0;
    int day = 8;
    int order = 0;
    int said = 0;
    auto today = [&] { return std::string("2026-12-") + (day < 10 ? "0" : "") + std::to_string(day); };
    auto automaticName = [&] { return byDate ? "Alpha_Bob_" + today() : std::string("Alpha_Bob"); };
    auto find = [&](const std::string& name) -> MLog* {
      for (MLog& log : logs) {
        if (log.name == name) return &log;
      }
      return nullptr;
    };
    auto make = [&](const std::string& name, bool form) -> MLog* { MLog log; log.name = name; log.xml = form; return &logs.emplace_back(std::move(log)); };
    auto blocked = [&](const std::string& file) { return fs::is_directory(Logs() / file); };
    auto merge = [](std::deque<MLine>& into, std::deque<MLine> from) {
      into.insert(into.end(), from.begin(), from.end());
      std::stable_sort(into.begin(), into.end(), [](const MLine& a, const MLine& b) { return a.order < b.order; });
    };
    auto bytes = [](const MLog& log) {
      std::size_t n = 0;
      for (const MLine& line : log.lines) n += line.bytes;
      return n;
    };
    auto holdsGiven = [](const MLog& log) {
      return std::any_of(log.lines.begin(), log.lines.end(), [](const MLine& l) { return !l.notice && !l.automatic; });
    };
    auto onlyNotices = [](const MLog& log) {
      return std::all_of(log.lines.begin(), log.lines.end(), [](const MLine& l) { return l.notice; });
    };
    auto sweep = [&] {
      if (walking) return;
      logs.remove_if([&](const MLog& log) {
        if (&log == current || !log.lines.empty() || log.dropped > 0) return false;
        if (&log == automaticLog) automaticLog = nullptr;
        return true;
      });
    };
    auto refuse = [&](MLog& log) {
      if (log.refusing) return;
      log.refusing = true;
      log.notices.push_back(kRefused);
    };
    auto recover = [&](MLog& log) {
      log.refusing = false;
      log.droppingTold = false;
      std::string text = "The chat log file is written again.";
      if (log.dropped == 1) text += " One of the lines that waited for it was dropped.";
      if (log.dropped > 1) text += " " + std::to_string(log.dropped) + " of the lines that waited for it were dropped.";
      log.dropped = 0;
      log.notices.push_back(text);
    };
    auto makeText = [&](MLog& log, bool linesGoThere) {
      const bool fails = blocked(log.name + ".txt");
      if (!linesGoThere) {
        if (fails) ++unusedFileErrors;
      } else if (fails) {
        if (!log.refusing) ++reported;
        refuse(log);
      } else if (log.refusing && onlyNotices(log)) {
        recover(log);
      }
    };
    std::function<void(const std::string&, bool)> point;
    // A line through the chat pipeline: the daily check first, then the log.
    std::function<void()> dailyCheck = [&] {
      if (!automatic || !byDate || !current) return;
      if (current->name.rfind("Alpha_Bob_", 0) == 0 && current->name != "Alpha_Bob_" + today()) {
        point("Alpha_Bob_" + today(), true);
      }
    };
    auto queue = [&](MLog* into, const std::string& marker, std::size_t size, bool notice) {
      if (!into) return;
      if (!notice) ++logged;
      into->lines.push_back({++order, marker, size, notice, !notice && currentAutomatic});
    };
    auto tellNotices = [&] {
      const bool outer = std::exchange(walking, true);
      for (auto it = logs.begin(); it != logs.end(); ++it) {
        MLog& log = *it;
        for (const std::string& text : std::exchange(log.notices, {})) {
          if (!active && !ending) continue;
          if (text == kRefused) ++toldRefusals;
          if (text == kDropping) ++toldDroppings;
          if (text.rfind("The chat log file is written again.", 0) == 0) toldRecoveries.push_back(text);
          if (!ending) dailyCheck();
          if (logging && ownLines) {
            const std::string marker = text == kRefused ? "R" : text == kDropping ? "D" : "A:" + text;
            queue(&log, marker, std::string("<Mellox> ").size() + text.size(), true);
          }
        }
      }
      walking = outer;
    };
    auto rename = [&](const std::string& name) -> MLog* {
      MLog* from = automaticLog;
      MLog* to = find(name);
      if (from && from != to) {
        if (!to && !holdsGiven(*from)) {
          to = from;
        } else {
          if (!to) to = make(name, xml);
          if (holdsGiven(*from)) {
            std::deque<MLine> moved;
            std::erase_if(from->lines, [&](const MLine& l) {
              if (l.notice || !l.automatic) return false;
              moved.push_back(l);
              return true;
            });
            merge(to->lines, moved);
          } else {
            merge(to->lines, std::exchange(from->lines, {}));
            to->dropped += std::exchange(from->dropped, 0);
            to->refusing = to->refusing || std::exchange(from->refusing, false);
            to->droppingTold = to->droppingTold || std::exchange(from->droppingTold, false);
            for (std::string& n : std::exchange(from->notices, {})) to->notices.push_back(n);
          }
        }
      }
      if (!to) to = make(name, xml);
      automaticLog = to;
      return to;
    };
    // how: true for the automatic log, false for a given name; same: the XML box.
    auto pointAs = [&](const std::string& name, bool asAutomatic, bool same) {
      MLog* old = current;
      if (old) old->xml = xml;
      if (name.empty()) {
        current = nullptr;
        currentAutomatic = false;
        sweep();
        return;
      }
      MLog* target = nullptr;
      if (asAutomatic) {
        target = rename(name);
        currentAutomatic = true;
      } else if (same && old && old->name == name) {
        target = old;
      } else {
        target = find(name);
        if (!target) target = make(name, xml);
        currentAutomatic = false;
      }
      current = target;
      target->name = name;
      target->xml = xml;
      target->nextTry = 0;
      if (!xml) makeText(*target, true);
      tellNotices();
      sweep();
    };
    point = [&](const std::string& name, bool asAutomatic) { pointAs(name, asAutomatic, false); };
    auto writeLog = [&](MLog& log, bool now, std::size_t waiting) {
      if (log.lines.empty() || (!now && tick < log.nextTry)) return;
      const std::string file = log.name + (log.xml ? ".xml" : ".txt");
      if (full || blocked(file)) {
        log.nextTry = tick + std::min<std::uint64_t>(1 + waiting / (256 * 1024), 8);
        if (onlyNotices(log)) return;
        if (!log.refusing) ++reported;
        refuse(log);
        return;
      }
      for (const MLine& line : log.lines) written[file].push_back(line.marker);
      log.lines.clear();
      if (log.refusing) recover(log);
    };
    auto limit = [&] {
      std::size_t total = 0;
      for (const MLog& log : logs) total += log.lines.size();
      while (total > kLimit) {
        MLog* oldest = nullptr;
        for (MLog& log : logs) {
          if (log.refusing && !log.lines.empty() && (!oldest || log.lines.front().order < oldest->lines.front().order)) {
            oldest = &log;
          }
        }
        if (!oldest) break;
        if (!oldest->lines.front().notice) ++oldest->dropped;
        oldest->lines.pop_front();
        --total;
        if (!std::exchange(oldest->droppingTold, true)) oldest->notices.push_back(kDropping);
      }
    };
    auto write = [&](bool now) {
      ++tick;
      if (current) current->xml = xml;
      std::size_t waiting = 0;
      for (const MLog& log : logs) waiting += bytes(log);
      for (MLog& log : logs) writeLog(log, now, waiting);
      limit();
      tellNotices();
      sweep();
    };
    auto say = [&](const std::string& text) {
      Say(text);
      dailyCheck();
      if (logging) queue(current, text.substr(0, text.find(' ')), ("Al says, \"" + text + "\"").size(), false);
    };
    auto readBoxes = [&] {
      xml = C().ChatLogXML->CheckedGet();
      byDate = C().ChatLogByDate->CheckedGet();
      automatic = C().ChatLogAuto->CheckedGet();
    };
    // What chat told of the logs' runs, read as the output grows (and before a restart).
    std::size_t refusedSeen = 0;
    std::size_t droppingSeen = 0;
    std::vector<std::string> againSeen;
    auto readTold = [&] {
      const auto& out = host->Output();
      for (; start < out.size(); ++start) {
        const std::string& line = out[start];
        if (line.rfind("chat 6 ", 0) == 0 && line.find(" of the chat log ") != std::string::npos &&
            line.ends_with(" lost.")) {
          const std::string head = line.substr(line.find("<Mellox> ") + 9);
          toldLost += head.rfind("One line", 0) == 0 ? 1 : std::stoul(head);
        }
        if (line.rfind("chat 5 " + ownWindow + ":", 0) != 0) continue;
        refusedSeen += line.find(kRefused) != std::string::npos;
        droppingSeen += line.find(kDropping) != std::string::npos;
        const std::size_t at = line.find("The chat log file is written again.");
        if (at == std::string::npos) continue;
        againSeen.push_back(line.substr(at));
        const std::string count = line.substr(at + std::string("The chat log file is written again.").size());
        if (count.rfind(" One of the lines", 0) == 0) {
          ++toldLost;
        } else if (!count.empty()) {
          toldLost += std::stoul(count.substr(1));
        }
      }
    };
    // A logoff, or the game's close: a tick, then every log tried at once
    // with chat already closed; the lines still waiting are kept, those
    // dropped told lost.
    auto endLogin = [&](bool close) {
      const std::size_t mark = Mark();
      if (close) {
        host->UnloadPlugin();
      } else {
        host->Character().RaiseLogoff();
      }
      write(false);
      active = false;
      // Every log tried at once; the notices that try owes are shown and go
      // to the files that took their lines, at once.
      ending = true;
      write(true);
      for (MLog& log : logs) {
        if (!log.refusing) writeLog(log, true, 0);
      }
      ending = false;
      std::multiset<std::string> expected;
      for (MLog& log : logs) {
        const std::string file = log.name + (log.xml ? ".xml" : ".txt");
        if (log.dropped > 0) {
          expected.insert(Lines(static_cast<std::size_t>(log.dropped),
                                " could not be written to " + file + (log.dropped == 1 ? " and is" : " and are") + " lost."));
        }
        std::deque<MLine> lines;
        for (const MLine& line : log.lines) {
          if (!line.notice) lines.push_back(line);
        }
        if (lines.empty()) continue;
        expected.insert(Lines(lines.size(), " could not be written to " + file +
                                                (lines.size() == 1 ? "; it is" : "; they are") +
                                                " kept for this character's next login."));
        auto same = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.name == log.name; });
        if (same != kept.end()) {
          same->lines.insert(same->lines.end(), lines.begin(), lines.end());
        } else {
          kept.push_back({log.name, log.xml, lines});
        }
      }
      if (close) {
        std::size_t count = 0;
        for (const Kept& k : kept) count += k.lines.size();
        if (count > 0) {
          expected.insert(Lines(count, " kept for Alpha_Bob could not be written and" +
                                           std::string(count == 1 ? " is" : " are") + " lost."));
        }
        kept.clear();
      }
      std::multiset<std::string> told;
      for (const std::string& line : Since(mark)) {
        const std::size_t at = line.find(" of the chat log ");
        if (at == std::string::npos || line.find("chat 6 ") != 0) continue;
        const std::size_t head = line.find("<Mellox> ") + 9;
        told.insert(line.substr(head));
      }
      EXPECT_EQ(told, expected);
      logs.clear();
      current = nullptr;
      automaticLog = nullptr;
      currentAutomatic = false;
      logging = false;
      if (close) {
        readTold();
        Start(false);
        start = 0;
        tick = 0;
        ChatLogFiles::SetQueueFloorForTesting(0);
        SetWriteRoomForTesting(full ? std::optional<std::uint64_t>(0) : std::nullopt);
        host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, day, 19, 0, 0));
      }
    };
    auto login = [&] {
      Login();
      active = true;
      readBoxes();
      if (automatic) {
        point(automaticName(), true);
        logging = true;
      }
      for (Kept& k : kept) {
        std::deque<MLine> given;
        std::deque<MLine> autoLines;
        for (const MLine& line : k.lines) (line.automatic ? autoLines : given).push_back(line);
        if (!given.empty()) {
          MLog* into = find(k.name);
          if (!into) into = make(k.name, k.xml);
          merge(into->lines, given);
        }
        if (autoLines.empty()) continue;
        MLog* into = automaticLog ? automaticLog : find(k.name);
        if (!into) into = make(k.name, k.xml);
        merge(into->lines, autoLines);
        automaticLog = into;
      }
      kept.clear();
    };
    // Files a tick told it could not read, until something other than chat and ticks happens.
    std::set<std::string> toldUnreadable;

    // The steps taken, told with a failure.
    std::string steps;
    // What the next log command names, or box toggles ('d' by date, 'a'
    // automatic), when a step chooses it rather than chance.
    std::string forcedName;
    char forcedBox = 0;
    std::function<void(int)> act = [&](int action) {
      steps += std::to_string(action) + (full ? "f " : " ");
      if (action > 4 && action != 13 && action != 17) toldUnreadable.clear();
      if (action <= 2) {
        say("l" + std::to_string(++said));
      } else if (action <= 4) {
        const std::size_t mark = Mark();
        Tick();
        write(false);
        for (const std::string& line : Since(mark)) {
          const std::size_t at = line.find("Could not read ");
          if (at == std::string::npos) continue;
          const std::string file = line.substr(at + 15, line.find(';', at) - at - 15);
          EXPECT_TRUE(toldUnreadable.insert(file).second) << "told again at a tick: " << line;
        }
      } else if (action == 5) {
        static const std::vector<std::string> names = {"foo", "bar", "Alpha_Bob_hunt", "Alpha_Bob"};
        const std::string asked = !forcedName.empty() ? std::exchange(forcedName, {})
                                  : chance(5)         ? "Alpha_Bob_" + today()
                                                      : names[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
        host->TypeText("/x log " + asked);
        steps += asked + " ";
        if (!logging) {
          point(asked, false);
          dailyCheck();
          logging = true;
        } else {
          dailyCheck();
          if (ownLines) queue(current, "P", std::string("<Mellox> Logging is currently in progress, close the current file before opening a new one").size(), false);
        }
      } else if (action == 6) {
        host->TypeText("/x log");
        logging = false;
        dailyCheck();
      } else if (action == 7) {
        xml = !xml;
        Check("Chat_Log_XML", xml);
        pointAs(current ? current->name : "", false, true);
      } else if (action == 8) {
        const char box = std::exchange(forcedBox, 0);
        if (box == 'd' || (box == 0 && chance(2))) {
          byDate = !byDate;
          Check("Chat_Log_By_Date", byDate);
          point(automaticName(), true);
        } else {
          automatic = !automatic;
          Check("Chat_Log_Auto", automatic);
          if (automatic && !logging) {
            point(automaticName(), true);
            logging = true;
          }
        }
      } else if (action == 9) {
        // A reload that sets the boxes as the file says, without their handlers.
        const std::string from = R"(<Chat_Log enabled="False" max="100" auto=")";
        std::string text = ReadText(DefaultsFile());
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = text.find(" afkmsg=", at);
        auto b = [](bool v) { return v ? std::string("True") : std::string("False"); };
        const bool a = chance(2);
        const bool x = chance(2);
        const bool d = chance(2);
        text.replace(at, end - at, from + b(a) + R"(" timestamp="False" xml=")" + b(x) + R"(" bydate=")" + b(d) + "\"");
        std::ofstream(DefaultsFile(), std::ios::binary) << text;
        host->View()->Get<sim::SimPushButton>("Reload_Default").UserPress();
        // The button says what it does first, as any line of the plug-in's.
        dailyCheck();
        if (logging && ownLines) queue(current, "S", std::string("<Mellox> Attempting to Load Default Settings").size(), false);
        readBoxes();
        if (automatic && current) {
          MLog& log = *current;
          log.xml = xml;
          makeText(log, !xml);
          // Told while the load has yet to set the rows that keep the
          // plug-in's own lines out of the files: the notice joins the log.
          for (const std::string& notice : std::exchange(log.notices, {})) {
            if (notice == kRefused) {
              ++toldRefusals;
            } else {
              toldRecoveries.push_back(notice);
            }
            dailyCheck();
            if (logging) queue(&log, notice == kRefused ? "R" : "A:" + notice, 9 + notice.size(), true);
          }
        }
      } else if (action == 10) {
        full = !full;
        SetWriteRoomForTesting(full ? std::optional<std::uint64_t>(0) : std::nullopt);
      } else if (action == 11) {
        // A folder in one file's place, or gone again.
        const std::vector<std::string> names = {"foo", "bar", "Alpha_Bob", "Alpha_Bob_hunt", "Alpha_Bob_" + today()};
        const std::string file =
            names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)] + (chance(2) ? ".xml" : ".txt");
        if (blocked(file)) {
          fs::remove(Logs() / file);
          steps += "-" + file + " ";
        } else if (!fs::exists(Logs() / file)) {
          fs::create_directory(Logs() / file);
          steps += "+" + file + " ";
        }
      } else if (action == 12) {
        // A new day, and a line that may move the name to it.
        if (day < 28) {
          host->Clock().SetLocalDate(sim::SimClock::MakeDate(2026, 12, ++day, 0, 0, 5));
          say("l" + std::to_string(++said));
        }
      } else if (action == 13) {
        // Long lines in a burst: past what puts off the tries, and past the limit.
        const std::size_t count = std::uniform_int_distribution<std::size_t>(20, 160)(random);
        const std::size_t length = std::uniform_int_distribution<std::size_t>(500, 6000)(random);
        for (std::size_t i = 0; i < count; ++i) say("l" + std::to_string(++said) + " " + std::string(length, 'x'));
      } else if (action == 14 && chance(2)) {
        // Room back for every file, or a folder gone, just before the end of the login.
        if (chance(2)) {
          for (const auto& e : fs::directory_iterator(Logs())) {
            if (e.is_directory()) fs::remove(e.path());
          }
        }
        if (chance(2)) {
          full = false;
          SetWriteRoomForTesting(std::nullopt);
        }
        endLogin(chance(3));
        login();
      } else if (action == 15) {
        Tick();
        write(false);
      } else if (action == 16) {
        // Lines said in turn to a given log named as the automatic log is or
        // may be named and to the automatic log, mostly between two ticks;
        // then the automatic log may take the other name: their waiting
        // lines interleave, and merge (or part) in one file. A burst and a
        // tick now and then make one of them drop lines before the merge.
        const std::string given = chance(2) ? "Alpha_Bob_" + today() : "Alpha_Bob";
        const int rounds = std::uniform_int_distribution<int>(1, 3)(random);
        auto lines = [&] {
          act(chance(4) ? 13 : 0);
          if (chance(4)) act(15);
        };
        for (int r = 0; r < rounds; ++r) {
          act(6);
          forcedName = given;
          act(5);
          lines();
          act(6);
          forcedBox = 'a';
          if (automatic) act(8);
          forcedBox = 'a';
          act(8);
          lines();
        }
        if (chance(2)) {
          forcedBox = 'd';
          act(8);
          lines();
        }
      } else if (action == 17) {
        // Lines up to just below, at or just past the limit while a log
        // refuses, then a tick: counts at the edges of their wording.
        std::size_t total = 0;
        bool anyRefusing = false;
        for (const MLog& log : logs) {
          total += log.lines.size();
          anyRefusing = anyRefusing || log.refusing;
        }
        const std::size_t edge = kLimit - 1 + std::uniform_int_distribution<std::size_t>(0, 2)(random);
        if (anyRefusing && logging) {
          while (total++ < edge) say("l" + std::to_string(++said));
        }
        Tick();
        write(false);
      }
    };
    for (int step = 0; step < 90; ++step) {
      // Each action's share: the disk filling up and bursts of long lines
      // come often enough for a log to refuse, drop and recover more than once.
      static constexpr int kActions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13, 13, 13, 14, 15, 15, 16, 16, 17};
      act(kActions[std::uniform_int_distribution<std::size_t>(0, std::size(kActions) - 1)(random)]);
      readTold();
      EXPECT_EQ(refusedSeen, toldRefusals) << "steps: " << steps;
      EXPECT_EQ(droppingSeen, toldDroppings) << "steps: " << steps;
      EXPECT_EQ(againSeen, toldRecoveries) << "steps: " << steps;
      if (HasFailure()) return;
    }
    full = false;
    SetWriteRoomForTesting(std::nullopt);
    for (const auto& e : fs::directory_iterator(Logs())) {
      if (e.is_directory()) fs::remove(e.path());
    }
    Tick();
    write(false);
    endLogin(false);
    login();
    Tick();
    write(false);
    for (const MLog& log : logs) EXPECT_TRUE(log.lines.empty()) << log.name;

    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(Logs())) files.insert(e.path().filename().string());
    for (const auto& [file, lines] : written) files.insert(file);
    std::size_t inFiles = 0;
    for (const std::string& file : files) {
      const std::string bytes = fs::is_regular_file(Logs() / file) ? ReadText(Logs() / file) : "";
      const std::vector<std::string> found = Markers(bytes);
      EXPECT_EQ(found, written[file]) << file << "\nsteps: " << steps;
      inFiles += static_cast<std::size_t>(std::count_if(found.begin(), found.end(), [](const std::string& m) {
        return m.front() == 'l' || m == "P" || m == "S";
      }));
    }
    readTold();
    // Apart from the model: each line logged reached a file, or was told lost
    // exactly once (at "written again", a logoff's count or the game's close).
    EXPECT_EQ(inFiles + toldLost, logged) << "steps: " << steps;
    EXPECT_EQ(refusedSeen, toldRefusals);
    EXPECT_EQ(droppingSeen, toldDroppings);
    EXPECT_EQ(againSeen, toldRecoveries);
    const auto ours = std::count_if(errors.begin(), errors.end(), [](const std::string& e) { return e.rfind("LogHandler.", 0) == 0; });
    EXPECT_EQ(static_cast<std::size_t>(ours), reported + unusedFileErrors);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace mellox::test
