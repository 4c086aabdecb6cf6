// Namespaces in a table file as its reader meets them: qualified names split into
// prefix and local name, and the prefixes bound at the element being read, so that
// elements and attributes are matched by namespace URI whatever their prefixes.
#pragma once

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace editor {

struct QName {
  std::string_view prefix, local;
};

inline QName Split(const char* name) {
  std::string_view full(name);
  std::size_t colon = full.find(':');
  if (colon == std::string_view::npos) return {{}, full};
  return {full.substr(0, colon), full.substr(colon + 1)};
}

inline bool IsNamespaceDeclaration(const char* name) {
  return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}

inline bool DeclaresNamespaces(const pugi::xml_node& element) {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    if (IsNamespaceDeclaration(a.name())) return true;
  }
  return false;
}

// The prefixes bound at the element being read, innermost last.
class NamespaceScope {
 public:
  std::size_t Push(const pugi::xml_node& element) {
    std::size_t mark = bindings_.size();
    for (const pugi::xml_attribute& attribute : element.attributes()) {
      const char* name = attribute.name();
      if (!IsNamespaceDeclaration(name)) continue;
      bindings_.emplace_back(name[5] == ':' ? std::string_view(name + 6) : std::string_view(), attribute.value());
    }
    return mark;
  }
  void Pop(std::size_t mark) { bindings_.resize(mark); }

  // The URI of `prefix`; empty when it is unbound (and for no prefix without a
  // default namespace).
  std::string_view Uri(std::string_view prefix) const {
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (it->first == prefix) return it->second;
    }
    return {};
  }

  // The prefixes that stand for `uri` here.
  std::vector<std::string_view> PrefixesOf(std::string_view uri) const {
    std::vector<std::string_view> seen, prefixes;
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      if (std::find(seen.begin(), seen.end(), it->first) != seen.end()) continue;
      seen.push_back(it->first);
      if (it->second == uri) prefixes.push_back(it->first);
    }
    return prefixes;
  }

  bool ElementIs(const pugi::xml_node& element, std::string_view uri, std::string_view local) const {
    QName name = Split(element.name());
    return name.local == local && Uri(name.prefix) == uri;
  }

  // An attribute by namespace and local name; an empty `uri` means no namespace.
  pugi::xml_attribute Attribute(const pugi::xml_node& element, std::string_view uri, std::string_view local) const {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
      QName name = Split(attribute.name());
      if (name.local != local) continue;
      if (uri.empty() ? name.prefix.empty() : (!name.prefix.empty() && Uri(name.prefix) == uri)) return attribute;
    }
    return {};
  }

 private:
  std::vector<std::pair<std::string_view, std::string_view>> bindings_;
};

// Keeps the scope of one element for the lifetime of the object.
class ScopedElement {
 public:
  ScopedElement(NamespaceScope& scope, const pugi::xml_node& element) : scope_(scope), mark_(scope.Push(element)) {}
  ~ScopedElement() { scope_.Pop(mark_); }
  ScopedElement(const ScopedElement&) = delete;
  ScopedElement& operator=(const ScopedElement&) = delete;

 private:
  NamespaceScope& scope_;
  std::size_t mark_;
};

}  // namespace editor
