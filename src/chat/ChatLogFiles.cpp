#include "chat/ChatLogFiles.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/Globals.h"
#include "core/Hub.h"
#include "host/FilterHandler.h"
#include "persistence/XmlFiles.h"

namespace mellox {

namespace {

// The head of a message about lines of the file log: "One line ...", "2 lines ...".
std::string LinesOfTheLog(std::int64_t count) {
  return count == 1 ? std::string("One line of the chat log") : std::to_string(count) + " lines of the chat log";
}

}  // namespace

ChatLogFiles::ChatLogFiles(const std::string& folder) : folder_(folder) {}

ChatLogFiles::~ChatLogFiles() = default;

ChatLogFile* ChatLogFiles::Find(const std::string& name) const {
  for (const auto& log : logs_) {
    if (log->Name() == name) return log.get();
  }
  return nullptr;
}

ChatLogFile& ChatLogFiles::Make(const std::string& name, bool xml) {
  logs_.push_back(std::make_unique<ChatLogFile>(*this, folder_, name, xml));
  return *logs_.back();
}

bool ChatLogFiles::IsAutomatic(const std::string& name) {
  if (!FilterHandlerInstance) return false;
  const std::string base =
      persistence::FileNamePart(FilterHandlerInstance->GetMyServer() + "_" + FilterHandlerInstance->GetMyCharName());
  return name == base || name.starts_with(base + "_");
}

void ChatLogFiles::Sweep() {
  if (walking_) return;
  std::erase_if(logs_, [&](const std::unique_ptr<ChatLogFile>& log) { return log.get() != current_ && log->Idle(); });
}

void ChatLogFiles::Tell(const std::string& text) {
  const Telling telling(*this);
  Hub::wtcw(text);
}

void ChatLogFiles::Point(const std::string& name, bool xml, bool follow) {
  const Telling telling(*this);
  ChatLogFile* old = current_;
  // The log left keeps the form it was written in until now.
  if (old) old->Form(xml);
  if (name.empty()) {
    current_ = nullptr;
    Sweep();
    return;
  }
  ChatLogFile* target = Find(name);
  if (follow && old && old != target && IsAutomatic(old->Name()) && IsAutomatic(name)) {
    // The automatic log under its other name: its lines go along (into the
    // log already of that name, when there is one: a file is held once).
    if (target) {
      target->Take(*old);
    } else {
      target = old;
    }
  }
  if (!target) target = &Make(name, xml);
  current_ = target;
  target->Open(name, xml);
  Sweep();
}

void ChatLogFiles::InitFileLog(bool xml) {
  if (!current_) return;
  const Telling telling(*this);
  current_->Form(xml);
  // In the XML form the text file is no file of the log's: it is only made.
  current_->MakeTextFile(!xml);
}

void ChatLogFiles::Add(const LogItem& item) {
  // Without a name there is no file.
  if (!current_) return;
  current_->Add({item, nextSeq_++, telling_, {}, 0});
}

void ChatLogFiles::Write(bool xml, bool logging, std::size_t limit, bool now) {
  ++tick_;
  const Telling telling(*this);
  if (current_) current_->Form(xml);
  walking_ = true;
  // By index: a log made meanwhile (a new day begun by a report) joins at the end.
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    logs_[i]->Write(tick_, now);
    logs_[i]->Limit(limit);
  }
  walking_ = false;
  // Logging stopped: the document is let go once its lines are written.
  if (!logging && current_ && current_->Idle()) current_->Close();
  Sweep();
}

void ChatLogFiles::EndLogin(const std::string& character) {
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
    ChatLogFile* into = Find(k.name);
    if (!into && current_ && IsAutomatic(k.name) && IsAutomatic(current_->Name())) into = current_;
    if (!into) into = &Make(k.name, k.xml);
    ChatLogFile back(*this, folder_, k.name, k.xml);
    for (ChatLogFile::Line& line : k.lines) back.Add(std::move(line));
    into->Take(back);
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
