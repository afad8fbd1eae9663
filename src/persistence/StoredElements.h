// What a load reads of the data file or of its companion's lines: the stored
// elements as one list in file order, wherever the stored form puts them (in
// a root, as roots, in the containers the companion writes, <Corpses> and
// <Item_Spells>, nested or not). Every element present is counted against
// those read, those passed over by a rule and those left unread, so a shape
// no rule covers shows as a difference instead of vanishing in silence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace mellox {

class StoredElements {
 public:
  enum class Source {
    // Every root is read: one that holds elements for them (its own name is
    // not checked), one that holds none as an element in its own right.
    // Unknown elements, elements inside a line's element and those of
    // another kind inside a container are passed over: the rewrite drops them.
    DataFile,
    // One line at a time: chat-log lines, global-settings choices and
    // containers at its top. What is not read is left unread, to be told.
    Companion,
  };

  explicit StoredElements(Source source);
  StoredElements(const StoredElements&) = delete;
  StoredElements& operator=(const StoredElements&) = delete;

  // Adds the elements of a document: a data file, or one companion line.
  void Add(pugi::xml_node document);

  // What was read, in file order: Global, Corpse, Item_Spell and Log elements
  // with their values (not what they hold), and an empty Corpses or
  // Item_Spells where a container stands in for those read before it (one
  // that is a data file's root or stands at a companion line's top; one
  // inside a root or nested in another adds to what was read).
  pugi::xml_node Read() const { return read_; }
  // The names of the data file's roots named as a line that hold elements
  // and values of their own, which are left out.
  const std::vector<std::string>& RootsHeldByLine() const { return rootsHeldByLine_; }
  // The companion's elements that were not read, and how many of them stood
  // at a line's top.
  std::int64_t Unread() const { return unread_; }
  std::int64_t UnreadAtTop() const { return unreadAtTop_; }
  // Elements present that were neither read, passed over nor left unread.
  std::int64_t Unaccounted() const { return present_ - taken_ - passedOver_ - unread_; }

 private:
  enum class Place : std::uint8_t;

  Place PlaceOf(Place parent, pugi::xml_node element);
  Place Take(pugi::xml_node element);
  Place Skip(Place parent);
  void StandIn(std::string_view container);

  Source source_;
  pugi::xml_document document_;
  pugi::xml_node read_;
  std::vector<std::string> rootsHeldByLine_;
  std::int64_t present_ = 0;
  std::int64_t taken_ = 0;
  std::int64_t passedOver_ = 0;
  std::int64_t unread_ = 0;
  std::int64_t unreadAtTop_ = 0;
};

}  // namespace mellox
