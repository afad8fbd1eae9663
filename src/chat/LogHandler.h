// The chat log: recent chat lines kept in memory for the chat-log page (sorted
// into 19 categories, limited to MaxLines, searchable and filterable) and the
// queue of lines for the chat-log file.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ChatLogFiles.h"
#include "chat/ListCache.h"
#include "chat/LogItem.h"

namespace mellox {

class LogHandler {
 public:
  // Log categories (tags), in the order of the rows of the chat-log options list.
  static constexpr std::int32_t kCategoryCount = 19;

  LogHandler();
  ~LogHandler();
  LogHandler(const LogHandler&) = delete;
  LogHandler& operator=(const LogHandler&) = delete;

  // --- File side: the chat-log files (text or XML, both appended) ----------
  // Each log (a name the log command gave, or the automatic log of the
  // server and character) owns the lines waiting for it; see ChatLogFiles.

  // Makes LogPath + logfile + ".txt" (and the log folder, one level) when
  // missing. While the XML form is chosen that file is not the log's: a
  // failure is only reported; otherwise it begins the log's run of refusals.
  void InitFileLog();
  // Called every core tick: each log writes its waiting lines to its file in
  // one go. A log that refuses (a log folder or file that cannot be used, a
  // full disk) keeps its lines for a later tick (the more wait, the later,
  // up to a few seconds); the first refusal of its run is reported and told,
  // and the run is told over once the log takes its lines. While logs refuse,
  // all of them together keep only their newest lines (at least MaxLines),
  // each counting the rest of its own.
  void WriteFileLog();
  // The same, trying every log at once: a logoff and the game's close.
  void WriteFileLogNow();
  // A logoff of `character`: every log is tried once more; lines their files
  // still would not take are kept for that character's next login, never
  // left for another character; lines already dropped are told lost.
  void EndFileLog(const std::string& character);
  // A login of `character`: the lines its last logoff kept wait again, each
  // for its log (the automatic log's for this login's automatic log).
  void ResumeFileLog(const std::string& character);
  // Termination: lines still kept for a character's next login are told lost.
  void TellKeptLinesLost();
  // A login's start: the page unsearched, unfiltered and newest first.
  void ResetForLogin();

  // --- In-memory log ---------------------------------------------------------
  // Empties the log (the file queue and the id counter stay) and shows it.
  void Clear();
  // One line the pipeline showed or handled: kept when its category is ticked
  // for the view (and the log is enabled), queued when it is ticked for the
  // file and file logging is on.
  void AddToLog(const std::string& message, std::int32_t msgtype, std::int32_t msgcolor);
  // One stored line from the data file; neither saves nor redisplays.
  void AddToLogFromData(const std::string& message, std::int32_t msgtype, std::int32_t msgcolor,
                        std::int32_t msgtag, std::int64_t msgdate);
  // Refills the log view, keeping its scroll position.
  void DisplayLog();
  // Writes "---<time> message" of the line with that id to the main window.
  void PrintDetails(std::int32_t msgId);

  // Oldest line first; the list itself (the data file reads it).
  const std::deque<LogItem>& Log() const { return log_; }
  // Every line waiting for a file, in the order logged.
  std::vector<LogItem> FileQueue() const;

  const std::string& SearchString() const { return login_.searchString; }
  void SearchString(const std::string& value);
  std::int32_t FilterMode() const { return login_.filterMode; }
  void FilterMode(std::int32_t value);
  std::int32_t MaxLines() const { return maxLines_; }
  void MaxLines(std::int32_t value);
  bool SortAsc() const { return login_.sortAsc; }
  void SortAsc(bool value);
  bool FileLogging() const { return fileLogging_; }
  // Lines still waiting when it is switched off are still written to their
  // log's file; the XML document is then let go.
  void FileLogging(bool value);
  const std::string& logfile() const { return logfile_; }
  // Stores the name without any ".txt" and ".xml" in it, path separators and
  // NUL replaced by "_" so the file stays in the log folder, and opens the log
  // of that name in the current form (XML: reads the file, repairing a torn
  // end, or starts a log with the style-sheet reference; text: makes the
  // file). A name that is left empty raises error 52 and changes nothing; an
  // empty name stores "" and opens nothing. The lines waiting for the log of
  // the name go to the file opened, in its form; those of other logs stay
  // theirs. how: a name the log command gave (a log of its own, however it
  // is spelt), the automatic log's (which takes its waiting lines along), or
  // the log pointed at again (the XML box).
  void logfile(const std::string& name, ChatLogFiles::Naming how = ChatLogFiles::Naming::Given);
  // The log folder, ending in a path separator.
  const std::string& LogPath() const;
  void LogPath(const std::string& value);

  // The name automatic logging uses: server "_" character, and "_" and today
  // as "yyyy-mm-dd" when byDate.
  static std::string AutomaticName(bool byDate);
  // The log file of the current name with that extension (".txt", ".xml").
  std::filesystem::path LogFilePath(const char* extension) const;

  // The line limit typed into the page or stored in the settings: the number
  // when the text is numeric, not negative and fits a 32-bit number, else
  // nothing (such a text is treated as not numeric and leaves the limit alone).
  static std::optional<std::int32_t> MaxLinesFromText(const std::string& text);

  // --- Coalesced data-file save -------------------------------------------------
  // Logging a line only marks the data file for saving; the core tick writes
  // the lines logged since (ControlHandler.Data_SaveNewLines), logoff the
  // whole file (ControlHandler.Data_Save), and each clears the mark.
  bool DataSavePending() const { return dataSavePending_; }
  // Returns whether a save was pending and clears the mark.
  bool TakeDataSaveRequest();
  // Something else the data file holds changed (a spell cast on an item):
  // stored by the same tick as the lines, so a crash after it loses neither.
  void RequestDataSave() { dataSavePending_ = true; }

 private:
  std::int32_t ClassifyToView(const std::string& message, std::int32_t msgtype);
  std::int32_t ClassifyToFile(const std::string& message, std::int32_t msgtype);
  std::int32_t Classify(const std::string& message, std::int32_t msgtype, std::int32_t column);
  void CheckSize();
  bool DisplayItem(const LogItem& item);
  bool Matches(const LogItem& item) const;
  void ParseSearch();
  void SetScrollTop();
  // Brings the view up to date after a line entered at the end (added, null
  // when none stayed) and lines left the front of the log (removedRows of
  // them shown), touching only the rows that changed.
  void UpdateView(std::int32_t removedRows, const LogItem* added);
  void AddViewRow(std::int32_t row, const LogItem& item);
  // The log changed other than by lines at its end: only a whole data file holds it.
  void MarkDataWhole() {
    dataSavePending_ = true;
    dataWhole_ = true;
  }

  // File side: the forms the boxes choose.
  bool XmlForm() const;
  bool StampedForm() const;

  std::deque<LogItem> log_;
  std::int32_t nextMsgId_ = 0;
  // How the login shows the log on its page: replaced whole at its start.
  struct LoginState {
    std::string searchString;
    // The search split into alternatives of lower-cased terms.
    std::vector<std::vector<std::string>> searchTerms;
    std::int32_t filterMode = 0;
    bool sortAsc = false;
  };
  LoginState login_;
  std::int32_t maxLines_ = 100;
  bool fileLogging_ = false;
  std::string logfile_;
  bool dataSavePending_ = false;
  // Since the data file last took the log: lines that entered it, and
  // whether it changed otherwise.
  std::int64_t unsavedLines_ = 0;
  bool dataWhole_ = false;
  // Rows of the categories in the chat-log options list and their boxes.
  NamedRowCache optionRows_{kCategoryCount};

  // What this object last put into the view: its row count and the list's
  // row version after that. Anything else touching the rows forces a refill.
  bool viewKnown_ = false;
  std::int32_t viewRows_ = 0;
  std::uint64_t viewVersion_ = 0;

  // The logs and their files.
  std::unique_ptr<ChatLogFiles> files_;
};

}  // namespace mellox
