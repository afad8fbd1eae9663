#include "chat/LogHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chat/CellValue.h"
#include "chat/ChatLogFiles.h"
#include "chat/ChatTextHandler.h"
#include "core/Globals.h"
#include "core/Hub.h"
#include "core/TimeModule.h"
#include "core/Trap.h"
#include "core/VB.h"
#include "core/VBError.h"
#include "host/FilterHandler.h"
#include "persistence/PersistenceLinks.h"
#include "persistence/XmlFiles.h"
#include "platform/HostView.h"
#include "platform/System.h"
#include "settings_view/ControlHandler.h"

namespace mellox {

namespace {

constexpr const char* kClass = "LogHandler";
constexpr std::int32_t kViewColumn = 2;
constexpr std::int32_t kFileColumn = 4;

bool TypeIn(std::int32_t type, std::initializer_list<std::int32_t> types) {
  for (const std::int32_t t : types) {
    if (t == type) return true;
  }
  return false;
}

// The fixed patterns of the categories, compiled once.
const vb::LikePattern kYourPatron("Your patron*");
const vb::LikePattern kSayToPatron("You say to your Patron*");
const vb::LikePattern kCoVassals("[[]Co-Vassals[]]*");
const vb::LikePattern kSayToVassals("You say to your Vassals*");
const vb::LikePattern kYourVassal("Your vassal*");
const vb::LikePattern kVitae("Your experience has reduced your Vitae penalty!*");
const vb::LikePattern kDiscovered("* has discovered *");
const vb::LikePattern kBaseIsNow("Your base*is now*");

struct Category {
  std::int32_t tag;
  const char* rowName;
  bool (*test)(const std::string& line, std::int32_t type);
};

// In the order they are tried ("Vitae" before "Magic", "Stat Raises" before
// "Level"); a category whose box is off lets the line go on to later tries.
const Category kCategories[] = {
    {1, "Open Chat", [](const std::string&, std::int32_t t) { return TypeIn(t, {2, 12}); }},
    {2, "Tells", [](const std::string&, std::int32_t t) { return TypeIn(t, {3, 4}); }},
    {3, "Fellowship", [](const std::string&, std::int32_t t) { return t == 19; }},
    {4, "Patron/Covassal",
     [](const std::string& s, std::int32_t t) {
       return (t == 10 && kYourPatron.Match(s)) || (t == 11 && kSayToPatron.Match(s)) ||
              (t == 10 && kCoVassals.Match(s));
     }},
    {5, "Vassal",
     [](const std::string& s, std::int32_t t) {
       return (t == 11 && kSayToVassals.Match(s)) || (t == 10 && kYourVassal.Match(s));
     }},
    {6, "Allegiance", [](const std::string&, std::int32_t t) { return t == 18; }},
    {7, "Channels", [](const std::string&, std::int32_t t) { return TypeIn(t, {27, 28, 29, 30}); }},
    {17, "Vitae",
     [](const std::string& s, std::int32_t t) {
       return t == 7 && kVitae.Match(s);
     }},
    {8, "Magic", [](const std::string&, std::int32_t t) { return t == 7; }},
    {9, "Spellwords", [](const std::string&, std::int32_t t) { return t == 17; }},
    {10, "Combat", [](const std::string&, std::int32_t t) { return TypeIn(t, {21, 22, 6}); }},
    {11, "System", [](const std::string&, std::int32_t t) { return t == 0; }},
    {12, "Recalls", [](const std::string&, std::int32_t t) { return t == 23; }},
    {13, "Tinkers", [](const std::string&, std::int32_t t) { return t == 24; }},
    {14, "Rares", [](const std::string& s, std::int32_t t) { return t == 5 && kDiscovered.Match(s); }},
    {15, "Stat Raises", [](const std::string& s, std::int32_t t) { return t == 13 && kBaseIsNow.Match(s); }},
    {16, "Level", [](const std::string&, std::int32_t t) { return t == 13; }},
    {18, "Mellox", [](const std::string&, std::int32_t t) { return t == 32; }},
    {19, "Other", [](const std::string&, std::int32_t) { return true; }},
};

ControlHandler& Controls() {
  if (!ControlHandlerInstance) Raise(91);
  return *ControlHandlerInstance;
}

// The view colour of a chat colour code. The colour table covers the game's
// codes 0..31 only; anything else (the plug-in's own 32 among them) is shown
// in the colour the pipeline writes own lines in.
std::int32_t ViewColour(std::int32_t code) {
  if (code < 0 || code >= static_cast<std::int32_t>(ChatColors.size())) code = 5;
  return ChatColors[static_cast<std::size_t>(code)];
}

std::int64_t NowUnix() { return TimeModule::LocalToUnix(platform::Sys().Now()); }

}  // namespace

LogHandler::LogHandler() : files_(std::make_unique<ChatLogFiles>()) {
  Trap("Class_Initialize", kClass, [] { Hub::wtcw_debug("Log Handler Init"); });
  Trap("Class_Initialize", kClass, [&] {
    LogPath((std::filesystem::path(Hub::GetMyDoc()) / Hub::kGameFolderName / "Logs" / "").string());
    ChatLogFile::EnsureLogFolder(LogPath());
  });
  auto& links = Links();
  links.SetLogMaxLines = [this](std::int32_t lines) { MaxLines(lines); };
  links.LogMaxLines = [this] { return maxLines_; };
  links.InitFileLog = [this] { InitFileLog(); };
  links.ForEachLogItem = [this](const std::function<void(const LogItem&)>& visit) {
    for (const LogItem& item : log_) visit(item);
  };
  links.AddToLogFromData = [this](const std::string& message, std::int32_t msgtype, std::int32_t msgcolor,
                                  std::int32_t msgtag, std::int64_t msgdate) {
    AddToLogFromData(message, msgtype, msgcolor, msgtag, msgdate);
  };
  links.DisplayLog = [this] { DisplayLog(); };
  links.ClearLog = [this] {
    log_.clear();
    unsavedLines_ = 0;
    dataWhole_ = true;
    DisplayLog();
  };
  links.ForEachNewLogItem = [this](const std::function<void(const LogItem&)>& visit) {
    // Lines that already left the front again are not kept, so not stored.
    const auto fresh = static_cast<std::size_t>(std::min<std::int64_t>(unsavedLines_, std::ssize(log_)));
    for (auto it = log_.end() - static_cast<std::ptrdiff_t>(fresh); it != log_.end(); ++it) visit(*it);
    return !dataWhole_;
  };
  links.LogSaved = [this] {
    unsavedLines_ = 0;
    dataWhole_ = false;
  };
}

LogHandler::~LogHandler() {
  // Lines logged since the last tick would otherwise be lost.
  WriteFileLogNow();
  auto& links = Links();
  links.SetLogMaxLines = nullptr;
  links.LogMaxLines = nullptr;
  links.InitFileLog = nullptr;
  links.ForEachLogItem = nullptr;
  links.AddToLogFromData = nullptr;
  links.DisplayLog = nullptr;
  links.ClearLog = nullptr;
  links.ForEachNewLogItem = nullptr;
  links.LogSaved = nullptr;
  Trap("Class_Terminate", kClass, [] { Hub::wtcw_debug("Log Handler Terminate"); });
}

// --- File side -------------------------------------------------------------------

bool LogHandler::XmlForm() const {
  // No view (a description that did not load): no box, the text form.
  return ControlHandlerInstance && ControlHandlerInstance->ChatLogXML && ControlHandlerInstance->ChatLogXML->CheckedGet();
}

bool LogHandler::StampedForm() const {
  return ControlHandlerInstance && ControlHandlerInstance->ChatLogTimestamp &&
         ControlHandlerInstance->ChatLogTimestamp->CheckedGet();
}

// The folder is the log files' own.
const std::string& LogHandler::LogPath() const { return files_->Folder(); }

void LogHandler::LogPath(const std::string& value) { files_->Folder(value); }

std::string LogHandler::AutomaticName(bool byDate) {
  if (!FilterHandlerInstance) Raise(91);
  std::string name = FilterHandlerInstance->GetMyServer() + "_" + FilterHandlerInstance->GetMyCharName();
  if (byDate) name += "_" + vb::FormatDate(platform::Sys().Now(), "yyyy-mm-dd");
  return name;
}

std::filesystem::path LogHandler::LogFilePath(const char* extension) const {
  return std::filesystem::path(LogPath() + logfile_ + extension);
}

void LogHandler::InitFileLog() {
  // Without a name no log is pointed at: no file (no stray ".txt").
  files_->InitFileLog(XmlForm());
}

void LogHandler::FileLogging(bool value) { fileLogging_ = value; }

void LogHandler::logfile(const std::string& name, ChatLogFiles::Naming how) {
  std::string base = persistence::FileNamePart(vb::Replace(vb::Replace(name, ".txt", ""), ".xml", ""));
  // "/x log .txt" names no file at all.
  if (base.empty() && !name.empty()) Raise(52, "Bad file name or number: \"" + name + "\"");
  const bool xml = Controls().ChatLogXML->CheckedGet();
  logfile_ = std::move(base);
  files_->Point(logfile_, xml, how);
}

void LogHandler::WriteFileLog() { files_->Write(XmlForm(), StampedForm(), fileLogging_, maxLines_, false); }

void LogHandler::WriteFileLogNow() { files_->Write(XmlForm(), StampedForm(), fileLogging_, maxLines_, true); }

void LogHandler::EndFileLog(const std::string& character) {
  // A logoff tries every log once more, however long a refusing one waits;
  // the plug-in's own lines reach the files as the pipeline would log them.
  ChatLogFiles::Ending ending{XmlForm(), StampedForm(), fileLogging_, maxLines_, 0};
  if (fileLogging_) ending.noticeTag = ClassifyToFile(Hub::kOwnPrefix, ChatTextHandler::kOwnLineType);
  files_->EndLogin(character, ending);
  FileLogging(false);
  logfile_.clear();
}

void LogHandler::ResumeFileLog(const std::string& character) { files_->ResumeLogin(character); }

std::vector<LogItem> LogHandler::FileQueue() const { return files_->Waiting(); }

void LogHandler::ResetForLogin() { login_ = {}; }

void LogHandler::TellKeptLinesLost() { files_->TellKeptLinesLost(); }

// --- In-memory log -----------------------------------------------------------------

std::int32_t LogHandler::Classify(const std::string& message, std::int32_t msgtype, std::int32_t column) {
  auto& controls = Controls();
  for (std::size_t c = 0; c < std::size(kCategories); ++c) {
    const Category& category = kCategories[c];
    if (!category.test(message, msgtype)) continue;
    const std::int32_t row = optionRows_.Row(controls, controls.ChatLogOptions.get(), "ChatLog", c, category.rowName);
    if (row < 0) Raise(9);
    if (optionRows_.Flag(*controls.ChatLogOptions, column, row)) return category.tag;
  }
  return 0;
}

std::int32_t LogHandler::ClassifyToView(const std::string& message, std::int32_t msgtype) {
  std::int32_t tag = 0;
  Trap("ClassifyToView", kClass, [&] { tag = Classify(message, msgtype, kViewColumn); });
  return tag;
}

std::int32_t LogHandler::ClassifyToFile(const std::string& message, std::int32_t msgtype) {
  std::int32_t tag = 0;
  Trap("ClassifyToFile", kClass, [&] { tag = Classify(message, msgtype, kFileColumn); });
  return tag;
}

void LogHandler::AddToLog(const std::string& message, std::int32_t msgtype, std::int32_t msgcolor) {
  Trap("AddToLog", kClass, [&] {
    auto& controls = Controls();
    if (controls.ChatLogEnable->CheckedGet()) {
      const std::int32_t tag = ClassifyToView(message, msgtype);
      if (tag > 0) {
        const std::int32_t id = nextMsgId_++;
        log_.emplace_back(message, msgtype, msgcolor, NowUnix(), tag, id);
        // Lines leaving the front are counted as they go (the new line itself
        // when the limit leaves no room for it).
        std::int32_t removedRows = 0;
        bool addedRemoved = false;
        while (static_cast<std::int64_t>(log_.size()) > maxLines_ && !log_.empty()) {
          if (log_.size() == 1 && log_.front().MsgID() == id) {
            addedRemoved = true;
          } else if (DisplayItem(log_.front())) {
            ++removedRows;
          }
          log_.pop_front();
        }
        if (!addedRemoved) ++unsavedLines_;
        RequestDataSave();
        UpdateView(removedRows, addedRemoved ? nullptr : &log_.back());
      }
    }
    if (fileLogging_) {
      const std::int32_t tag = ClassifyToFile(message, msgtype);
      if (tag > 0) {
        files_->Add(LogItem(message, msgtype, msgcolor, NowUnix(), tag, 0));
      }
    }
  });
}

void LogHandler::AddToLogFromData(const std::string& message, std::int32_t msgtype, std::int32_t msgcolor,
                                  std::int32_t msgtag, std::int64_t msgdate) {
  Trap("AddToLogFromData", kClass, [&] {
    log_.emplace_back(message, msgtype, msgcolor, msgdate, msgtag, nextMsgId_++);
    CheckSize();
  });
}

void LogHandler::CheckSize() {
  Trap("CheckSize", kClass, [&] {
    while (static_cast<std::int64_t>(log_.size()) > maxLines_ && !log_.empty()) log_.pop_front();
  });
}

void LogHandler::Clear() {
  Trap("Clear", kClass, [&] {
    log_.clear();
    unsavedLines_ = 0;
    MarkDataWhole();
    DisplayLog();
  });
}

bool LogHandler::TakeDataSaveRequest() {
  const bool pending = dataSavePending_;
  dataSavePending_ = false;
  return pending;
}

// --- The view ------------------------------------------------------------------------

void LogHandler::AddViewRow(std::int32_t row, const LogItem& item) {
  auto& view = *Controls().ChatLogView;
  view.DataLet(0, row, 0, item.message());
  view.DataLet(1, row, 0, item.MsgID());
  view.ColorLet(0, row, ViewColour(item.msgcolor()));
}

void LogHandler::DisplayLog() {
  Trap("DisplayLog", kClass, [&] {
    auto& view = *Controls().ChatLogView;
    viewKnown_ = false;
    const std::int32_t scroll = view.ScrollPositionGet();
    view.Clear();
    viewRows_ = 0;
    auto show = [&](const LogItem& item) {
      if (!DisplayItem(item)) return;
      AddViewRow(view.AddRow(), item);
      ++viewRows_;
    };
    if (login_.sortAsc) {
      for (const LogItem& item : log_) show(item);
    } else {
      for (auto it = log_.rbegin(); it != log_.rend(); ++it) show(*it);
    }
    view.ScrollPositionLet(scroll);
    viewVersion_ = view.RowsVersion();
    viewKnown_ = true;
  });
}

void LogHandler::UpdateView(std::int32_t removedRows, const LogItem* added) {
  auto& view = *Controls().ChatLogView;
  if (!viewKnown_ || view.RowsVersion() != viewVersion_ || view.Count() != viewRows_) {
    DisplayLog();
    return;
  }
  const bool addRow = added != nullptr && DisplayItem(*added);
  if (removedRows == 0 && !addRow) return;

  // The same rows a full refill would give: the oldest lines are the top rows
  // in ascending order and the bottom rows otherwise.
  viewKnown_ = false;
  const std::int32_t scroll = view.ScrollPositionGet();
  for (std::int32_t i = 0; i < removedRows; ++i) {
    view.DeleteRow(login_.sortAsc ? 0 : viewRows_ - 1);
    --viewRows_;
  }
  if (addRow) {
    std::int32_t row = 0;
    if (login_.sortAsc) {
      row = view.AddRow();
    } else {
      view.InsertRow(0);
    }
    AddViewRow(row, *added);
    ++viewRows_;
  }
  view.ScrollPositionLet(scroll);
  viewVersion_ = view.RowsVersion();
  viewKnown_ = true;
}

void LogHandler::ParseSearch() {
  login_.searchTerms.clear();
  if (login_.searchString.empty()) return;
  const std::string expanded = vb::Replace(vb::Replace(login_.searchString, "+", " AND "), "|", " OR ");
  for (const std::string& alternative : vb::Split(expanded, "OR")) {
    std::vector<std::string> terms;
    for (const std::string& term : vb::Split(alternative, "AND")) terms.push_back(vb::LCase(vb::Trim(term)));
    login_.searchTerms.push_back(std::move(terms));
  }
}

bool LogHandler::Matches(const LogItem& item) const {
  if (!login_.searchString.empty()) {
    const std::string lower = vb::LCase(item.message());
    bool any = false;
    for (const auto& terms : login_.searchTerms) {
      bool all = true;
      for (const std::string& term : terms) {
        if (!term.empty() && lower.find(term) == std::string::npos) {
          all = false;
          break;
        }
      }
      if (all) {
        any = true;
        break;
      }
    }
    if (!any) return false;
  }
  if (login_.filterMode == 0) return true;
  if (login_.filterMode >= 1 && login_.filterMode <= 7) return item.msgtag() == login_.filterMode;
  return false;
}

bool LogHandler::DisplayItem(const LogItem& item) {
  bool shown = false;
  Trap("DisplayItem", kClass, [&] { shown = Matches(item); });
  return shown;
}

void LogHandler::PrintDetails(std::int32_t msgId) {
  Trap("PrintDetails", kClass, [&] {
    for (const LogItem& item : log_) {
      if (item.MsgID() != msgId) continue;
      const std::string when = vb::FormatDate(TimeModule::UnixToLocal(item.msgdate()), "General Date");
      if (!FilterHandlerInstance) Raise(91);
      FilterHandlerInstance->WriteToChatWindow("---<" + when + "> " + item.message(), item.msgcolor(), 1);
      return;
    }
  });
}

// --- Properties ----------------------------------------------------------------------

void LogHandler::SetScrollTop() { Controls().ChatLogView->ScrollPositionLet(0); }

void LogHandler::SearchString(const std::string& value) {
  login_.searchString = value;
  ParseSearch();
  DisplayLog();
}

void LogHandler::FilterMode(std::int32_t value) {
  SetScrollTop();
  login_.filterMode = value;
  DisplayLog();
}

void LogHandler::MaxLines(std::int32_t value) {
  SetScrollTop();
  maxLines_ = value;
  const std::size_t before = log_.size();
  CheckSize();
  // The lines cut off leave the stored files with the next tick's whole write.
  if (log_.size() != before) MarkDataWhole();
  DisplayLog();
}

void LogHandler::SortAsc(bool value) {
  SetScrollTop();
  login_.sortAsc = value;
  DisplayLog();
}

std::optional<std::int32_t> LogHandler::MaxLinesFromText(const std::string& text) {
  if (!vb::IsNumeric(text)) return std::nullopt;
  const double value = vb::Round(vb::CDbl(text));
  // A negative limit would keep no line at all.
  if (!std::isfinite(value) || value < 0 || value > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace mellox
