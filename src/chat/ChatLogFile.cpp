#include "chat/ChatLogFile.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "chat/XmlLogEnd.h"
#include "core/AtomicFile.h"
#include "core/Globals.h"
#include "core/Hub.h"
#include "core/ReadOnlyFile.h"
#include "core/TimeModule.h"
#include "core/Trap.h"
#include "core/VB.h"
#include "core/VBError.h"
#include "persistence/LoadDamage.h"
#include "persistence/XmlFiles.h"

namespace mellox {

// The XML log as opened. The text log needs none: each write appends to the file.
struct ChatLogFile::Document {
  // Another program's log, written whole at every write: the document and the
  // element new lines go into.
  pugi::xml_document document;
  pugi::xml_node root;
  // No file yet (or one that could not be read, which the save then refuses):
  // the first write saves the plug-in's own layout whole, the next ones append.
  bool fresh = false;
  // Set while the file holds exactly this many bytes in the plug-in's own
  // layout, ending in appendEnd: new lines then go in place of that end, and
  // the file is never rewritten.
  std::optional<std::uint64_t> appendSize;
  // What follows the last whole line: the CR and the root's end tag, or a torn
  // line the repair could not yet cut back.
  std::string appendEnd;
  // A log written whole keeps the encoding it was read in.
  persistence::FileEncoding encoding;
  // The bytes such a log has on disk: what every try writes besides the lines.
  std::uint64_t wholeBytes = 0;
};

namespace {

// The colour text of a chat colour code; codes outside the table take the
// colour own lines are shown in, as the view does.
const std::string& HexColour(std::int32_t code) {
  if (code < 0 || code >= static_cast<std::int32_t>(ChatColorHex.size())) code = 5;
  return ChatColorHex[static_cast<std::size_t>(code)];
}

std::string LineTime(const LogItem& item) {
  return vb::FormatDate(TimeModule::UnixToLocal(item.msgdate()), "General Date");
}

// Per line: CR TAB, the Message element, CR.
void AppendMessages(pugi::xml_node root, const std::vector<const LogItem*>& lines) {
  for (const LogItem* line : lines) {
    const LogItem& item = *line;
    root.append_child(pugi::node_pcdata).set_value("\r\t");
    pugi::xml_node message = root.append_child(XmlLogEnd::kLine);
    persistence::SetAttr(message, "type", item.msgtype());
    message.append_attribute("color").set_value(HexColour(item.msgcolor()).c_str());
    persistence::SetAttr(message, "tag", item.msgtag());
    message.append_attribute("date").set_value(LineTime(item).c_str());
    const std::string text = persistence::XmlSafe(item.message());
    message.append_child(pugi::node_pcdata).set_value(text.c_str());
    root.append_child(pugi::node_pcdata).set_value("\r");
  }
}

// What a text log needs before new lines so they start a line of their own:
// one whose last line was torn off (a crash, an outside edit) keeps that line
// as it is, and gets the line break it lacks.
std::string TextLineBreakNeeded(const std::filesystem::path& path) {
  // Never waits: a FIFO in the log's place then refuses the write instead.
  const ReadOnlyFile in(path);
  const std::optional<std::uint64_t> size = in.RegularSize();
  std::string last;
  if (!size || *size == 0 || !in.ReadAt(*size - 1, 1, last) || last == "\n") return {};
  return last == "\r" ? "\n" : "\r\n";
}

constexpr const char* kClass = "LogHandler";

// A refusing log is tried at every tick while little waits for it, and less
// often the more there is, so a tick that must fail costs little on average
// however much waits: one tick more for each such share of bytes, up to a
// few seconds.
constexpr std::uint64_t kBytesPerTickOfWait = 256 * 1024;
constexpr std::uint64_t kLongestWait = 8;

// Runs a step of the file side; true when it went through. A failure is
// reported unless the log's run of refusals, which reported its first, is on.
bool Try(const char* procedure, bool runOn, const std::function<void()>& step) {
  if (!runOn) return Trap(procedure, kClass, step);
  try {
    step();
    return true;
  } catch (...) {
    return false;
  }
}

std::uint64_t TicksToWait(std::uint64_t bytes) {
  return std::min<std::uint64_t>(1 + bytes / kBytesPerTickOfWait, kLongestWait);
}

// Only the log's own notices wait: nothing a player said is refused or kept.
bool OnlyNotices(const std::deque<ChatLogFile::Line>& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const ChatLogFile::Line& l) { return l.notice; });
}

// Lines in the order logged: a and b each in order.
std::deque<ChatLogFile::Line> MergeInOrder(std::deque<ChatLogFile::Line> a, std::deque<ChatLogFile::Line> b) {
  if (a.empty()) return b;
  if (b.empty() || a.back().seq < b.front().seq) {
    a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
    return a;
  }
  std::deque<ChatLogFile::Line> out;
  std::merge(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()), std::make_move_iterator(b.begin()),
             std::make_move_iterator(b.end()), std::back_inserter(out),
             [](const ChatLogFile::Line& x, const ChatLogFile::Line& y) { return x.seq < y.seq; });
  return out;
}

}  // namespace

ChatLogFile::ChatLogFile(const std::string& folder, std::string name, bool xml)
    : folder_(folder), name_(std::move(name)), xml_(xml) {}

ChatLogFile::~ChatLogFile() = default;

bool ChatLogFile::HoldsGivenLines() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const Line& line) { return !line.notice && !line.automatic; });
}

std::uint64_t ChatLogFile::WaitingBytes() const { return bytes_ + (doc_ ? doc_->wholeBytes : 0); }

std::vector<std::string> ChatLogFile::TakeNotices() { return std::exchange(notices_, {}); }

std::string ChatLogFile::FileName() const { return name_ + (xml_ ? ".xml" : ".txt"); }

std::filesystem::path ChatLogFile::PathOf(bool xml) const {
  return std::filesystem::path(folder_ + name_ + (xml ? ".xml" : ".txt"));
}

std::filesystem::path ChatLogFile::Path() const { return PathOf(xml_); }

void ChatLogFile::EnsureLogFolder(const std::string& folder) {
  const std::filesystem::path path = std::filesystem::path(folder).parent_path();
  // Only a whole path names the folder; anything else would land wherever
  // the game happens to run from.
  if (folder.empty() || !path.is_absolute()) {
    Raise(76, "Path not found: the chat-log folder \"" + folder + "\" is not a full path");
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  // One level only: the game's own folder is the game's to make.
  std::filesystem::create_directory(path, ec);
  if (ec || !std::filesystem::is_directory(path, ec)) {
    Raise(76, "Path not found: the chat-log folder " + path.string() + " cannot be made");
  }
}

void ChatLogFile::Open(const std::string& name, bool xml) {
  name_ = name;
  xml_ = xml;
  nextTry_ = 0;
  // A reopen asked for by a line said while this log is written (a new day
  // begun by a report) waits for the write to end: the document is in use.
  if (writing_) {
    closeAfterWrite_ = true;
    return;
  }
  Close();
  if (xml_) {
    OpenXml();
  } else {
    MakeTextFile(true);
  }
}

void ChatLogFile::Form(bool xml) {
  if (xml == xml_) return;
  Close();
  xml_ = xml;
}

void ChatLogFile::Close() { doc_.reset(); }

void ChatLogFile::MakeTextFile(bool linesGoThere) {
  const std::filesystem::path path = PathOf(false);
  auto make = [&] {
    EnsureLogFolder(folder_);
    ReplaceFileEnd(path, "", "");
  };
  if (!linesGoThere) {
    Trap("InitFileLog", kClass, make);
    return;
  }
  if (!Try("InitFileLog", refusing_, make)) {
    Refused();
  } else if (refusing_ && OnlyNotices(lines_)) {
    EndRun();
  }
}

void ChatLogFile::Add(Line line) {
  bytes_ += line.item.message().size();
  lines_.push_back(std::move(line));
}

void ChatLogFile::Refused() {
  if (refusing_) return;
  refusing_ = true;
  notices_.push_back("The chat log file could not be written; its lines are kept and written as soon as it can be.");
}

void ChatLogFile::EndRun() {
  refusing_ = false;
  droppingTold_ = false;
  std::string text = "The chat log file is written again.";
  if (dropped_ > 0) {
    text += dropped_ == 1 ? " One of the lines that waited for it was dropped."
                          : " " + std::to_string(dropped_) + " of the lines that waited for it were dropped.";
  }
  dropped_ = 0;
  notices_.push_back(std::move(text));
}

void ChatLogFile::Write(std::uint64_t tick, bool now, bool stamped, std::uint64_t waitingAll) {
  if (lines_.empty() || (!now && tick < nextTry_)) return;
  // Taken out for the try: a line said meanwhile (a report is chat too) waits
  // for the next one, behind these.
  std::deque<Line> batch;
  batch.swap(lines_);
  const std::uint64_t batchBytes = bytes_;
  bytes_ = 0;
  // Only the log's own notices: a file that will not take them is no refusal
  // of the player's lines, so it is neither reported nor told.
  const bool onlyNotices = OnlyNotices(batch);
  writing_ = true;
  auto attempt = [&] {
    if (xml_) {
      WriteXml(batch);
    } else {
      WriteText(batch, stamped);
    }
  };
  const bool written = Try("WriteFileLog", refusing_ || onlyNotices, attempt);
  writing_ = false;
  if (std::exchange(closeAfterWrite_, false)) Close();
  if (!written) {
    bytes_ += batchBytes;
    lines_ = MergeInOrder(std::move(batch), std::move(lines_));
    nextTry_ = tick + TicksToWait(waitingAll);
    if (!onlyNotices) Refused();
    return;
  }
  if (refusing_) EndRun();
}

void ChatLogFile::Remove(std::deque<Line>::iterator at) {
  bytes_ -= at->item.message().size();
  lines_.erase(at);
}

void ChatLogFile::DropOldest() {
  if (lines_.empty()) return;
  if (!lines_.front().notice) ++dropped_;
  Remove(lines_.begin());
  if (std::exchange(droppingTold_, true)) return;
  notices_.push_back("The chat log file still cannot be written; the oldest of its waiting lines are being dropped.");
}

void ChatLogFile::Take(ChatLogFile& other) {
  if (&other == this) return;
  bytes_ += std::exchange(other.bytes_, 0);
  lines_ = MergeInOrder(std::move(lines_), std::exchange(other.lines_, {}));
  dropped_ += std::exchange(other.dropped_, 0);
  // A run the other told goes on here, and is told over when this file takes the lines.
  refusing_ = refusing_ || std::exchange(other.refusing_, false);
  droppingTold_ = droppingTold_ || std::exchange(other.droppingTold_, false);
  notices_.insert(notices_.end(), other.notices_.begin(), other.notices_.end());
  other.notices_.clear();
}

void ChatLogFile::TakeAutomatic(ChatLogFile& other) {
  if (&other == this) return;
  // One pass, each side in order: no erasing inside a long queue.
  std::deque<Line> moved;
  std::deque<Line> stay;
  for (Line& line : other.lines_) {
    const bool automatic = line.automatic && !line.notice;
    if (automatic) {
      bytes_ += line.item.message().size();
      other.bytes_ -= line.item.message().size();
    }
    (automatic ? moved : stay).push_back(std::move(line));
  }
  other.lines_ = std::move(stay);
  lines_ = MergeInOrder(std::move(lines_), std::move(moved));
}

std::deque<ChatLogFile::Line> ChatLogFile::TakeLinesToKeep() {
  std::deque<Line> kept;
  for (Line& line : lines_) {
    if (!line.notice) kept.push_back(std::move(line));
  }
  lines_.clear();
  bytes_ = 0;
  return kept;
}

const std::string& ChatLogFile::Rendered(Line& line, LineForm as) {
  if (line.renderedAs == as) return line.rendered;
  const LogItem& item = line.item;
  if (as == LineForm::Xml) {
    // Each line printed as in the whole document, so the file ends up with the
    // very bytes a whole rewrite would give it.
    pugi::xml_document scratch;
    const LogItem* one = &item;
    AppendMessages(scratch.append_child(XmlLogEnd::kRoot), {one});
    std::string bytes = persistence::SerializeXml(scratch);
    line.rendered = bytes.substr(XmlLogEnd::kRootStart.size(),
                                 bytes.size() - XmlLogEnd::kRootStart.size() - XmlLogEnd::kRootEnd.size());
  } else {
    line.rendered.clear();
    if (as == LineForm::StampedText) line.rendered += "<" + LineTime(item) + "> ";
    line.rendered += item.message();
    line.rendered += "\r\n";
  }
  line.renderedAs = as;
  return line.rendered;
}

std::string ChatLogFile::Joined(std::deque<Line>& batch, LineForm as, std::string_view before, std::string_view after) {
  std::size_t size = before.size() + after.size();
  for (Line& line : batch) size += Rendered(line, as).size();
  std::string bytes;
  bytes.reserve(size);
  bytes += before;
  for (const Line& line : batch) bytes += line.rendered;
  bytes += after;
  return bytes;
}

void ChatLogFile::WriteText(std::deque<Line>& batch, bool stamped) {
  const LineForm as = stamped ? LineForm::StampedText : LineForm::Text;
  EnsureLogFolder(folder_);
  const std::filesystem::path path = Path();
  ReplaceFileEnd(path, "", Joined(batch, as, TextLineBreakNeeded(path), ""));
}

void ChatLogFile::OpenXml() {
  doc_ = std::make_unique<Document>();
  Document& d = *doc_;
  const std::filesystem::path path = Path();
  // Missing and unreadable files are left to the whole-document load below.
  if (std::optional<XmlLogEnd> own = XmlLogEnd::Find(path)) {
    d.appendSize = own->size;
    d.appendEnd = std::move(own->end);
    if (d.appendEnd != XmlLogEnd::kClose) {
      Hub::wtcw_error(path.filename().string() +
                      " ended in the middle of a line; it was cut back to its last whole line and closed.");
      try {
        if (const std::optional<std::uint64_t> size =
                ReplaceFileEnd(path, d.appendEnd, XmlLogEnd::kClose, d.appendSize)) {
          d.appendSize = *size;
          d.appendEnd = XmlLogEnd::kClose;
        }
      } catch (const VBError&) {
        // The next lines take the torn line's place instead.
      }
    }
    return;
  }

  pugi::xml_document& doc = d.document;
  std::string bytes;
  // A file that does not parse is moved aside (and the user told) rather
  // than replaced; one that cannot be read is kept from being saved over.
  if (persistence::LoadXmlFile(path, doc, pugi::parse_default, &bytes) == persistence::LoadOutcome::Loaded) {
    // Read again from the bytes as loaded, keeping the texts between the
    // lines; the texts that read had to repair are the ones the file loses.
    pugi::xml_document whole;
    persistence::TextRepairs repairs;
    if (persistence::ParseXml(bytes, whole, XmlLogEnd::kParseFlags, &repairs) && whole.document_element()) {
      doc.reset(whole);
      persistence::TakeTextRepairs(path);
      persistence::AddTextRepairs(path, repairs);
    }
    d.encoding = persistence::EncodingToWrite(bytes);
    d.wholeBytes = bytes.size();
    // Told now; the file as it is gets kept aside before it is written over.
    LoadDamage(path, std::move(bytes), kClass).Finish();
  } else {
    doc.reset();
  }
  d.root = doc.document_element();
  if (d.root) return;
  if (!doc.first_child()) {
    d.fresh = true;
    return;
  }
  // Something that is no log (no root element): the log's root goes beside it.
  d.root = doc.append_child(XmlLogEnd::kRoot);
  pugi::xml_node style = doc.prepend_child(pugi::node_pi);
  style.set_name(XmlLogEnd::kStyleSheetTarget);
  style.set_value(XmlLogEnd::kStyleSheet);
  d.root.append_child(pugi::node_pcdata).set_value("\r");
}

void ChatLogFile::WriteXml(std::deque<Line>& batch) {
  if (!doc_) OpenXml();
  // For a log of the plug-in's own: the CR after the last whole line, then
  // the new lines and the root's end (another program's log takes elements).
  std::string appended;
  if (doc_->appendSize || doc_->fresh) appended = Joined(batch, LineForm::Xml, "\r", XmlLogEnd::kRootEnd);
  if (doc_->appendSize && AppendXml(appended)) return;
  if (doc_->appendSize) {
    // The file is no longer as last written (edited, replaced, or an end a
    // failed write could not put back): it is read again, and repaired.
    OpenXml();
    if (doc_->appendSize) {
      if (AppendXml(appended)) return;
      Raise(75, "Path/File access error: " + Path().string() + " changed while it was written");
    }
  }
  Document& now = *doc_;
  if (now.fresh) {
    // The plug-in's own layout, saved whole the first time; appended to after.
    // The appended bytes begin with the CR that ends the head.
    const std::string bytes = std::string(XmlLogEnd::kHead.substr(0, XmlLogEnd::kHead.size() - 1)) + appended;
    EnsureLogFolder(folder_);
    persistence::SaveXmlFile(Path(), bytes);
    now.fresh = false;
    now.appendSize = bytes.size();
    now.appendEnd = XmlLogEnd::kClose;
    return;
  }
  pugi::xml_node root = now.root;
  const pugi::xml_node before = root.last_child();
  std::vector<const LogItem*> items;
  items.reserve(batch.size());
  for (const Line& line : batch) items.push_back(&line.item);
  AppendMessages(root, items);
  const std::string bytes = persistence::SerializeXml(now.document, now.encoding);
  try {
    EnsureLogFolder(folder_);
    persistence::SaveXmlFile(Path(), bytes);
  } catch (...) {
    // The lines stay waiting for the next try, so they leave the document again.
    while (root.last_child() != before) root.remove_child(root.last_child());
    throw;
  }
  now.wholeBytes = bytes.size();
}

bool ChatLogFile::AppendXml(const std::string& bytes) {
  Document& d = *doc_;
  const std::optional<std::uint64_t> size = ReplaceFileEnd(Path(), d.appendEnd, bytes, d.appendSize);
  if (!size) return false;
  d.appendSize = *size;
  d.appendEnd = XmlLogEnd::kClose;
  return true;
}

}  // namespace mellox
