#include "persistence/CompanionReader.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace mellox {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Where one line of a companion lies in its bytes: its text [begin, end),
// the next line from next (end itself when the line has no end).
struct LineAt {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
  bool Open() const { return next == end; }
};

// A companion's lines. LF, CR LF and a lone CR each end one, as editors on
// each system save them, and a leading byte-order mark is no part of the first.
std::vector<LineAt> SplitLines(std::string_view bytes) {
  std::vector<LineAt> lines;
  for (std::size_t at = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    std::size_t next = end;
    if (end < bytes.size()) next += bytes.substr(end, 2) == "\r\n" ? 2 : 1;
    lines.push_back({at, end, next});
    at = next;
  }
  return lines;
}

std::string_view TextOf(std::string_view bytes, const LineAt& line) {
  return bytes.substr(line.begin, line.end - line.begin);
}

// A line of nothing or of blanks alone (a hand edit leaves them, after the
// last line end too): no line at all, passed over untold.
bool HoldsNothing(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Past the first `end` at or after at; the text's end when there is none.
std::size_t Past(std::string_view text, std::size_t at, std::string_view end) {
  const std::size_t found = text.find(end, at);
  return found == std::string_view::npos ? text.size() : found + end.size();
}

// Past the '>' that ends a DOCTYPE whose text goes on at at, taken as the
// parser takes it: a quoted text, a processing instruction or a comment is
// passed over whole wherever it stands (in the internal subset too), so
// that what it holds opens nothing; a "<![" section ends at its own "]]>"
// (nested ones included); each other "<!" opens a declaration that a '>'
// closes, and the '>' with none open ends the DOCTYPE. Brackets are plain
// text to the parser.
std::size_t PastDoctype(std::string_view text, std::size_t at) {
  std::size_t open = 0;
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    const char c = text[at];
    if (rest.starts_with("<![")) {
      at += 3;
      for (std::size_t sections = 0; at < text.size();) {
        if (text.substr(at).starts_with("<![")) {
          at += 3;
          ++sections;
        } else if (text.substr(at).starts_with("]]>")) {
          at += 3;
          if (sections-- == 0) break;
        } else {
          ++at;
        }
      }
    } else if (rest.starts_with("<!--")) {
      at = Past(text, at + 4, "-->");
    } else if (rest.starts_with("<!")) {
      at += 2;
      ++open;
    } else if (rest.starts_with("<?")) {
      at = Past(text, at + 2, "?>");
    } else if (c == '"' || c == '\'') {
      at = Past(text, at + 1, std::string_view(&c, 1));
    } else {
      ++at;
      if (c == '>' && open-- == 0) return at;
    }
  }
  return at;
}

// Past the '>' that ends a start tag: its quoted values may hold '<' and '>'.
std::size_t PastTag(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"' || c == '\'') {
      at = Past(text, at + 1, std::string_view(&c, 1));
    } else {
      ++at;
      if (c == '>') return at;
    }
  }
  return at;
}

// The elements a line holds, counted from its text apart from any parse,
// its markup taken as the parser takes it: its start tags, outside
// comments, character data, processing instructions and the DOCTYPE. For a
// line that parses, the elements its document holds; but a NUL byte, which
// ends what the parser reads, ends nothing here: the elements after it count.
std::int64_t StartTags(std::string_view text) {
  std::int64_t tags = 0;
  for (std::size_t at = text.find('<'); at < text.size(); at = text.find('<', at)) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      at = Past(text, at + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at = Past(text, at + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      at = Past(text, at + 2, "?>");
    } else if (rest.starts_with("<!")) {
      at = PastDoctype(text, at + 2);
    } else if (rest.starts_with("</")) {
      at += 2;
    } else {
      ++tags;
      at = PastTag(text, at + 1);
    }
  }
  return tags;
}

// What a line counts for in the companion's count: its elements (in the
// encoding it is parsed in), or one when it holds none (text, a comment).
std::int64_t CountOfLine(std::string_view text) {
  return std::max<std::int64_t>(1, StartTags(persistence::MarkupText(text)));
}

bool IsMark(pugi::xml_node node) {
  return node.type() == pugi::node_element && std::string_view(node.name()) == "Base";
}

// The last mark among the nodes from first on (one line's).
pugi::xml_node LastMarkFrom(pugi::xml_node first) {
  pugi::xml_node mark;
  for (pugi::xml_node node = first; node; node = node.next_sibling()) {
    if (IsMark(node)) mark = node;
  }
  return mark;
}

bool ElementBetween(pugi::xml_node from, pugi::xml_node to) {
  for (pugi::xml_node node = from; node && node != to; node = node.next_sibling()) {
    if (node.type() == pugi::node_element) return true;
  }
  return false;
}

std::string MarkLine(std::string_view size, std::string_view digest) {
  return "<Base size=\"" + std::string(size) + "\" digest=\"" + std::string(digest) + "\"/>\n";
}

// The data file a mark names, in MarkFor's form.
std::string MarkOf(pugi::xml_node mark) {
  return MarkLine(mark.attribute("size").value(), mark.attribute("digest").value());
}

// The line holding the companion's last mark, that mark given in MarkFor's
// form; kNone when there is none. Only a line whose text holds "<Base" can
// hold one (an element's name follows its '<'), so only those are parsed.
std::size_t LastMarkLine(std::string_view bytes, const std::vector<LineAt>& lines, std::string& mark) {
  for (std::size_t k = lines.size(); k-- > 0;) {
    const std::string_view text = TextOf(bytes, lines[k]);
    if (text.find("<Base") == std::string_view::npos) continue;
    pugi::xml_document one;
    if (const pugi::xml_node found = LastMarkFrom(persistence::AppendXml(text, one))) {
      mark = MarkOf(found);
      return k;
    }
  }
  return kNone;
}

// An element by its values, for telling whether two are the same line or corpse.
std::string ElementKey(pugi::xml_node element) {
  std::string key;
  for (pugi::xml_attribute a : element.attributes()) {
    key += a.name();
    key += '=';
    key += a.value();
    key += '\0';
  }
  return key;
}

// The elements of a kind that a load leaves standing, in order: those after
// the last container that stands in for them.
std::vector<pugi::xml_node> Standing(const std::vector<pugi::xml_node>& read, std::string_view element,
                                     std::string_view container) {
  std::vector<pugi::xml_node> standing;
  for (pugi::xml_node e : read) {
    if (e.name() == container) standing.clear();
    if (e.name() == element) standing.push_back(e);
  }
  return standing;
}

std::vector<std::string> Keys(const std::vector<pugi::xml_node>& elements) {
  std::vector<std::string> keys;
  keys.reserve(elements.size());
  for (pugi::xml_node e : elements) keys.push_back(ElementKey(e));
  return keys;
}

// An item spell by its spell and item, for finding it in another file.
std::string SpellKey(pugi::xml_node spell) {
  return std::string(spell.attribute("id").value()) + '\0' + spell.attribute("target").value();
}

// Whether the data file holds the seconds left that the companion's last
// item spells line gives (a load would apply that line). A whole write made
// after it holds each spell counted down by the same time since, or gone
// once that time ran it out; a data file edited or replaced by hand does not.
bool SpellsHeldBy(const std::vector<pugi::xml_node>& lastSpells, const std::vector<pugi::xml_node>& dataSpells) {
  std::map<std::string, std::int64_t> held;
  for (pugi::xml_node s : dataSpells) held.emplace(SpellKey(s), s.attribute("remaining").as_llong());
  std::int64_t passed = 0;
  std::vector<std::int64_t> gone;
  for (pugi::xml_node s : lastSpells) {
    const std::int64_t remaining = s.attribute("remaining").as_llong();
    const auto found = held.find(SpellKey(s));
    if (found == held.end()) {
      gone.push_back(remaining);
    } else if (found->second > remaining) {
      return false;
    } else {
      passed = std::max(passed, remaining - found->second);
    }
  }
  return std::all_of(gone.begin(), gone.end(), [&](std::int64_t remaining) { return remaining <= passed; });
}

// Whether the companion's newest lines, without at least its oldest one, are
// the data file's first lines, in order. Linear however alike the lines are:
// the data file's lines are matched along the companion's (Knuth-Morris-Pratt),
// which ends at the longest such run; the shorter ones are its borders.
bool NewestBeginData(const std::vector<std::string>& companion, const std::vector<std::string>& data) {
  if (data.empty()) return false;
  // border[i]: the longest run of data[0..i] that also begins data.
  std::vector<std::size_t> border(data.size(), 0);
  for (std::size_t i = 1, k = 0; i < data.size(); ++i) {
    while (k > 0 && data[i] != data[k]) k = border[k - 1];
    if (data[i] == data[k]) ++k;
    border[i] = k;
  }
  std::size_t matched = 0;
  for (const std::string& line : companion) {
    while (matched > 0 && (matched == data.size() || line != data[matched])) matched = border[matched - 1];
    if (line == data[matched]) ++matched;
  }
  // The whole companion does not count: its oldest line must be the one cut.
  while (matched > 0 && matched >= companion.size()) matched = border[matched - 1];
  return matched > 0;
}

}  // namespace

std::string CompanionReader::MarkFor(std::string_view dataBytes) {
  // FNV-1a, which is the same in every build, over the bytes as on disk.
  std::uint64_t digest = 14695981039346656037ull;
  for (const char c : dataBytes) {
    digest ^= static_cast<unsigned char>(c);
    digest *= 1099511628211ull;
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  for (int i = 15; i >= 0; --i, digest >>= 4) hex[static_cast<std::size_t>(i)] = kHex[digest & 15];
  return MarkLine(std::to_string(dataBytes.size()), hex);
}

std::string CompanionReader::LastMark(std::string_view bytes) {
  std::string mark;
  LastMarkLine(bytes, SplitLines(bytes), mark);
  return mark;
}

CompanionReader::CompanionReader(std::string_view bytes, std::string_view mark, persistence::TextRepairs* repairs) {
  const std::vector<LineAt> lines = SplitLines(bytes);
  std::string lastMark;
  const std::size_t markLine = LastMarkLine(bytes, lines, lastMark);
  own_ = markLine != kNone && lastMark == mark;
  foreignEnd_ = bytes.size();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LineAt& line = lines[k];
    const std::string_view text = TextOf(bytes, line);
    if (HoldsNothing(text)) continue;
    // Counted from the bytes, apart from the reading below, and held to
    // what the reading met on this line: a line read one short and another
    // one over must not cancel.
    const std::int64_t count = CountOfLine(text);
    present_ += count;
    const bool ownLine = own_ && k >= markLine;
    const pugi::xml_node first = persistence::AppendXml(text, lines_, pugi::parse_default, ownLine ? repairs : nullptr);
    if (!first) {
      // Left out whole, with all its count: the last line with no end
      // (torn), or a line that does not parse, which is told (own) or has
      // the lines it stands in kept aside.
      if (line.Open()) {
        tornFrom_ = line.begin;
      } else if (ownLine) {
        ++ownNotParsed_;
      } else {
        ++foreignNotParsed_;
        ++foreignLines_;
      }
      continue;
    }
    const std::int64_t metBefore = foreignElements_.Met() + ownElements_.Met();
    if (!ownLine) {
      foreignElements_.Add(first);
      ++foreignLines_;
    } else if (k > markLine) {
      ownElements_.Add(first);
    } else {
      // The mark's line: what stands before the mark is another data
      // file's, the mark and what follows it this one's.
      const pugi::xml_node markNode = LastMarkFrom(first);
      const bool before = ElementBetween(first, markNode);
      foreignElements_.Add(first, markNode);
      ownElements_.Add(markNode);
      foreignEnd_ = before ? line.next : line.begin;
      foreignLines_ += before;
    }
    const std::int64_t met = foreignElements_.Met() + ownElements_.Met() - metBefore;
    if (met < count) missed_ += count - met;
    if (met > count) overCounted_ += met - count;
  }
}

std::optional<std::string> CompanionReader::WhatIsNotOurs(const StoredElements& data, const char* besideNone) const {
  if (foreignLines_ == 0 && !(tornFrom_ && !own_)) return std::nullopt;
  if (besideNone) return std::string(besideNone);
  if (const char* unheld = Unheld(data)) return std::string(unheld) + " that its data file lacks (written beside another one)";
  return std::nullopt;
}

// What the lines written beside another data file hold that the data file
// lacks, nothing when they hold nothing more (a crash between a whole write
// and the companion's removal): each of their chat-log lines is in the data
// file, or only their oldest are missing and the data file's lines begin
// with the rest, in order (the limit cut them before the whole write); and
// their item spells, corpses and global-settings choice are held.
const char* CompanionReader::Unheld(const StoredElements& data) const {
  constexpr const char* kLines = "chat-log lines";
  if (foreignNotParsed_ != 0 || (tornFrom_ && !own_) || foreignElements_.Unread() != 0) return kLines;
  const std::vector<pugi::xml_node>& companion = foreignElements_.Read();
  const std::vector<std::string> companionLines = Keys(Standing(companion, "Log", ""));
  const std::vector<std::string> dataLines = Keys(Standing(data.Read(), "Log", ""));
  const std::set<std::string> held(dataLines.begin(), dataLines.end());
  const bool linesHeld = std::all_of(companionLines.begin(), companionLines.end(),
                                     [&](const std::string& key) { return held.contains(key); }) ||
                         NewestBeginData(companionLines, dataLines);
  if (!linesHeld) return kLines;
  // A whole write made after the corpses line holds each of them, unless a
  // later save found no room for the line that removed it: kept aside then.
  const std::vector<std::string> dataCorpses = Keys(Standing(data.Read(), "Corpse", "Corpses"));
  const std::set<std::string> corpses(dataCorpses.begin(), dataCorpses.end());
  for (const std::string& corpse : Keys(Standing(companion, "Corpse", "Corpses"))) {
    if (!corpses.contains(corpse)) return "corpses";
  }
  const std::vector<std::string> global = Keys(Standing(companion, "Global", ""));
  const std::vector<std::string> dataGlobal = Keys(Standing(data.Read(), "Global", ""));
  if (!global.empty() && global.back() != (dataGlobal.empty() ? "" : dataGlobal.back()))
    return "the global-settings choice";
  return SpellsHeldBy(Standing(companion, "Item_Spell", "Item_Spells"),
                      Standing(data.Read(), "Item_Spell", "Item_Spells"))
             ? nullptr
             : "item spells' seconds left";
}

}  // namespace mellox
