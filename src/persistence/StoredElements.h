// What a load reads of the data file or of its companion's lines: the stored
// elements as one list in file order, wherever the stored form puts them (in
// a root, as roots, in the containers the companion writes, <Corpses> and
// <Item_Spells>, nested or not), and how many elements it read as what holds
// them, passed over by a rule or left unread. The list refers to the nodes of
// the documents given, which outlive it: nothing is copied. What the files
// hold is counted apart from this walk (CountElements here, the companion's
// own count from its bytes), and the load compares the two.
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
    // containers at its top, and <Base> marks (passed over: the companion's
    // reader finds them). What is not read is left unread, to be told.
    Companion,
  };

  // An element the companion holds that is not read, with what holds it
  // (nothing at a line's top); those inside it are not listed.
  struct UnreadElement {
    pugi::xml_node element;
    pugi::xml_node inside;
  };

  explicit StoredElements(Source source);
  StoredElements(const StoredElements&) = delete;
  StoredElements& operator=(const StoredElements&) = delete;

  // Adds the elements among a document's top nodes (a data file's roots, or
  // what one companion line holds) from first up to last (not included;
  // nothing: to the end).
  void Add(pugi::xml_node first, pugi::xml_node last = {});

  // What was read, in file order: Global, Corpse, Item_Spell and Log elements
  // (their values are read, not what they hold), and a Corpses or
  // Item_Spells container where it stands in for those read before it (one
  // that is a data file's root or stands at a companion line's top; one
  // inside a root or nested in another adds to what was read, and is not
  // listed).
  const std::vector<pugi::xml_node>& Read() const { return read_; }
  // The names of the data file's roots named as a line that hold elements
  // and values of their own, which are left out.
  const std::vector<std::string>& RootsHeldByLine() const { return rootsHeldByLine_; }
  // The companion's elements that were not read (those inside them too),
  // and the outermost of them.
  std::int64_t Unread() const { return unread_; }
  const std::vector<UnreadElement>& UnreadElements() const { return unreadElements_; }

  // Elements read as what holds others (a root, a container adding what it
  // holds), not listed in Read; and those passed over (a companion's <Base>
  // marks among them).
  std::int64_t ReadAsHolders() const { return readAsHolders_; }
  std::int64_t PassedOver() const { return passedOver_; }
  // Every element the walk met: whatever it made of them.
  std::int64_t Met() const {
    return readAsHolders_ + static_cast<std::int64_t>(read_.size()) + passedOver_ + unread_;
  }

  // Whether a container's name is that of one standing in for what was read
  // before it, as Read lists it.
  static bool IsContainer(std::string_view name);

 private:
  enum class Place : std::uint8_t;

  Place PlaceOf(Place parent, pugi::xml_node element);
  Place Take(pugi::xml_node element);
  Place Skip(Place parent, pugi::xml_node element);

  Source source_;
  std::vector<pugi::xml_node> read_;
  std::vector<std::string> rootsHeldByLine_;
  std::vector<UnreadElement> unreadElements_;
  std::int64_t readAsHolders_ = 0;
  std::int64_t passedOver_ = 0;
  std::int64_t unread_ = 0;
};

// Every element below node (node itself not included), counted from the
// document as parsed, apart from any walk that reads it.
std::int64_t CountElements(pugi::xml_node node);

}  // namespace mellox
