#include "persistence/StoredElements.h"

#include <optional>
#include <string>
#include <string_view>

namespace mellox {

// Where an element stands, which decides what it is read as.
enum class StoredElements::Place : std::uint8_t {
  Roots,         // a data file's roots
  Root,          // in a data file's root that holds elements
  LineTop,       // at a companion line's top
  Line,          // inside a line's element
  InCorpses,     // inside a container
  InItemSpells,
  Skipped,       // inside an element passed over or left unread
};

namespace {

// The containers the companion writes, each holding one kind of line.
struct Container {
  std::string_view name;
  std::string_view element;
};
constexpr Container kCorpses{"Corpses", "Corpse"};
constexpr Container kItemSpells{"Item_Spells", "Item_Spell"};

// Calls visit(node, depth) for every node below top in document order, depth
// 0 for top's children. The walk is iterative: nesting of any depth is safe.
template <class F>
void Visit(pugi::xml_node top, F&& visit) {
  struct Walker : pugi::xml_tree_walker {
    explicit Walker(F& f) : f_(f) {}
    bool for_each(pugi::xml_node& node) override {
      f_(node, depth());
      return true;
    }
    F& f_;
  } walker(visit);
  top.traverse(walker);
}

// The names of the elements the data file holds, one a stored line.
bool IsLineName(std::string_view name) {
  return name == "Global" || name == "Corpse" || name == "Item_Spell" || name == "Log";
}

bool HoldsElements(pugi::xml_node node) {
  return static_cast<bool>(node.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }));
}

}  // namespace

StoredElements::StoredElements(Source source) : source_(source), read_(document_.append_child("Stored")) {}

void StoredElements::Add(pugi::xml_node document) {
  // Counted apart from the reading, so that an element it misses shows.
  Visit(document, [&](pugi::xml_node node, int) { present_ += node.type() == pugi::node_element; });
  const Place top = source_ == Source::DataFile ? Place::Roots : Place::LineTop;
  // places[d]: where the element last met at depth d stands, the parent of
  // those met at depth d + 1.
  std::vector<Place> places;
  Visit(document, [&](pugi::xml_node node, int depth) {
    if (node.type() != pugi::node_element) return;
    const auto d = static_cast<std::size_t>(depth);
    const Place place = PlaceOf(d == 0 ? top : places[d - 1], node);
    places.resize(d + 1);
    places[d] = place;
  });
}

StoredElements::Place StoredElements::PlaceOf(Place parent, pugi::xml_node element) {
  const std::string_view name = element.name();
  // Where what a container of this name holds stands; none for another name.
  const std::optional<Place> container = name == kCorpses.name      ? std::optional(Place::InCorpses)
                                         : name == kItemSpells.name ? std::optional(Place::InItemSpells)
                                                                    : std::nullopt;
  switch (parent) {
    case Place::Roots:
      if (HoldsElements(element)) {
        ++taken_;
        if (IsLineName(name) && element.first_attribute()) rootsHeldByLine_.emplace_back(name);
        // A container as a root is a companion line joined by hand.
        if (container) StandIn(name);
        return Place::Root;
      }
      if (container) {
        ++taken_;
        StandIn(name);
        return Place::Skipped;
      }
      return PlaceOf(Place::Root, element);
    case Place::Root:
      if (IsLineName(name)) return Take(element);
      if (container) {
        ++taken_;
        return *container;
      }
      break;
    case Place::LineTop:
      if (name == "Log" || name == "Global") return Take(element);
      if (container) {
        ++taken_;
        StandIn(name);
        return *container;
      }
      break;
    case Place::InCorpses:
    case Place::InItemSpells: {
      const Container& holder = parent == Place::InCorpses ? kCorpses : kItemSpells;
      if (name == holder.element) return Take(element);
      // Nested, it adds to the one it stands in.
      if (name == holder.name) {
        ++taken_;
        return parent;
      }
      break;
    }
    case Place::Line:
    case Place::Skipped:
      break;
  }
  return Skip(parent);
}

StoredElements::Place StoredElements::Take(pugi::xml_node element) {
  ++taken_;
  // The values only: what a line's element holds is not read.
  pugi::xml_node copy = read_.append_child(element.name());
  for (pugi::xml_attribute a : element.attributes()) copy.append_copy(a);
  return Place::Line;
}

StoredElements::Place StoredElements::Skip(Place parent) {
  if (source_ == Source::DataFile) {
    ++passedOver_;
  } else {
    ++unread_;
    if (parent == Place::LineTop) ++unreadAtTop_;
  }
  return Place::Skipped;
}

void StoredElements::StandIn(std::string_view container) { read_.append_child(std::string(container).c_str()); }

}  // namespace mellox
