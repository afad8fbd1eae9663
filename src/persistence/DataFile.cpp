#include "persistence/DataFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "chat/LogItem.h"
#include "core/AtomicFile.h"
#include "core/Globals.h"
#include "core/Hub.h"
#include "core/Trap.h"
#include "core/VB.h"
#include "core/VBError.h"
#include "persistence/AttributeReader.h"
#include "persistence/CompanionReader.h"
#include "persistence/LoadDamage.h"
#include "persistence/PersistenceLinks.h"
#include "persistence/StoredElements.h"
#include "persistence/XmlFiles.h"
#include "settings_view/ControlHandler.h"

namespace mellox {

namespace {

using persistence::AddElement;
using persistence::SetAttr;

constexpr const char* kClass = "ControlHandler";
constexpr const char* kLoadProc = "Data_Load";

struct State {
  // Set once this login's file was read (or found missing, or moved aside):
  // until then a save would wipe what the file holds.
  bool ready = false;
  // This login's file could not be read: saves wait until it is gone.
  bool unreadable = false;
  // Nor could its companion: a whole write would remove the lines it holds.
  bool linesUnreadable = false;
  // The chat log's limit before the load raised it to keep every stored line.
  std::optional<std::int32_t> raisedFrom;
  // The data file as it stands on disk (as read, or as this login last wrote
  // it whole): the first line of a companion that extends it. Nothing while
  // the files are not known to be as this login left them.
  std::optional<std::string> base;
  std::uint64_t baseSize = 0;
  // Bytes in the companion as this login last wrote it; 0 while none extends
  // the data file.
  std::uint64_t linesSize = 0;
  // A whole write failed: it is tried again at the minute and the logoff,
  // and meanwhile each tick's lines still go to the companion.
  bool owed = false;
  // The item spells', corpses' and global-settings lines as the files hold
  // them (HeldLinesNow).
  std::array<std::string, 3> held;
  // The companion's last line has no end (another tool wrote it so): the
  // next append writes it first, or its lines would join that one.
  bool endOwed = false;
  // The companion holds another data file's lines (or those of none this
  // login read) and stays until they are kept aside: the next append first
  // names this data file, so the next login reads what follows as its own.
  bool markOwed = false;
  // Those lines, and what they are, while no name is free to keep them aside
  // under: each whole write copies them first, and fails while it cannot.
  struct Foreign {
    std::string bytes;
    std::string what;
  };
  std::optional<Foreign> foreign;
};

State& S() {
  static State state;
  return state;
}

// The data file the companion on disk extends now (its last line naming
// one, as written); empty when there is none.
std::string CompanionBase(const std::filesystem::path& lines) {
  std::string bytes;
  if (!ReadWholeFile(lines, bytes)) return "";
  return CompanionReader::LastMark(bytes);
}

void SetLogAttributes(pugi::xml_node e, const LogItem& item) {
  SetAttr(e, "message", item.message());
  SetAttr(e, "type", item.msgtype());
  SetAttr(e, "color", item.msgcolor());
  SetAttr(e, "tag", item.msgtag());
  SetAttr(e, "date", item.msgdate());
}

void SetItemSpellAttributes(pugi::xml_node e, const ItemSpellRecord& s) {
  SetAttr(e, "id", s.id);
  SetAttr(e, "remaining", s.timeRemaining);
  SetAttr(e, "target", s.sTarget);
}

void SetCorpseAttributes(pugi::xml_node e, const CorpseRecord& c) {
  SetAttr(e, "ns", persistence::DoubleText(c.NS));
  SetAttr(e, "ew", persistence::DoubleText(c.EW));
  SetAttr(e, "time", c.time);
  SetAttr(e, "dungeon", c.Dungeon);
  SetAttr(e, "guid", c.guid);
  SetAttr(e, "data", c.data);
}

// One companion line: the element the data file would hold for the line.
// The writer escapes line ends in attributes, so the line holds none.
std::string LogLine(const LogItem& item) {
  pugi::xml_document doc;
  SetLogAttributes(doc.append_child("Log"), item);
  return persistence::SerializeXml(doc) + "\n";
}

// The item spells with their seconds left as one companion line, which a
// load applies in place of those the data file holds.
std::string ItemSpellsLine() {
  pugi::xml_document doc;
  pugi::xml_node all = doc.append_child("Item_Spells");
  if (Links().ForEachItemSpell) {
    Links().ForEachItemSpell(
        [&](const ItemSpellRecord& s) { SetItemSpellAttributes(all.append_child("Item_Spell"), s); });
  }
  return persistence::SerializeXml(doc) + "\n";
}

// The tracked corpses as one companion line, which a load applies in place
// of those the data file holds (a corpse recorded while whole writes fail).
std::string CorpsesLine() {
  pugi::xml_document doc;
  pugi::xml_node all = doc.append_child("Corpses");
  if (Links().ForEachCorpse) {
    Links().ForEachCorpse([&](const CorpseRecord& c) { SetCorpseAttributes(all.append_child("Corpse"), c); });
  }
  return persistence::SerializeXml(doc) + "\n";
}

// The global-settings choice as one companion line, which a load applies in
// place of the data file's (a choice made while whole writes fail).
std::string GlobalLine(ControlHandler& ch) {
  pugi::xml_document doc;
  SetAttr(doc.append_child("Global"), "enabled", ch.GlobalSettings->CheckedGet());
  return persistence::SerializeXml(doc) + "\n";
}

// The lines a load applies in place of what the data file holds, in the
// order they are appended: item spells, corpses, global-settings choice.
std::array<std::string, 3> HeldLinesNow(ControlHandler& ch) {
  return {ItemSpellsLine(), CorpsesLine(), GlobalLine(ch)};
}

// A last line with no end, which a line appended after it would join.
bool EndsMidLine(std::string_view bytes) {
  return !bytes.empty() && !bytes.ends_with('\n') && !bytes.ends_with('\r');
}

void LogSaved() {
  if (Links().LogSaved) Links().LogSaved();
}

std::string CurrentName(const std::function<std::string()>& getter) {
  if (!getter) Raise(91);
  return persistence::FileNamePart(getter());
}

void ApplyElement(ControlHandler& ch, pugi::xml_node element) {
  const std::string_view name = element.name();
  const AttributeReader r(element, kLoadProc);
  const PersistenceLinks& links = Links();
  if (name == "Global") {
    ch.GlobalSettings->CheckedLet(r.Bool("enabled", false));
  } else if (name == "Corpse") {
    CorpseRecord c;
    c.NS = r.Number("ns");
    c.EW = r.Number("ew");
    c.time = r.UnixTime("time", 0);
    c.Dungeon = r.Bool("dungeon", false);
    c.guid = r.Long("guid", 0);
    c.data = r.Text("data", "");
    if (links.AddCorpsefromData) links.AddCorpsefromData(c);
  } else if (name == "Item_Spell") {
    const std::int32_t id = r.Long("id", 0);
    const std::int32_t remaining = r.Long("remaining", 0);
    const std::string target = r.Text("target", "");
    if (links.AddItemSpellfromData) links.AddItemSpellfromData(id, remaining, target);
  } else if (name == "Log") {
    const std::string message = r.Text("message", "");
    const std::int32_t type = r.Long("type", 0);
    const std::int32_t color = r.Long("color", 0);
    const std::int32_t tag = r.Long("tag", 0);
    const std::int64_t date = r.UnixTime("date", 0);
    if (links.AddToLogFromData) links.AddToLogFromData(message, type, color, tag, date);
  }
}

// The chat-log lines among the elements read.
std::size_t LogElements(const std::vector<pugi::xml_node>& read) {
  return static_cast<std::size_t>(
      std::count_if(read.begin(), read.end(), [](pugi::xml_node e) { return std::string_view(e.name()) == "Log"; }));
}

// The stored lines outnumber the chat log's starting limit: keep them all
// until the settings say how many to keep.
void RaiseLogLimitFor(std::size_t storedLines) {
  const PersistenceLinks& links = Links();
  if (!links.LogMaxLines || !links.SetLogMaxLines) return;
  constexpr std::size_t kMost = std::numeric_limits<std::int32_t>::max();
  const auto lines = static_cast<std::int32_t>(std::min(storedLines, kMost));
  const std::int32_t limit = links.LogMaxLines();
  if (lines <= limit) return;
  if (!S().raisedFrom) S().raisedFrom = limit;
  links.SetLogMaxLines(lines);
}

constexpr const char* kStoredAfter =
    " and could not be kept aside; new lines are stored after its own, and the data file is not written whole "
    "until it can be kept aside.";

// Copies the lines waiting to be kept aside (State::foreign), told; false
// while no name is free. Raises the writer's error.
bool CopyForeignAside() {
  if (!S().foreign) return true;
  const std::filesystem::path lines = DataFile::LinesPath();
  const auto aside = persistence::CopyAside(lines, ".damaged", S().foreign->bytes);
  if (!aside) return false;
  if (!aside->empty()) {
    Hub::wtcw_error(lines.filename().string() + " holds " + S().foreign->what + "; those lines were kept as " +
                    aside->filename().string() + ".");
  }
  S().foreign.reset();
  return true;
}

// A companion whose lines were not read would be removed by the next whole
// write: it goes aside under a free name, and the user is told why. False
// when it could not (told): it then stays as it is, and the new lines follow
// its own (its bytes as read), after a line naming this data file, until a
// whole write can first copy it aside.
bool SetUnreadLinesAside(const std::string& what, std::string asRead) {
  const std::filesystem::path lines = DataFile::LinesPath();
  if (!persistence::Exists(lines)) return true;
  const std::string name = lines.filename().string() + " holds " + what;
  if (const auto aside = persistence::MoveAside(lines, ".damaged")) {
    Hub::wtcw_error(name + "; it was kept as " + aside->filename().string() + ".");
    return true;
  }
  Hub::wtcw_error(name + kStoredAfter);
  S().foreign = {std::move(asRead), what};
  S().markOwed = true;
  return false;
}

// A companion that could not be read, when something is there (a folder, a
// FIFO, a device): nothing of it was read, so it holds nothing known and
// is neither moved nor said to hold lines; it is left as it is, told, and
// no whole write, which would remove it, is made while it is there, with a
// data file beside it or none. Whether something is there.
bool LeaveUnreadableLines() {
  const std::filesystem::path lines = DataFile::LinesPath();
  if (!persistence::Exists(lines)) return false;
  Hub::wtcw_error("Could not read " + lines.filename().string() +
                  "; it is left as it is, and the data file is not saved while it is there.");
  S().ready = false;
  S().unreadable = true;
  S().linesUnreadable = true;
  return true;
}

// The lines before this data file's own in its companion, another's that
// it lacks: a copy of them goes aside (told), or, while no name is free,
// each whole write makes it first. This file's own lines stay where they are.
void SetForeignLinesAside(std::string bytes, const std::string& what) {
  S().foreign = {std::move(bytes), what};
  bool copied = false;
  const bool ran = Trap(kLoadProc, kClass, [&] { copied = CopyForeignAside(); });
  if (ran && !copied) Hub::wtcw_error(DataFile::LinesPath().filename().string() + " holds " + what + kStoredAfter);
}

// The same for a companion beside a data file that could not be read and
// was removed since: when it cannot go aside, the new lines go after its own
// until a whole write, which first copies it as read, can start the data
// file afresh. False only when it is there and cannot be read (no save then
// while it is there).
bool SetAsideOrStoreAfter(const char* what) {
  const std::filesystem::path lines = DataFile::LinesPath();
  std::string bytes;
  if (!ReadWholeFile(lines, bytes)) return !LeaveUnreadableLines();
  if (SetUnreadLinesAside(what, bytes)) return true;
  // Beside no data file: appends hold only while there is still none.
  S().base = CompanionReader::MarkFor("");
  S().baseSize = 0;
  S().linesSize = bytes.size();
  S().endOwed = EndsMidLine(bytes);
  return true;
}

// Empties what the file fills: the global-settings choice, corpses, item
// spells and the chat log's lines.
void StartFromFile(ControlHandler& ch) {
  ch.GlobalSettings->CheckedLet(false);
  const PersistenceLinks& links = Links();
  if (links.ClearCorpses) links.ClearCorpses();
  if (links.ClearItemSpells) links.ClearItemSpells();
  if (links.ClearLog) links.ClearLog();
}

// What storing the new lines beside the data file came to.
enum class Stored {
  Nothing,    // nothing new to store
  Appended,   // on disk in the companion
  NeedsWhole, // only a whole write can hold them
  Failed,     // the write failed (told)
};

// Appends the chat-log lines logged since the last save to the companion,
// and the item spells', corpses' and global-settings lines that changed, as
// they are now: what was recorded before a line survives a crash after it.
// Only when a whole write is owed (it failed) does the companion take what
// the data file would (a cleared log's new lines) and grow beyond the data
// file's size.
Stored AppendNewLines(ControlHandler& ch) {
  const PersistenceLinks& links = Links();
  const bool owed = S().owed;
  if (!S().base || !links.ForEachNewLogItem) return Stored::NeedsWhole;
  std::string added;
  const bool onlyAdded = links.ForEachNewLogItem([&](const LogItem& item) { added += LogLine(item); });
  if (!onlyAdded && !owed) return Stored::NeedsWhole;
  const std::array<std::string, 3> held = HeldLinesNow(ch);
  for (std::size_t i = 0; i < held.size(); ++i)
    if (held[i] != S().held[i]) added += held[i];
  if (added.empty()) {
    LogSaved();
    return Stored::Nothing;
  }
  const std::uint64_t before = S().linesSize == 0 ? S().base->size() : S().linesSize;
  if (!owed && before + added.size() >= S().baseSize) return Stored::NeedsWhole;
  // The companion only counts beside the data file it was written after
  // (or, of size 0, beside none while there is none).
  std::error_code ec;
  const std::uintmax_t dataSize = std::filesystem::file_size(DataFile::Path(), ec);
  if (ec ? S().baseSize != 0 || persistence::Exists(DataFile::Path()) : dataSize != S().baseSize)
    return Stored::NeedsWhole;
  Hub::wtcw_debug("Data Save");
  bool appended = false;
  const bool ran = Trap("Data_Save", kClass, [&] {
    const std::filesystem::path lines = DataFile::LinesPath();
    // A failed write leaves the companion as it was (or at another size,
    // which the next append finds).
    if (S().linesSize == 0) {
      // The first lines after a whole write: a new companion replaces any
      // earlier one in one step.
      const std::string bytes = *S().base + added;
      WriteFileAtomic(lines, bytes);
      S().linesSize = bytes.size();
    } else if (const std::optional<std::uint64_t> size = ReplaceFileEnd(
                   lines, "", (S().endOwed ? "\n" : "") + (S().markOwed ? *S().base : "") + added, S().linesSize)) {
      S().linesSize = *size;
    } else {
      // Changed behind this login's back: only the whole file holds the lines.
      S().base.reset();
      return;
    }
    appended = true;
    S().endOwed = false;
    S().markOwed = false;
    S().held = held;
    LogSaved();
  });
  if (!ran) return Stored::Failed;
  return appended ? Stored::Appended : Stored::NeedsWhole;
}

// A load starts afresh: nothing of the last login's files counts (another
// character's lines waiting to be kept aside least of all).
void ForgetTheLastLogin() {
  S().ready = false;
  S().unreadable = false;
  S().linesUnreadable = false;
  S().base.reset();
  S().linesSize = 0;
  S().endOwed = false;
  S().owed = false;
  S().markOwed = false;
  S().foreign.reset();
}

// The data file as a load read it.
struct DataRead {
  pugi::xml_document doc;
  std::string bytes;
  bool loaded = false;
  // Its elements, counted from the document as parsed; and as the load
  // reads them (both nothing unless loaded).
  std::int64_t present = 0;
  StoredElements stored{StoredElements::Source::DataFile};
  // Beside none, what a companion holds before a line naming an empty data
  // file (what a login without one stores after) is another's: what it is.
  const char* besideNone = nullptr;
};

// Reads the data file; false when the load ends here (a file that could not
// be read stays as it is for this whole login; one that cannot exist is not
// written to again at every logged line).
bool ReadDataFile(DataRead& data) {
  using persistence::LoadOutcome;
  // As the data file's own are swept by its load.
  persistence::SweepLeftoversOnce(DataFile::LinesPath());
  const LoadOutcome outcome =
      persistence::LoadXmlFile(DataFile::Path(), data.doc, pugi::parse_default, &data.bytes);
  S().unreadable = outcome == LoadOutcome::Unreadable;
  if (outcome == LoadOutcome::Unreadable || outcome == LoadOutcome::NameTooLong) return false;
  S().ready = true;
  data.loaded = outcome == LoadOutcome::Loaded;
  data.besideNone = data.loaded ? nullptr
                    : outcome == LoadOutcome::Missing
                        ? "chat-log lines of a data file that is missing"
                        : "chat-log lines of a data file that could not be read";
  if (data.loaded) {
    data.present = CountElements(data.doc);
    data.stored.Add(data.doc.first_child());
  }
  return true;
}

// The companion as a load read it.
struct Companion {
  // Its bytes as read (there is one), and its reading.
  std::string bytes;
  std::optional<CompanionReader> reader;
  // Removed, or moved aside whole.
  bool gone = false;
  // Whether the companion on disk is known to extend the data file whole
  // (or there is none), so lines can be appended to it as it is.
  bool known = true;
};

// Reads the companion and finds this data file's own lines in it.
void ReadCompanion(const std::string& base, Companion& companion) {
  const std::filesystem::path linesPath = DataFile::LinesPath();
  if (!ReadWholeFile(linesPath, companion.bytes)) {
    companion.bytes.clear();
    LeaveUnreadableLines();
    return;
  }
  // Its texts' repairs are its own lines' faults.
  persistence::TextRepairs repairs;
  const CompanionReader& reader = companion.reader.emplace(companion.bytes, base, &repairs);
  persistence::AddTextRepairs(linesPath, repairs);
  // The rest of a torn line stays until its copy is kept.
  companion.known = !reader.TornFrom();
  if (reader.TornFrom()) {
    Hub::wtcw_error(linesPath.filename().string() +
                    " ended in the middle of a line; it was cut back to its last whole line.");
  }
}

// The companion's lines before this data file's own were written beside
// another data file (or none): harmless once they are all in this one, else
// they would be lost with it, so they are kept aside (told); one with no
// line of this data file's goes.
void SetAsideWhatIsNotOurs(const DataRead& data, Companion& companion) {
  if (!companion.reader) return;
  const CompanionReader& reader = *companion.reader;
  if (const std::optional<std::string> what = reader.WhatIsNotOurs(data.stored, data.besideNone)) {
    if (reader.Own()) {
      SetForeignLinesAside(companion.bytes.substr(0, reader.ForeignEnd()), *what);
    } else {
      companion.gone = SetUnreadLinesAside(*what, companion.bytes);
    }
  } else if (!reader.Own()) {
    std::error_code ignored;
    std::filesystem::remove(DataFile::LinesPath(), ignored);
    companion.gone = true;
  }
}

// The files as this load found them: what appends extend.
void NoteFilesAsRead(const DataRead& data, const std::string& base, const Companion& companion) {
  S().baseSize = data.bytes.size();
  if (!companion.known) return;
  S().base = base;
  S().linesSize = companion.gone ? 0 : companion.bytes.size();
  S().endOwed = !companion.gone && EndsMidLine(companion.bytes);
}

// Hands what was read over in file order, a container standing in for the
// corpses or item spells read before it; one damaged element costs only
// itself. How many were handed over.
std::int64_t ApplyStored(ControlHandler& ch, const std::vector<pugi::xml_node>& read) {
  const PersistenceLinks& links = Links();
  std::int64_t handed = 0;
  for (pugi::xml_node e : read) {
    const std::string_view name = e.name();
    if (name == "Corpses") {
      if (links.ClearCorpses) links.ClearCorpses();
    } else if (name == "Item_Spells") {
      if (links.ClearItemSpells) links.ClearItemSpells();
    } else {
      GuardElement(kLoadProc, e.name(), [&] { ApplyElement(ch, e); });
    }
    ++handed;
  }
  return handed;
}

// "1 element ... was", "N elements ... were".
std::string Elements(std::int64_t n, const std::string& which) {
  return std::to_string(n) + (n == 1 ? " element " : " elements ") + which + (n == 1 ? " was" : " were");
}

// The elements a file holds, counted apart from the reading, against those
// the load read, passed over, left unread or kept aside: those it missed,
// and those it counted beyond what the file holds, are each a fault of the
// file, which is kept aside. Told apart, so one never cancels the other.
void TellUnaccounted(std::int64_t missed, std::int64_t overCounted) {
  if (missed > 0) {
    LoadDamage::ReportNotRead("unaccounted", 5, Elements(missed, "no rule reads or passes over") + " left out",
                              kLoadProc, "elements no rule reads or passes over");
  }
  if (overCounted > 0) {
    LoadDamage::ReportNotRead("counted over", 5,
                              Elements(overCounted, "more than the file holds") + " counted as read", kLoadProc,
                              "elements counted more than once");
  }
}

// The two sides of a difference: what is missing from the second, and what
// the second holds beyond the first.
std::pair<std::int64_t, std::int64_t> Apart(std::int64_t present, std::int64_t accounted) {
  return {std::max<std::int64_t>(0, present - accounted), std::max<std::int64_t>(0, accounted - present)};
}

void ApplyDataFile(ControlHandler& ch, DataRead& data) {
  if (!data.loaded) return;
  // The parse ends at a NUL byte outside the roots (one inside a root, or
  // before the first, fails it): what follows it, a second root or NULs
  // alone where a crash lost bytes, was neither read nor counted, and the
  // rewrite drops it.
  const std::optional<std::size_t> nul = persistence::FirstNul(data.bytes);
  const std::size_t unreached = nul ? data.bytes.size() - *nul : 0;
  LoadDamage damage(DataFile::Path(), std::move(data.bytes));
  if (nul) {
    LoadDamage::ReportNotRead("nul", 5,
                              "What follows a NUL byte, where the parse stops, was left out: " +
                                  std::to_string(unreached) + (unreached == 1 ? " byte" : " bytes") +
                                  " from it to the end",
                              kLoadProc, "bytes after a NUL byte");
  }
  for (const std::string& name : data.stored.RootsHeldByLine()) {
    LoadDamage::Report(
        "root " + name, 5,
        "A root named " + name + " holds elements: read as the elements it holds, its own values left out",
        kLoadProc);
  }
  const std::int64_t handed = ApplyStored(ch, data.stored.Read());
  const auto [missed, overCounted] =
      Apart(data.present, data.stored.ReadAsHolders() + handed + data.stored.PassedOver());
  TellUnaccounted(missed, overCounted);
  damage.Finish();
}

// An element's name as told: at most kNameShown characters.
std::string Shown(const char* name) {
  constexpr std::size_t kNameShown = 40;
  const std::string_view n(name);
  return "<" + std::string(n.substr(0, kNameShown)) + (n.size() > kNameShown ? "...>" : ">");
}

// Tells each element of the companion's own lines that is not read by its
// name and what holds it ("<Note>", "<Log> inside <Global>"); past the
// first few names, the rest together. How many elements that told, those
// inside them included.
std::int64_t TellUnread(const StoredElements& own) {
  constexpr std::size_t kNamed = 10;
  std::set<std::string> named;
  std::int64_t told = 0;
  for (const StoredElements::UnreadElement& unread : own.UnreadElements()) {
    told += 1 + CountElements(unread.element);
    std::string what = Shown(unread.element.name());
    if (unread.inside) what += " inside " + Shown(unread.inside.name());
    if (named.size() < kNamed) named.insert(what);
    if (named.contains(what)) {
      LoadDamage::ReportNotRead("unread " + what, 5, "An element " + what + ", which the load does not read, was left out",
                                kLoadProc, what);
    } else {
      LoadDamage::ReportNotRead("unread", 5, "Other elements the load does not read were left out", kLoadProc,
                                "other elements");
    }
  }
  return told;
}

// Hands over the elements of the lines logged after the data file was last
// written whole; their faults (texts included) are their own file's, which
// is kept aside as the data file is, and so is what they hold that is not
// read, and a last line cut off. Every element the companion holds is
// accounted for: read, passed over, told, or in the lines kept aside.
void ApplyCompanion(ControlHandler& ch, Companion& companion) {
  LoadDamage lineDamage(DataFile::LinesPath(), companion.bytes);
  if (companion.reader) {
    const CompanionReader& reader = *companion.reader;
    for (std::int64_t i = 0; i < reader.OwnLinesNotParsed(); ++i) {
      LoadDamage::ReportNotRead("line", 5, "A line that does not parse was left out", kLoadProc,
                                "a line that does not parse");
    }
    const std::int64_t told = TellUnread(reader.OwnElements());
    if (reader.TornFrom()) LoadDamage::Held("a last line cut off in its middle");
    const std::int64_t handed = ApplyStored(ch, reader.OwnElements().Read());
    // Each line's elements were held to what the reading met on it; what it
    // listed of them is held to what was handed over and told.
    const StoredElements& own = reader.OwnElements();
    const auto [missed, overCounted] =
        Apart(static_cast<std::int64_t>(own.Read().size()) + own.Unread(), handed + told);
    TellUnaccounted(reader.Missed() + missed, reader.OverCounted() + overCounted);
  }
  lineDamage.Finish();
}

// Keeps aside what the load found damaged, refreshes the log view and writes
// the data file whole.
void FinishLoad(ControlHandler& ch, const DataRead& data, const std::string& base,
                const Companion& companion) {
  const std::filesystem::path linesPath = DataFile::LinesPath();
  S().held = HeldLinesNow(ch);
  // Its message is a chat line the chat log keeps: told before the file is built.
  persistence::SetAsideIfPending(DataFile::Path());
  persistence::SetAsideIfPending(linesPath);
  // Its copy is kept: the rest of the torn line goes, so the new lines
  // follow the whole ones while whole writes fail (a nearly full disk).
  const std::optional<std::size_t> tornFrom = companion.reader ? companion.reader->TornFrom() : std::nullopt;
  if (tornFrom) {
    const std::string_view rest = std::string_view(companion.bytes).substr(*tornFrom);
    Trap(kLoadProc, kClass, [&] {
      if (const auto size = ReplaceFileEnd(linesPath, rest, "", companion.bytes.size())) {
        S().base = base;
        S().linesSize = *size;
      }
    });
  }
  if (data.loaded || (companion.reader && !companion.reader->OwnElements().Read().empty())) {
    if (Links().DisplayLog) Links().DisplayLog();
  }
  DataFile::Save(ch);
}

}  // namespace

std::filesystem::path DataFile::Folder() { return std::filesystem::path(Hub::GetDataFolder()) / "Mellox" / "Data"; }

std::filesystem::path DataFile::Path() {
  const std::string server = CurrentName(Links().GetMyServer);
  const std::string character = CurrentName(Links().GetMyCharName);
  return Folder() / ("Mellox_Data_" + server + "_" + character + ".xml");
}

std::string DataFile::LinesFirstLine(std::string_view dataBytes) { return CompanionReader::MarkFor(dataBytes); }

std::filesystem::path DataFile::LinesPath() {
  std::filesystem::path path = Path();
  path.replace_extension(".lines");
  return path;
}

void DataFile::Load(ControlHandler& ch, std::int16_t action) {
  Hub::wtcw_debug("Data Load with action " + vb::CStr(static_cast<int>(action)));
  ForgetTheLastLogin();
  GuardStep(kLoadProc, "", [&] {
    // The plug-in outlives a logoff: what the last login held must not be
    // added to again (nor carried over to another character).
    StartFromFile(ch);
    DataRead data;
    if (!ReadDataFile(data)) return;
    const std::string base = CompanionReader::MarkFor(data.bytes);
    Companion companion;
    ReadCompanion(base, companion);
    SetAsideWhatIsNotOurs(data, companion);
    NoteFilesAsRead(data, base, companion);
    // Every element that is read, so the raise counts what is read.
    RaiseLogLimitFor(LogElements(data.stored.Read()) +
                     (companion.reader ? LogElements(companion.reader->OwnElements().Read()) : 0));
    ApplyDataFile(ch, data);
    ApplyCompanion(ch, companion);
    FinishLoad(ch, data, base, companion);
  });
}

std::string DataFile::Build(ControlHandler& ch) {
  pugi::xml_document doc;
  pugi::xml_node root = persistence::StartDocument(doc);
  SetAttr(AddElement(root, "Global"), "enabled", ch.GlobalSettings->CheckedGet());

  const PersistenceLinks& links = Links();
  if (links.ForEachCorpse) {
    links.ForEachCorpse([&](const CorpseRecord& c) {
      SetCorpseAttributes(AddElement(root, "Corpse"), c);
    });
  }
  if (links.ForEachItemSpell) {
    links.ForEachItemSpell(
        [&](const ItemSpellRecord& s) { SetItemSpellAttributes(AddElement(root, "Item_Spell"), s); });
  }
  if (links.ForEachLogItem) {
    links.ForEachLogItem([&](const LogItem& item) { SetLogAttributes(AddElement(root, "Log"), item); });
  }
  return persistence::FinishDocument(doc);
}

bool DataFile::Save(ControlHandler& ch) {
  Hub::wtcw_debug("Data Save");
  if (!S().ready) {
    bool gone = false;
    if (S().unreadable) {
      Trap("Data_Save", kClass, [&] {
        gone = !persistence::IsProtected(Path()) &&
               !(S().linesUnreadable && persistence::Exists(LinesPath())) &&
               SetAsideOrStoreAfter("chat-log lines of a data file that could not be read");
      });
    }
    if (!gone) return false;
    S().unreadable = false;
    S().linesUnreadable = false;
    S().ready = true;
  }
  // The last one failed (a nearly full disk): what this one would hold that
  // the companion can take goes there first, should this one fail too.
  const bool owedBefore = S().owed;
  if (owedBefore) AppendNewLines(ch);
  // The files as they stand, should this write fail and leave them so.
  std::optional<std::string> before = S().base;
  std::uint64_t linesBefore = S().linesSize;
  const bool written = Trap("Data_Save", kClass, [&] {
    const std::string bytes = Build(ch);
    std::array<std::string, 3> held = HeldLinesNow(ch);
    std::string base = CompanionReader::MarkFor(bytes);
    const std::filesystem::path lines = LinesPath();
    // A companion whose lines were not all read goes only once its copy is
    // kept (tried again at each save until it can be made).
    persistence::SetAsideIfPending(lines);
    if (!CopyForeignAside()) persistence::RaiseNoFreeAsideName(lines);
    S().base.reset();
    // A companion extending a data file of these very bytes would still
    // count once they are written again, bringing its lines back twice: it
    // goes first (a crash in between leaves the same bytes without it).
    if (CompanionBase(lines) == base) {
      std::filesystem::remove(lines);
      linesBefore = 0;
    }
    persistence::SaveXmlFile(Path(), bytes);
    S().base = std::move(base);
    S().baseSize = bytes.size();
    S().linesSize = 0;
    S().held = std::move(held);
    S().endOwed = false;
    S().markOwed = false;
    S().owed = false;
    // Its lines are in the data file now. One that cannot be removed no
    // longer counts and is replaced by the next companion.
    std::error_code ignored;
    std::filesystem::remove(lines, ignored);
    LogSaved();
  });
  if (!written) {
    // The atomic write left the old file: lines can still be appended to it.
    S().owed = true;
    S().base = std::move(before);
    S().linesSize = linesBefore;
    // The first to fail: what it would have stored goes beside the data file
    // now, as the later ones store it first (there may be no later one).
    if (!owedBefore) AppendNewLines(ch);
  }
  return written;
}

bool DataFile::SaveNewLines(ControlHandler& ch, bool minute) {
  // After a failed whole write only the minute (and the logoff) try again.
  if (!S().ready || (minute && S().owed)) return Save(ch);
  switch (AppendNewLines(ch)) {
    case Stored::Nothing:
    case Stored::Appended:
      return true;
    case Stored::NeedsWhole:
      return !S().owed && Save(ch);
    case Stored::Failed:
      break;
  }
  return false;
}

void DataFile::Close() { S().ready = false; }

void DataFile::LogLimitSetBySettings() { S().raisedFrom.reset(); }

void DataFile::RestoreLogLimitIfRaised() {
  if (!S().raisedFrom) return;
  const std::int32_t limit = *S().raisedFrom;
  S().raisedFrom.reset();
  if (Links().SetLogMaxLines) Links().SetLogMaxLines(limit);
}

void DataFile::ResetForTesting() { S() = State{}; }

}  // namespace mellox
