#include "mapfile/name_rules.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "failure/run_time_failure.hpp"
#include "platform/ascii.hpp"

namespace pelmora {

namespace {

// "KYBD:" and longer: four letters of a device name, then a colon.
constexpr std::size_t DeviceFormLength = 5;

constexpr std::array<std::pair<std::string_view, Device>, 9> DeviceNames = {{
    {"KYBD", Device::Kybd},
    {"SCRN", Device::Scrn},
    {"CONS", Device::Cons},
    {"COM1", Device::Com1},
    {"COM2", Device::Com2},
    {"LPT1", Device::Lpt1},
    {"LPT2", Device::Lpt2},
    {"LPT3", Device::Lpt3},
    {"PIPE", Device::Pipe},
}};

[[noreturn]] void badName() {
  throw RunTimeFailure(FailureKind::BadFileName);
}

bool isRefused(char c) {
  constexpr std::string_view Refused = "\"+,:;<=>[]|";
  return static_cast<unsigned char>(c) < 32 || Refused.find(c) != std::string_view::npos;
}

std::optional<Device> deviceNamed(std::string_view typed) {
  if (typed.size() < DeviceFormLength || typed[4] != ':') return std::nullopt;
  const std::string head = upperCased(typed.substr(0, 4));
  for (const auto& [name, device] : DeviceNames) {
    if (head == name) return device;
  }
  return std::nullopt;
}

// Builds the resolved name left to right, as the drive and then one part
// for each separator: the separator as typed and the component that follows
// it, all but the last one ended. "." and ".." take parts back out, and the
// length is kept as the text's would be, so that the limit counts what the
// text will hold at each step.
class NameBuilder {
 public:
  explicit NameBuilder(char drive) : drive_(drive) {}

  // The current directory goes in as it is: it is a resolved name already.
  void insertDirectory(const std::string& directory) {
    appendSeparator('\\');
    for (char c : directory) {
      if (isSeparator(c)) {
        appendSeparator(c);
      } else {
        append(c);
      }
    }
    if (!directory.empty()) appendSeparator('\\');
    directoryComponents_ = components();
  }

  void take(char c) {
    if (isSeparator(c)) {
      if (!parts_.empty() && endComponent()) return;
      appendSeparator(c);
    } else if (isRefused(c)) {
      badName();
    } else if (c == '.') {
      takeDot();
    } else {
      takeCharacter(c);
    }
  }

  ResolvedName finish() {
    endComponent();
    if (pattern_) badName();
    ResolvedName name{std::nullopt, {drive_, ':'}, drive_, {}, directoryComponents_};
    name.text.reserve(length_);
    name.components.reserve(parts_.size());
    for (Part& part : parts_) {
      name.text += part.separator;
      name.text += part.name;
      name.components.push_back(std::move(part.name));
    }
    return name;
  }

 private:
  struct Part {
    char separator;
    std::string name;
  };

  struct Component {
    std::size_t nameLength = 0;
    std::size_t extensionLength = 0;
    bool inExtension = false;
    std::size_t dots = 0;  // a component of dots only: "." or ".."
    bool otherCharacters = false;
  };

  void grow() {
    if (length_ == MaxResolvedNameLength) badName();
    ++length_;
  }

  void append(char c) {
    grow();
    parts_.back().name += c;
  }

  void appendSeparator(char c) {
    grow();
    parts_.push_back(Part{c, std::string()});
    component_ = Component{};
  }

  void takeDot() {
    if (!component_.otherCharacters) {
      if (++component_.dots > 2) badName();
      append('.');
      return;
    }
    if (component_.inExtension) badName();
    component_.inExtension = true;
    append('.');
  }

  void takeCharacter(char c) {
    if (component_.dots > 0) badName();  // ".x" and "..x"
    component_.otherCharacters = true;
    if (c == '*' || c == '?') pattern_ = true;
    if (!component_.inExtension && component_.nameLength == NamePartLength) {
      component_.inExtension = true;
      append('.');
    }
    if (!component_.inExtension) {
      ++component_.nameLength;
      append(upperCased(c));
    } else if (component_.extensionLength < ExtensionLength) {
      ++component_.extensionLength;
      append(upperCased(c));
    }
  }

  // Ends the component being built. A "." is dropped and a ".." takes the
  // component before it along; then the separator that came before stands
  // for the one that follows, and true is returned.
  bool endComponent() {
    if (component_.dots == 0) return false;
    if (component_.dots == 2) {
      if (parts_.size() < 2) badName();  // ".." at the root
      length_ -= 1 + parts_.back().name.size();
      parts_.pop_back();
      if (directoryComponents_)
        directoryComponents_ = std::min(*directoryComponents_, components());
    }
    length_ -= parts_.back().name.size();
    parts_.back().name.clear();
    component_ = Component{};
    return true;
  }

  // The components that end in a separator: all but the one being built.
  std::size_t components() const { return parts_.size() - 1; }

  char drive_;
  std::size_t length_ = 2;  // the drive and its colon
  std::vector<Part> parts_;
  std::optional<std::size_t> directoryComponents_;
  Component component_;
  bool pattern_ = false;
};

}  // namespace

ResolvedName resolveName(std::string_view typed, const DriveTable& drives) {
  if (auto device = deviceNamed(typed)) return ResolvedName{device, std::string(typed), 0, {}, {}};

  char drive = drives.currentDrive;
  if (typed.size() >= 2 && typed[1] == ':') {
    drive = upperCased(typed[0]);
    typed.remove_prefix(2);
  }
  const auto found = drives.drives.find(drive);
  if (found == drives.drives.end()) throw RunTimeFailure(FailureKind::DeviceUnavailable);

  NameBuilder name(drive);
  if (typed.empty() || !isSeparator(typed.front())) {
    const std::optional<std::string>& directory = found->second.currentDirectory;
    if (!directory) throw RunTimeFailure(FailureKind::DeviceUnavailable);
    name.insertDirectory(*directory);
  }
  for (char c : typed) name.take(c);
  return name.finish();
}

}  // namespace pelmora
