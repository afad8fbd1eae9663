#include "persistence/StoredElements.h"

#include <optional>
#include <string_view>

namespace mellox {

// Where an element stands, which decides what it is read as.
enum class StoredElements::Place : std::uint8_t {
  AsRoot,         // a data file's top: each element there is a root
  InRoot,         // in a data file's root that holds elements
  AtLineTop,      // at a companion line's top
  InLineElement,  // inside a line's element (or a companion's <Base> mark)
  InCorpses,      // inside a container
  InItemSpells,
  Skipped,        // inside an element passed over or left unread
};

namespace {

// The containers the companion writes, each holding one kind of line.
struct Container {
  std::string_view name;
  std::string_view element;
};
constexpr Container kCorpses{"Corpses", "Corpse"};
constexpr Container kItemSpells{"Item_Spells", "Item_Spell"};

// The names of the elements the data file holds, one a stored line.
bool IsLineName(std::string_view name) {
  return name == "Global" || name == "Corpse" || name == "Item_Spell" || name == "Log";
}

bool HoldsElements(pugi::xml_node node) {
  return static_cast<bool>(node.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }));
}

}  // namespace

StoredElements::StoredElements(Source source) : source_(source) {}

bool StoredElements::IsContainer(std::string_view name) { return name == kCorpses.name || name == kItemSpells.name; }

void StoredElements::Add(pugi::xml_node first, pugi::xml_node last) {
  const Place top = source_ == Source::DataFile ? Place::AsRoot : Place::AtLineTop;
  // places[d]: where the element met at depth d on the way down stands, the
  // parent of those met at depth d + 1. The walk is iterative: nesting of
  // any depth is safe.
  std::vector<Place> places;
  for (pugi::xml_node root = first; root && root != last; root = root.next_sibling()) {
    if (root.type() != pugi::node_element) continue;
    pugi::xml_node node = root;
    std::size_t depth = 0;
    for (;;) {
      if (node.type() == pugi::node_element) {
        const Place place = PlaceOf(depth == 0 ? top : places[depth - 1], node);
        places.resize(depth + 1);
        places[depth] = place;
        if (const pugi::xml_node child = node.first_child()) {
          node = child;
          ++depth;
          continue;
        }
      }
      while (node != root && !node.next_sibling()) {
        node = node.parent();
        --depth;
      }
      if (node == root) break;
      node = node.next_sibling();
    }
  }
}

StoredElements::Place StoredElements::PlaceOf(Place parent, pugi::xml_node element) {
  const std::string_view name = element.name();
  // Where what a container of this name holds stands; none for another name.
  const std::optional<Place> container = name == kCorpses.name      ? std::optional(Place::InCorpses)
                                         : name == kItemSpells.name ? std::optional(Place::InItemSpells)
                                                                    : std::nullopt;
  switch (parent) {
    case Place::AsRoot:
      if (HoldsElements(element)) {
        if (IsLineName(name) && element.first_attribute()) rootsHeldByLine_.emplace_back(name);
        // A container as a root is a companion line joined by hand: it
        // stands in for what was read before it.
        if (container) {
          read_.push_back(element);
        } else {
          ++readAsHolders_;
        }
        return Place::InRoot;
      }
      if (container) {
        read_.push_back(element);
        return Place::Skipped;
      }
      return PlaceOf(Place::InRoot, element);
    case Place::InRoot:
      if (IsLineName(name)) return Take(element);
      if (container) {
        ++readAsHolders_;
        return *container;
      }
      break;
    case Place::AtLineTop:
      if (name == "Log" || name == "Global") return Take(element);
      // A mark naming the data file the lines after it extend.
      if (name == "Base") {
        ++passedOver_;
        return Place::InLineElement;
      }
      if (container) {
        read_.push_back(element);
        return *container;
      }
      break;
    case Place::InCorpses:
    case Place::InItemSpells: {
      const Container& holder = parent == Place::InCorpses ? kCorpses : kItemSpells;
      if (name == holder.element) return Take(element);
      // Nested, it adds to the one it stands in.
      if (name == holder.name) {
        ++readAsHolders_;
        return parent;
      }
      break;
    }
    case Place::InLineElement:
    case Place::Skipped:
      break;
  }
  return Skip(parent, element);
}

StoredElements::Place StoredElements::Take(pugi::xml_node element) {
  read_.push_back(element);
  return Place::InLineElement;
}

StoredElements::Place StoredElements::Skip(Place parent, pugi::xml_node element) {
  if (source_ == Source::DataFile) {
    ++passedOver_;
  } else {
    ++unread_;
    if (parent != Place::Skipped) {
      unreadElements_.push_back({element, parent == Place::AtLineTop ? pugi::xml_node() : element.parent()});
    }
  }
  return Place::Skipped;
}

std::int64_t CountElements(pugi::xml_node node) {
  struct Counter : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node& n) override {
      count += n.type() == pugi::node_element;
      return true;
    }
    std::int64_t count = 0;
  } counter;
  node.traverse(counter);
  return counter.count;
}

}  // namespace mellox
