#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelmora::testing {

// The modes of a terminal that a program can leave changed behind it, kept
// by reading what the program sends, and the answers a terminal gives to the
// questions it asks. Only modes are followed, not the screen's contents.
struct TerminalModes {
  std::vector<int> keyboardStack;  // the progressive keyboard protocol's pushed flags
  int keyboardFlags = 0;           // flags in force when nothing is pushed
  int scrollTop = 0;               // 0: the whole screen scrolls
  int scrollBottom = 0;
  int cursorStyle = 0;  // DECSCUSR
  bool cursorVisible = true;
  bool coloured = false;  // an SGR other than the default is in force
  bool metaSendsEscape = false;
  std::vector<bool> savedMetaSendsEscape;
  int modifyOtherKeys = 0;

  friend bool operator==(const TerminalModes&, const TerminalModes&) = default;
};

std::string describe(const TerminalModes& modes);

// How the terminal answers.
struct TerminalAnswers {
  bool keyboardProtocol = true;  // answers CSI ? u
  bool cursorStyle = true;       // answers DECRQSS for SP q
  bool deviceAttributes = true;  // answers CSI c at all
};

class TerminalModel {
 public:
  explicit TerminalModel(TerminalAnswers answers = {}, TerminalModes modes = {});

  // Takes in what the program wrote; answers to its questions are returned
  // by takeAnswers(), or held back by holdDeviceAttributes().
  void feed(std::string_view bytes);
  std::string takeAnswers();
  // What a terminal does with its modes when its window changes size.
  void resize();

  // The device attributes answer is kept back until released.
  void holdDeviceAttributes(bool hold) { holdAttributes_ = hold; }
  std::string releaseDeviceAttributes();

  const TerminalModes& modes() const { return modes_; }
  int pushes() const { return pushes_; }
  int pops() const { return pops_; }
  int attributeQuestions() const { return attributeQuestions_; }

 private:
  void controlSequence(char prefix, const std::vector<int>& params, char intermediate, char final);
  void privateMode(int mode, bool on);
  void deviceString(std::string_view body);

  TerminalAnswers answers_;
  TerminalModes modes_;
  std::string pending_;  // an unfinished sequence from the last feed
  std::string answers_out_;
  std::string heldAttributes_;
  bool holdAttributes_ = false;
  int pushes_ = 0;
  int pops_ = 0;
  int attributeQuestions_ = 0;
};

}  // namespace pelmora::testing
