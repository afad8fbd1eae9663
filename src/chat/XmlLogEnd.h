// The end of an XML chat log in the plug-in's own layout: where new lines go
// in place of the root's end tag, so a log is appended to and never read or
// rewritten whole. The layout's fixed bytes are here too, for the writer and
// for the reading of an end alike, so the two cannot drift apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace mellox {

class XmlLogEnd {
 public:
  // The root element and the element of one line.
  static constexpr const char* kRoot = "Log";
  static constexpr const char* kLine = "Message";
  // The style-sheet instruction a log begins with, and its value.
  static constexpr const char* kStyleSheetTarget = "xml-stylesheet";
  static constexpr const char* kStyleSheet = "type=\"text/xsl\" href=\"style/melloxlog.xsl\"";
  static constexpr std::string_view kRootStart = "<Log>";
  static constexpr std::string_view kRootEnd = "</Log>";
  // A new log before its first line: the instruction, the root's start tag, a CR.
  static constexpr std::string_view kHead =
      "<?xml-stylesheet type=\"text/xsl\" href=\"style/melloxlog.xsl\"?><Log>\r";
  // What follows the last whole line.
  static constexpr std::string_view kClose = "\r</Log>";
  // A log parsed as it stands: the style-sheet instruction, the CR and TAB
  // texts between the lines and their CRs survive a load and save.
  static constexpr unsigned kParseFlags =
      (pugi::parse_full | pugi::parse_ws_pcdata) & ~static_cast<unsigned>(pugi::parse_eol);

  // The end of the log at path when the plug-in wrote it so: its head is the
  // one a new log starts with, and its last whole element and what follows it
  // are as the writer writes them. Only the head and the end are read, so a
  // long log costs what a short one does. Nothing for any other file (a
  // missing one, one that is no regular file, another program's log), which
  // is then read whole; nothing here ever waits for a file or writes one.
  static std::optional<XmlLogEnd> Find(const std::filesystem::path& path);

  // The file's size when read.
  std::uint64_t size = 0;
  // The bytes after the last whole element (or after the root's start tag
  // when there is none): kClose, or what was written of it or of a next line
  // when the writing was torn off (the game stopped, or the disk filled up).
  std::string end;
};

}  // namespace mellox
