/*
 * Parses one reply line: takeReplyApart skips the leading blanks, and the first character left
 * decides whether quoted or unquoted reads the rest. Both return a copy, or nullopt to refuse the
 * line.
 */
#include "console/reply_rules.hpp"

namespace pelmora {

namespace {

constexpr char Blank = ' ';
constexpr char Quote = '"';
constexpr char Comma = ',';

std::optional<std::string> quoted(std::string_view rest) {
  const auto close = rest.find(Quote);
  // Without a closing quote the text runs to the end, trailing blanks kept.
  if (close == std::string_view::npos) return std::string(rest);
  const std::string_view after = rest.substr(close + 1);
  if (after.find_first_not_of(Blank) != std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(0, close));
}

std::optional<std::string> unquoted(std::string_view rest) {
  if (rest.find(Comma) != std::string_view::npos) return std::nullopt;
  const auto last = rest.find_last_not_of(Blank);
  return std::string(rest.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

}  // namespace

std::optional<std::string> takeReplyApart(std::string_view line) {
  const auto start = line.find_first_not_of(Blank);
  // A blank line is an empty reply, not a refusal.
  if (start == std::string_view::npos) return std::string();
  const std::string_view rest = line.substr(start);
  if (rest.front() == Quote) return quoted(rest.substr(1));
  return unquoted(rest);
}

}  // namespace pelmora
