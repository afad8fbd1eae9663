// The reading of the data file's companion, the file of lines stored beside
// it between whole writes (see DataFile.h): its lines; the <Base> marks,
// each naming the data file the lines after it extend (the mark is the
// element, wherever it stands on its line); which lines are this data
// file's own (those after the last mark, when it names this data file) and
// which were written beside another one (or none); what those hold that
// this data file lacks; and how many elements each line holds, counted from
// its bytes apart from the walk that reads them, so that an element the
// reading misses on a line shows as a difference.
//
// Every line is parsed into one document the reader holds, which the
// elements read refer to: nothing is copied. Only the lines whose text holds
// "<Base" are parsed once more, from the last on, to find the last mark first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "persistence/StoredElements.h"
#include "persistence/XmlFiles.h"

namespace mellox {

class CompanionReader {
 public:
  // The mark naming a data file of these bytes: a companion's first line.
  static std::string MarkFor(std::string_view dataBytes);
  // The mark of the last <Base> element at a line's top in a companion's
  // bytes, in MarkFor's form (it names the data file a line appended now
  // would extend); empty when there is none.
  static std::string LastMark(std::string_view bytes);

  // Reads a companion's bytes beside the data file whose mark is given; the
  // texts of its own lines that had to be repaired are added to repairs.
  CompanionReader(std::string_view bytes, std::string_view mark, persistence::TextRepairs* repairs);
  CompanionReader(const CompanionReader&) = delete;
  CompanionReader& operator=(const CompanionReader&) = delete;

  // Whether its last mark names this data file: what follows that mark, on
  // its line and after it, is this data file's own.
  bool Own() const { return own_; }
  // Where the lines written beside another data file (or none) end in the
  // bytes: the mark's line begins them when nothing stands before the mark
  // on it, else they hold it; all of them when none is this data file's.
  std::size_t ForeignEnd() const { return foreignEnd_; }
  // The elements of this data file's own lines (those not read among them
  // to be told), and how many of those lines did not parse (left out).
  const StoredElements& OwnElements() const { return ownElements_; }
  std::int64_t OwnLinesNotParsed() const { return ownNotParsed_; }
  // Where its last line begins when that line, with no end, did not parse
  // (the game stopped while it was written) and is this data file's own.
  std::optional<std::size_t> TornFrom() const { return own_ ? tornFrom_ : std::nullopt; }

  // What the lines written beside another data file (or none) hold that the
  // data file read lacks, to be told when they are kept aside: besideNone
  // when there is no data file (what it then is), else "<what> that its
  // data file lacks (written beside another one)". Nothing when there are
  // no such lines, or when they hold nothing it lacks (a crash between a
  // whole write and the companion's removal).
  std::optional<std::string> WhatIsNotOurs(const StoredElements& data, const char* besideNone) const;

  // The elements the companion holds, counted from its bytes: those of each
  // of its lines, the marks included; a line that holds none counts as one.
  std::int64_t Present() const { return present_; }
  // Each line's count held to the elements the reading met on it (all of a
  // line that did not parse): those a line holds beyond them (after a NUL
  // byte, which ends what the parser reads), and those met beyond what
  // their line holds. Every element met is in OwnElements, read or not, or
  // was written beside another data file (or none).
  std::int64_t Missed() const { return missed_; }
  std::int64_t OverCounted() const { return overCounted_; }

 private:
  const char* Unheld(const StoredElements& data) const;

  pugi::xml_document lines_;
  StoredElements ownElements_{StoredElements::Source::Companion};
  StoredElements foreignElements_{StoredElements::Source::Companion};
  bool own_ = false;
  std::size_t foreignEnd_ = 0;
  std::int64_t foreignLines_ = 0;
  std::int64_t present_ = 0;
  std::int64_t missed_ = 0;
  std::int64_t overCounted_ = 0;
  std::int64_t ownNotParsed_ = 0;
  std::int64_t foreignNotParsed_ = 0;
  std::optional<std::size_t> tornFrom_;
};

}  // namespace mellox
