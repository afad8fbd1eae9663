// One chat log: a name the log command gave, or the automatic log of a server
// and character (which keeps its lines through the by-date box and the move
// to a new day). It owns the lines waiting for it and the file they go to,
// holds that file open, and keeps its own run of refusals, its count of
// dropped lines and what it told of them, so that no log's faults are told
// for another and no tick rereads a file that stays open. What it has to tell
// is taken by the set of logs, which says it and queues it for this log.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chat/LogItem.h"

namespace mellox {

// The forms a line is written in: plain or stamped text, or an XML element.
enum class LineForm : char { None, Text, StampedText, Xml };

class ChatLogFile {
 public:
  struct Line {
    LogItem item;
    // The order lines were logged in, across every log.
    std::uint64_t seq = 0;
    // Said by the file side itself about this log: written like any line,
    // but neither kept for the next login, nor counted, nor a reason to refuse.
    bool notice = false;
    // Logged while the name pointed at the automatic log: it goes wherever
    // that log's name goes, even when it waits in a file a given name shares.
    bool automatic = false;
    // The line as the file last wanted it (see Rendered); built once per form.
    std::string rendered;
    LineForm renderedAs = LineForm::None;
  };

  // folder: the log folder, owned by the set of logs (read at each use).
  ChatLogFile(const std::string& folder, std::string name, bool xml);
  ~ChatLogFile();
  ChatLogFile(const ChatLogFile&) = delete;
  ChatLogFile& operator=(const ChatLogFile&) = delete;

  const std::string& Name() const { return name_; }
  bool Xml() const { return xml_; }
  // "name.txt" or "name.xml".
  std::string FileName() const;
  const std::deque<Line>& Lines() const { return lines_; }
  // Nothing waits for the log, nor is a count of lines it lost still to be told.
  bool Idle() const { return lines_.empty() && dropped_ == 0; }
  bool Refusing() const { return refusing_; }
  // A player's line logged under a name the log command gave waits here.
  bool HoldsGivenLines() const;
  // The bytes a try of this log writes: its lines, and the whole document
  // of another program's XML log.
  std::uint64_t WaitingBytes() const;

  // Points the log at the file of that name and form and opens it at once:
  // an XML log is read (what it holds that cannot be used is told now, once),
  // a text log's file is made. Its waiting lines go there, tried at the next tick.
  void Open(const std::string& name, bool xml);
  // The form the XML box chose, for the log being written: a change (a
  // settings load) opens the file of the other form at the next write.
  void Form(bool xml);
  // Makes the text file of the log's name. When it is where the lines go, a
  // failure begins the log's run of refusals and a success ends one no
  // player's line waits for; otherwise a failure is only reported.
  void MakeTextFile(bool linesGoThere);
  // Lets go of an XML document while no line waits for the log.
  void Close();

  void Add(Line line);
  // Writes the waiting lines in one go when a try is due (at once when now):
  // a refusal keeps them, begins the run (reported and told once) unless only
  // notices wait, and puts off the next try by waitingAll, the bytes every
  // log waits with; a log that takes them ends its run. stamped: the text
  // form's time stamps.
  void Write(std::uint64_t tick, bool now, bool stamped, std::uint64_t waitingAll);
  // Drops the oldest waiting line (the limit on all waiting lines is reached),
  // counting a player's line; the first drop of a run is told.
  void DropOldest();
  // Takes another log's lines, dropped count and run: the two are one file
  // now (the other, left without lines, goes at the next sweep).
  void Take(ChatLogFile& other);
  // Takes only the automatic log's lines of another file (one a given name
  // shares): that file keeps its own lines, count and run.
  void TakeAutomatic(ChatLogFile& other);
  // The player's lines still waiting (the log's notices are left out), for
  // the logoff to keep; the log ends with the login.
  std::deque<Line> TakeLinesToKeep();
  std::int64_t Dropped() const { return dropped_; }
  // What the log has to tell of itself since last asked, oldest first.
  std::vector<std::string> TakeNotices();

  // Makes the log folder (one level) when missing; raises 76 when it cannot be
  // used or is not a whole path.
  static void EnsureLogFolder(const std::string& folder);

 private:
  struct Document;
  std::filesystem::path Path() const;
  std::filesystem::path PathOf(bool xml) const;
  // Begins the run of refusals, told once.
  void Refused();
  void EndRun();
  void Remove(std::deque<Line>::iterator at);
  // The try itself: raises what the file system raised.
  void WriteText(std::deque<Line>& batch, bool stamped);
  void WriteXml(std::deque<Line>& batch);
  // Puts bytes (a CR, lines and the root's end) in place of the file's end.
  bool AppendXml(const std::string& bytes);
  void OpenXml();
  // The bytes of a line as the form wants them, built at most once per form.
  static const std::string& Rendered(Line& line, LineForm as);
  // before, the lines as that form wants them, after: built in one go.
  static std::string Joined(std::deque<Line>& batch, LineForm as, std::string_view before, std::string_view after);

  const std::string& folder_;
  std::string name_;
  bool xml_ = false;
  std::deque<Line> lines_;
  // Bytes of the messages waiting: what puts off the tries of a refusing log.
  std::uint64_t bytes_ = 0;
  // A try is due at this tick or later (0: at once).
  std::uint64_t nextTry_ = 0;
  // A write is under way: an open asked for meanwhile closes the file once
  // it ends, and the next write opens it anew.
  bool writing_ = false;
  bool closeAfterWrite_ = false;
  bool refusing_ = false;
  bool droppingTold_ = false;
  std::int64_t dropped_ = 0;
  std::vector<std::string> notices_;
  std::unique_ptr<Document> doc_;
};

}  // namespace mellox
