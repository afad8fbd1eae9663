#include "chat/XmlLogEnd.h"

#include <algorithm>
#include <initializer_list>

#include "core/ReadOnlyFile.h"
#include "core/TextEncoding.h"
#include "persistence/XmlFiles.h"

namespace mellox {

namespace {

constexpr bool HeadIsMadeOfItsParts() {
  std::string_view rest = XmlLogEnd::kHead;
  for (const std::string_view part :
       {std::string_view("<?"), std::string_view(XmlLogEnd::kStyleSheetTarget), std::string_view(" "),
        std::string_view(XmlLogEnd::kStyleSheet), std::string_view("?>"), XmlLogEnd::kRootStart,
        std::string_view("\r")}) {
    if (!rest.starts_with(part)) return false;
    rest.remove_prefix(part.size());
  }
  return rest.empty();
}
static_assert(HeadIsMadeOfItsParts());
static_assert(XmlLogEnd::kClose.substr(1) == XmlLogEnd::kRootEnd);

// The writer escapes '>' in texts and its attributes (numbers, colour, date)
// never hold one, so the last of these ends a whole element.
constexpr std::string_view kElementEnd = "</Message>";
constexpr std::string_view kEmptyEnd = "/>";
constexpr std::string_view kElementStart = "\r\t<Message ";
constexpr std::string_view kNext = "\r\r\t<Message type=\"";
// The window read from the end grows until it holds the last whole element;
// a line longer than the largest one is no chat line the writer wrote.
constexpr std::uint64_t kFirstWindow = 16 * 1024;
constexpr std::uint64_t kLargestWindow = 4 * 1024 * 1024;

// The last element as read is exactly what the writer gives it. Compared as
// the file's UTF-8, not as the game's text: a character the game's code page
// lacks (a line another program added) is then no reason to rewrite the file
// whole, which would lose it.
bool WrittenByTheWriter(std::string_view element) {
  const std::string bytes =
      std::string(XmlLogEnd::kRootStart) + "\r" + std::string(element) + std::string(XmlLogEnd::kClose);
  if (!TextEncoding::IsValidUtf8(bytes)) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size(), XmlLogEnd::kParseFlags, pugi::encoding_utf8) ||
      !doc.document_element()) {
    return false;
  }
  if (persistence::SerializeRaw(doc) == bytes) return true;
  // The writer gives a line without text an empty text, which a load drops:
  // written with start and end tag, not self-closed.
  pugi::xml_node line = doc.document_element().child(XmlLogEnd::kLine);
  return !line.first_child() && line.append_child(pugi::node_pcdata) &&
         persistence::SerializeRaw(doc) == bytes;
}

}  // namespace

std::optional<XmlLogEnd> XmlLogEnd::Find(const std::filesystem::path& path) {
  // Never waits: a FIFO in the log's place is no log of the plug-in's own.
  const ReadOnlyFile in(path);
  const std::optional<std::uint64_t> size = in.RegularSize();
  if (!size || *size < kHead.size()) return std::nullopt;
  std::string tail;
  if (!in.ReadAt(0, kHead.size(), tail) || tail != kHead) return std::nullopt;

  for (std::uint64_t window = kFirstWindow;; window *= 4) {
    // A window that would stop inside the head takes the whole file.
    const std::uint64_t from = *size > window + kHead.size() ? *size - window : 0;
    if (!in.ReadAt(from, *size - from, tail)) return std::nullopt;
    const bool whole = from == 0;
    const std::size_t body = whole ? kHead.size() : 0;
    const bool larger = !whole && window < kLargestWindow;
    const std::string_view bytes = tail;

    std::size_t cut = 0;
    const std::size_t closed = bytes.rfind(kElementEnd);
    if (closed != std::string_view::npos && closed >= body) cut = closed + kElementEnd.size();
    // A self-closed element ending later: looked for only after the last end
    // tag, as a log seldom has one and a search of the whole window for it
    // was most of what an open cost.
    const std::size_t after = std::max(cut, body);
    const std::size_t empty = bytes.substr(after).rfind(kEmptyEnd);
    if (empty != std::string_view::npos) cut = after + empty + kEmptyEnd.size();
    std::size_t start = std::string_view::npos;
    if (cut != 0) {
      start = bytes.rfind(kElementStart, cut);
      if (start == std::string_view::npos || start < std::max<std::size_t>(body, 1)) {
        if (larger) continue;
        return std::nullopt;
      }
    } else if (whole) {
      // No element yet: right after the root's start tag.
      cut = kHead.size() - 1;
    } else if (larger) {
      continue;
    } else {
      return std::nullopt;
    }

    // What follows a whole element: the CR and the root's end tag, or the
    // next line's CR, CR TAB and element start, torn anywhere.
    const std::string_view torn = bytes.substr(cut);
    const bool writerTail = kClose.starts_with(torn) ||
                            (torn.size() < kNext.size() ? kNext.starts_with(torn) : torn.starts_with(kNext));
    if (!writerTail) return std::nullopt;
    // The last element as the writer writes it, after the CR that ends the line before.
    if (start != std::string_view::npos &&
        (bytes[start - 1] != '\r' || !WrittenByTheWriter(bytes.substr(start, cut - start)))) {
      return std::nullopt;
    }
    return XmlLogEnd{*size, std::string(torn)};
  }
}

}  // namespace mellox
