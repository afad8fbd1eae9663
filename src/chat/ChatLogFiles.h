// The chat log's file side: the logs that have lines waiting or are being
// written, one object each (ChatLogFile), the one the log's name points at,
// the automatic log of the server and character, and the lines kept for
// characters' next logins. A tick walks the logs, each writing its own lines,
// so its cost grows with the new lines and the logs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ChatLogFile.h"
#include "chat/LogItem.h"

namespace mellox {

class ChatLogFiles {
 public:
  // How a name came to the log: the log command gave it; the automatic log
  // took it (a login, the automatic and by-date boxes, a new day); or the
  // same name again in the form the XML box chooses.
  enum class Naming { Given, Automatic, Same };
  // While writes fail, all logs together keep at least this many of their
  // newest lines (more when the chat-log page keeps more).
  static constexpr std::size_t kQueueFloor = 10000;

  ChatLogFiles();
  ~ChatLogFiles();
  ChatLogFiles(const ChatLogFiles&) = delete;
  ChatLogFiles& operator=(const ChatLogFiles&) = delete;

  // The log folder, ending in a path separator.
  void Folder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }

  // The log's name changed (or was set again): the log of that name is opened
  // in the form given. A given name is a log of its own however it is spelt;
  // the automatic log takes the name with its waiting lines, wherever the
  // name pointed before. An empty name points at no log.
  void Point(const std::string& name, bool xml, Naming how);
  // Makes the text file of the log pointed at (see ChatLogFile::MakeTextFile).
  void InitFileLog(bool xml);
  // A line for the log pointed at (none without a name), or, while a log
  // tells of itself, that log's notice.
  void Add(const LogItem& item);
  // Every tick (now: a logoff or the game's close, which try every log at
  // once). xml: the form the box chooses now, the log pointed at's form;
  // stamped: the text form's time stamps; logging: whether lines are queued;
  // maxLines: the chat-log page's limit, which the waiting lines may reach.
  void Write(bool xml, bool stamped, bool logging, std::int32_t maxLines, bool now);
  // What a login's end writes with: the forms and limit as for Write, and
  // the tag of the plug-in's own lines in the files (0: they go to none).
  struct Ending {
    bool xml = false;
    bool stamped = false;
    bool logging = false;
    std::int32_t maxLines = 0;
    std::int32_t noticeTag = 0;
  };
  // A logoff of that character, or the game's close: every log is tried once
  // more at once; what that try owes the player (a run ended, with its
  // dropped count) is shown where the plug-in's own lines are, whether or not
  // the chat pipeline still runs, and written to the log's file when the file
  // took its lines; the lines still waiting are kept for its next login and
  // told, the lines dropped and not yet told told lost; the logs and their
  // counts end with the login.
  void EndLogin(const std::string& character, const Ending& ending);
  // That character's kept lines wait again, each for its log (the automatic
  // one's for this login's automatic log, when it has one).
  void ResumeLogin(const std::string& character);
  // The game's close: kept lines are told lost.
  void TellKeptLinesLost();
  // Every waiting line, in the order logged.
  std::vector<LogItem> Waiting() const;

  // The floor of the limit, lowered by tests that reach it.
  static void SetQueueFloorForTesting(std::optional<std::size_t> floor);

 private:
  struct Kept {
    std::string name;
    bool xml = false;
    std::deque<ChatLogFile::Line> lines;
  };
  ChatLogFile* Find(const std::string& name) const;
  ChatLogFile& Make(const std::string& name, bool xml);
  // The automatic log takes that name, its waiting lines along: the log
  // itself when no other waits under the name, else that other one.
  ChatLogFile& Rename(const std::string& name, bool xml);
  // Drops the oldest waiting lines of refusing logs beyond the limit.
  void Limit(std::size_t limit);
  // Says what each log has to tell of itself, queued for that log.
  void TellNotices();
  // Logs no line waits for and that neither the name nor the automatic log is.
  void Sweep();

  std::string folder_;
  std::vector<std::unique_ptr<ChatLogFile>> logs_;
  // The log the name points at, and whether it points at it as the automatic
  // log (set by every pointing that sets current_).
  ChatLogFile* current_ = nullptr;
  bool currentAutomatic_ = false;
  // The file the automatic log's lines go to, while it has one.
  ChatLogFile* automatic_ = nullptr;
  // The log whose notice is being said.
  ChatLogFile* about_ = nullptr;
  // A login's end is under way: notices are shown and queued by it.
  const Ending* ending_ = nullptr;
  std::uint64_t tick_ = 0;
  std::uint64_t nextSeq_ = 0;
  // A tick or a notice is walking the logs: none may go until it ends.
  bool walking_ = false;
  std::map<std::string, std::vector<Kept>> kept_;
};

}  // namespace mellox
