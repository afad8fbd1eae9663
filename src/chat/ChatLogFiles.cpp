#include "chat/ChatLogFiles.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <queue>
#include <utility>

#include "chat/ChatTextHandler.h"
#include "core/Hub.h"
#include "core/TimeModule.h"
#include "platform/System.h"

namespace mellox {

namespace {

// The head of a message about lines of the file log: "One line ...", "2 lines ...".
std::string LinesOfTheLog(std::int64_t count) {
  return count == 1 ? std::string("One line of the chat log") : std::to_string(count) + " lines of the chat log";
}

std::optional<std::size_t> g_queueFloor;

}  // namespace

ChatLogFiles::ChatLogFiles() = default;

ChatLogFiles::~ChatLogFiles() = default;

void ChatLogFiles::SetQueueFloorForTesting(std::optional<std::size_t> floor) { g_queueFloor = floor; }

ChatLogFile* ChatLogFiles::Find(const std::string& name) const {
  for (const auto& log : logs_) {
    if (log->Name() == name) return log.get();
  }
  return nullptr;
}

ChatLogFile& ChatLogFiles::Make(const std::string& name, bool xml) {
  logs_.push_back(std::make_unique<ChatLogFile>(folder_, name, xml));
  return *logs_.back();
}

void ChatLogFiles::Sweep() {
  if (walking_) return;
  std::erase_if(logs_, [&](const std::unique_ptr<ChatLogFile>& log) {
    if (log.get() == current_ || !log->Idle()) return false;
    if (log.get() == automatic_) automatic_ = nullptr;
    return true;
  });
}

void ChatLogFiles::TellNotices() {
  const bool walking = std::exchange(walking_, true);
  // By index: a log made meanwhile (a new day begun by the notice) joins at the end.
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    ChatLogFile* log = logs_[i].get();
    for (const std::string& text : log->TakeNotices()) {
      if (ending_) {
        // Not through the pipeline: a logoff closes it, and what is owed is
        // told however the logoff's steps are ordered.
        Hub::wtcw_routed(text);
        if (ending_->noticeTag > 0) {
          const LogItem item(Hub::kOwnPrefix + text, ChatTextHandler::kOwnLineType, ChatTextHandler::kOwnLineColour,
                             TimeModule::LocalToUnix(platform::Sys().Now()), ending_->noticeTag, 0);
          log->Add({item, nextSeq_++, true, false, {}, LineForm::None});
        }
        continue;
      }
      ChatLogFile* outer = std::exchange(about_, log);
      Hub::wtcw(text);
      about_ = outer;
    }
  }
  walking_ = walking;
}

ChatLogFile& ChatLogFiles::Rename(const std::string& name, bool xml) {
  ChatLogFile* from = automatic_;
  ChatLogFile* to = Find(name);
  if (from && from != to) {
    if (!to && !from->HoldsGivenLines()) {
      // The log itself goes by the new name: its lines, count and run along.
      to = from;
    } else {
      // A file is held once: the lines join the log already of that name,
      // and lines a given name logged stay in the file they were logged for.
      if (!to) to = &Make(name, xml);
      if (from->HoldsGivenLines()) {
        to->TakeAutomatic(*from);
      } else {
        to->Take(*from);
      }
    }
  }
  if (!to) to = &Make(name, xml);
  automatic_ = to;
  return *to;
}

void ChatLogFiles::Point(const std::string& name, bool xml, Naming how) {
  ChatLogFile* old = current_;
  // The log left keeps the form it was written in until now.
  if (old) old->Form(xml);
  if (name.empty()) {
    current_ = nullptr;
    Sweep();
    return;
  }
  ChatLogFile* target = nullptr;
  if (how == Naming::Automatic) {
    target = &Rename(name, xml);
    currentAutomatic_ = true;
  } else if (how == Naming::Same && old && old->Name() == name) {
    target = old;
  } else {
    target = Find(name);
    if (!target) target = &Make(name, xml);
    currentAutomatic_ = false;
  }
  current_ = target;
  target->Open(name, xml);
  TellNotices();
  Sweep();
}

void ChatLogFiles::InitFileLog(bool xml) {
  if (!current_) return;
  current_->Form(xml);
  // In the XML form the text file is no file of the log's: it is only made.
  current_->MakeTextFile(!xml);
  TellNotices();
}

void ChatLogFiles::Add(const LogItem& item) {
  // A log's notice goes with its own lines; any other line to the log named.
  ChatLogFile* into = about_ ? about_ : current_;
  if (!into) return;
  into->Add({item, nextSeq_++, about_ != nullptr, !about_ && currentAutomatic_, {}, LineForm::None});
}

void ChatLogFiles::Write(bool xml, bool stamped, bool logging, std::int32_t maxLines, bool now) {
  ++tick_;
  if (current_) current_->Form(xml);
  // A refusing log's tries are spaced by what waits in all logs, so a tick
  // costs little on average however the lines are spread over them.
  std::uint64_t waiting = 0;
  for (const auto& log : logs_) waiting += log->WaitingBytes();
  walking_ = true;
  // By index: a log made meanwhile (a new day begun by a report) joins at the end.
  for (std::size_t i = 0; i < logs_.size(); ++i) logs_[i]->Write(tick_, now, stamped, waiting);
  walking_ = false;
  Limit(std::max(static_cast<std::size_t>(std::max<std::int32_t>(maxLines, 0)), g_queueFloor.value_or(kQueueFloor)));
  TellNotices();
  // Logging stopped: the document is let go once its lines are written.
  if (!logging && current_ && current_->Lines().empty()) current_->Close();
  Sweep();
}

void ChatLogFiles::Limit(std::size_t limit) {
  std::size_t total = 0;
  for (const auto& log : logs_) total += log->Lines().size();
  if (total <= limit) return;
  // The oldest first, across the logs that refuse.
  using Front = std::pair<std::uint64_t, ChatLogFile*>;
  std::priority_queue<Front, std::vector<Front>, std::greater<>> fronts;
  for (const auto& log : logs_) {
    if (log->Refusing() && !log->Lines().empty()) fronts.emplace(log->Lines().front().seq, log.get());
  }
  while (total > limit && !fronts.empty()) {
    ChatLogFile* log = fronts.top().second;
    fronts.pop();
    log->DropOldest();
    --total;
    if (!log->Lines().empty()) fronts.emplace(log->Lines().front().seq, log);
  }
}

void ChatLogFiles::EndLogin(const std::string& character, const Ending& ending) {
  ending_ = &ending;
  Write(ending.xml, ending.stamped, ending.logging, ending.maxLines, true);
  // The notices that try owed go to the files that just took their lines; a
  // file that refuses them now is told nothing more (they are notices only).
  for (const auto& log : logs_) {
    if (!log->Refusing()) log->Write(tick_, true, ending.stamped, 0);
  }
  ending_ = nullptr;
  std::vector<std::pair<std::string, std::size_t>> keptCounts;
  std::vector<std::pair<std::string, std::int64_t>> lostCounts;
  std::vector<Kept>& keep = kept_[character];
  for (const auto& log : logs_) {
    const std::int64_t dropped = log->Dropped();
    std::deque<ChatLogFile::Line> lines = log->TakeLinesToKeep();
    if (dropped > 0) lostCounts.emplace_back(log->FileName(), dropped);
    if (lines.empty()) continue;
    keptCounts.emplace_back(log->FileName(), lines.size());
    // Lines an earlier logoff kept for the same log come first.
    const auto same = std::find_if(keep.begin(), keep.end(), [&](const Kept& k) { return k.name == log->Name(); });
    if (same != keep.end()) {
      same->lines.insert(same->lines.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    } else {
      keep.push_back({log->Name(), log->Xml(), std::move(lines)});
    }
  }
  if (keep.empty()) kept_.erase(character);
  logs_.clear();
  current_ = nullptr;
  automatic_ = nullptr;
  for (const auto& [file, count] : keptCounts) {
    Hub::wtcw_error(LinesOfTheLog(static_cast<std::int64_t>(count)) + " could not be written to " + file +
                    (count == 1 ? "; it is" : "; they are") + " kept for this character's next login.");
  }
  for (const auto& [file, count] : lostCounts) {
    Hub::wtcw_error(LinesOfTheLog(count) + " could not be written to " + file + (count == 1 ? " and is" : " and are") +
                    " lost.");
  }
}

void ChatLogFiles::ResumeLogin(const std::string& character) {
  const auto it = kept_.find(character);
  if (it == kept_.end()) return;
  std::vector<Kept> kept = std::move(it->second);
  kept_.erase(it);
  for (Kept& k : kept) {
    ChatLogFile given(folder_, k.name, k.xml);
    ChatLogFile automatic(folder_, k.name, k.xml);
    for (ChatLogFile::Line& line : k.lines) (line.automatic ? automatic : given).Add(std::move(line));
    auto into = [&](ChatLogFile* log) -> ChatLogFile& { return log ? *log : Make(k.name, k.xml); };
    if (!given.Idle()) into(Find(k.name)).Take(given);
    if (automatic.Idle()) continue;
    // The automatic log's lines go to this login's automatic log; without
    // one, that log waits under its old name until it takes another.
    ChatLogFile& log = into(automatic_ ? automatic_ : Find(k.name));
    log.Take(automatic);
    automatic_ = &log;
  }
}

void ChatLogFiles::TellKeptLinesLost() {
  for (const auto& [character, logs] : kept_) {
    std::size_t count = 0;
    for (const Kept& k : logs) count += k.lines.size();
    Hub::wtcw_error(LinesOfTheLog(static_cast<std::int64_t>(count)) + " kept for " + character +
                    " could not be written and" + (count == 1 ? " is" : " are") + " lost.");
  }
  kept_.clear();
}

std::vector<LogItem> ChatLogFiles::Waiting() const {
  std::vector<const ChatLogFile::Line*> lines;
  for (const auto& log : logs_) {
    for (const ChatLogFile::Line& line : log->Lines()) lines.push_back(&line);
  }
  std::sort(lines.begin(), lines.end(), [](const auto* a, const auto* b) { return a->seq < b->seq; });
  std::vector<LogItem> items;
  items.reserve(lines.size());
  for (const auto* line : lines) items.push_back(line->item);
  return items;
}

}  // namespace mellox
