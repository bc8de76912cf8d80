#include "mapfile/dos_names.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <unordered_set>

#include "mapfile/code_page_text.hpp"
#include "mapfile/name_rules.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {

constexpr char Replacement = '_';
// The number after the tilde.
using AliasNumber = unsigned;

// What no DOS name may hold: the name rules refuse these in a typed name,
// and the pattern characters and separators could never be typed as part of
// one component.
constexpr std::array<bool, 256> RefusedInName = [] {
  std::array<bool, 256> refused{};
  for (int c = 0; c < 32; ++c) refused[c] = true;
  for (char c : std::string_view("\"*+,/:;<=>?[\\]|"))
    refused[static_cast<unsigned char>(c)] = true;
  return refused;
}();

bool isRefusedInName(char c) {
  return RefusedInName[static_cast<unsigned char>(c)];
}

bool isValidPart(std::string_view part, std::size_t longest) {
  return !part.empty() && part.size() <= longest &&
         std::none_of(part.begin(), part.end(), [](char c) { return c == ' ' || c == '.'; }) &&
         std::none_of(part.begin(), part.end(), isRefusedInName);
}

// The parts an alias is made of: the basis before the last dot, with every
// other dot dropped, and up to three characters after it.
struct AliasParts {
  std::string basis;
  std::string extension;
};

AliasParts aliasPartsOf(std::string_view hostName) {
  std::string name;
  name.reserve(hostName.size());
  for (char c : upperCased(cp437Spelling(hostName, Replacement))) {
    if (c == ' ') continue;
    if (c == '.' && name.empty()) continue;  // leading dots
    name += isRefusedInName(c) ? Replacement : c;
  }
  AliasParts parts;
  const std::size_t lastDot = name.rfind('.');
  const std::string_view before = std::string_view(name).substr(0, lastDot);
  for (char c : before) {
    if (c != '.') parts.basis += c;
  }
  if (lastDot != std::string::npos) parts.extension = name.substr(lastDot + 1, ExtensionLength);
  if (parts.basis.empty()) parts.basis = std::string(1, Replacement);
  return parts;
}

std::string aliasOf(const AliasParts& parts, AliasNumber number) {
  // Built by appending: the optimiser wrongly warns of an overlap in the
  // concatenation of temporaries.
  std::string tail(1, '~');
  tail += std::to_string(number);
  const std::size_t room = NamePartLength > tail.size() ? NamePartLength - tail.size() : 0;
  std::string alias(parts.basis, 0, std::min(room, parts.basis.size()));
  alias += tail;
  if (!parts.extension.empty()) {
    alias += '.';
    alias += parts.extension;
  }
  return alias;
}

// Gives out aliases in turn. Two entries whose bases agree in their first
// letters and whose extensions agree try the same aliases in the same order,
// so the search for the next one goes on where the last one stopped; that
// keeps a folder of thousands of similar names from costing a search from
// ~1 for each.
class AliasMaker {
 public:
  explicit AliasMaker(std::unordered_set<std::string>& taken) : taken_(taken) {}

  std::string next(const AliasParts& parts) {
    const std::string key = parts.basis.substr(0, NamePartLength - 2) + '.' + parts.extension;
    AliasNumber& number = lastNumber_[key];
    std::string alias;
    do {
      alias = aliasOf(parts, ++number);
    } while (taken_.count(alias) > 0);
    taken_.insert(alias);
    return alias;
  }

 private:
  std::unordered_set<std::string>& taken_;
  std::map<std::string, AliasNumber> lastNumber_;
};

}  // namespace

std::optional<std::string> ownDosName(std::string_view hostName) {
  // Most long names give themselves away before any conversion: too long
  // for 8.3 even in three-byte characters, or holding a blank.
  constexpr std::size_t LongestInUtf8 = (NamePartLength + 1 + ExtensionLength) * 3;
  if (hostName.size() > LongestInUtf8 || hostName.find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::string> text = utf8ToCp437(hostName);
  if (!text) return std::nullopt;
  const std::string upper = upperCased(*text);
  const std::size_t dot = upper.find('.');
  if (dot == std::string::npos) {
    if (!isValidPart(upper, NamePartLength)) return std::nullopt;
  } else if (!isValidPart(std::string_view(upper).substr(0, dot), NamePartLength) ||
             !isValidPart(std::string_view(upper).substr(dot + 1), ExtensionLength)) {
    return std::nullopt;
  }
  return upper;
}

std::string firstAliasOf(std::string_view hostName) {
  return aliasOf(aliasPartsOf(hostName), 1);
}

// An alias grows with its number's digits until the basis is used up, so
// the largest number makes the longest.
std::size_t longestAliasLength(std::string_view hostName) {
  return aliasOf(aliasPartsOf(hostName), std::numeric_limits<AliasNumber>::max()).size();
}

std::vector<DosNamedEntry> dosNamesOf(std::vector<std::string> hostNames) {
  std::sort(hostNames.begin(), hostNames.end());
  std::vector<DosNamedEntry> entries;
  entries.reserve(hostNames.size());
  std::unordered_set<std::string> taken;
  for (std::string& name : hostNames) {
    std::optional<std::string> own = ownDosName(name);
    if (own && !taken.insert(*own).second) own.reset();  // a case twin after the first
    entries.push_back(DosNamedEntry{std::move(name), own ? std::move(*own) : std::string()});
  }
  AliasMaker aliases(taken);
  for (DosNamedEntry& entry : entries) {
    if (entry.dosName.empty()) entry.dosName = aliases.next(aliasPartsOf(entry.hostName));
  }
  return entries;
}

}  // namespace pelmora
