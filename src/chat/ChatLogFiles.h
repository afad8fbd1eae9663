// The chat log's file side: the logs that have lines waiting or are being
// written, one object each (ChatLogFile), the one the log's name points at,
// and the lines kept for characters' next logins. A tick walks the logs, each
// writing its own lines, so its cost grows with the new lines and the logs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatLogFile.h"
#include "chat/LogItem.h"

namespace mellox {

class ChatLogFiles {
 public:
  explicit ChatLogFiles(const std::string& folder);
  ~ChatLogFiles();
  ChatLogFiles(const ChatLogFiles&) = delete;
  ChatLogFiles& operator=(const ChatLogFiles&) = delete;

  // The log's name changed (or was set again): the log of that name is opened
  // in the form given. With follow, a rename of the automatic log (the
  // by-date box, a new day) keeps its lines; a name of another log leaves
  // the lines where they are. An empty name points at no log.
  void Point(const std::string& name, bool xml, bool follow);
  // Makes the text file of the log pointed at (see ChatLogFile::MakeTextFile).
  void InitFileLog(bool xml);
  // A line for the log pointed at; none without a name.
  void Add(const LogItem& item);
  // Every tick (now: a logoff or the game's close, which try every log at
  // once). xml: the form the box chooses now, the log pointed at's form;
  // logging: whether lines are queued; limit: the most lines a refusing log keeps.
  void Write(bool xml, bool logging, std::size_t limit, bool now);
  // A logoff of that character: every log is tried once more, the lines still
  // waiting are kept for its next login and told, the lines dropped told
  // lost; the logs and their counts end with the login.
  void EndLogin(const std::string& character);
  // That character's kept lines wait again, each for its log (the automatic
  // one's for this login's automatic log, when it has one).
  void ResumeLogin(const std::string& character);
  // The game's close: kept lines are told lost.
  void TellKeptLinesLost();
  // Every waiting line, in the order logged.
  std::vector<LogItem> Waiting() const;

  // Says a notice of the file side; lines said meanwhile are notices.
  void Tell(const std::string& text);
  // While alive, lines said are the file side's own notices.
  class Telling {
   public:
    explicit Telling(ChatLogFiles& files) : files_(files), was_(files.telling_) { files_.telling_ = true; }
    ~Telling() { files_.telling_ = was_; }
    Telling(const Telling&) = delete;
    Telling& operator=(const Telling&) = delete;

   private:
    ChatLogFiles& files_;
    bool was_;
  };

 private:
  struct Kept {
    std::string name;
    bool xml = false;
    std::deque<ChatLogFile::Line> lines;
  };
  ChatLogFile* Find(const std::string& name) const;
  ChatLogFile& Make(const std::string& name, bool xml);
  // server_character or server_character_...: a name the automatic log takes.
  static bool IsAutomatic(const std::string& name);
  // Logs no line waits for and the name no longer points at.
  void Sweep();

  const std::string& folder_;
  std::vector<std::unique_ptr<ChatLogFile>> logs_;
  ChatLogFile* current_ = nullptr;
  std::uint64_t tick_ = 0;
  std::uint64_t nextSeq_ = 0;
  bool telling_ = false;
  // A tick is walking the logs: none may go until it ends.
  bool walking_ = false;
  std::map<std::string, std::vector<Kept>> kept_;
};

}  // namespace mellox
