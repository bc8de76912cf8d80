/*
 * Redraws the menu and reads a reply until one matches; both choices leave through calls that do
 * not return, so the loop has no break.
 */
#include "dialogue/dialogue.hpp"

namespace pelmora {

namespace {

void showMenu(Console& console) {
  console.clearScreen();
  console.printLine("Pelmora v1.0");
  console.printLine("Written by the Pelmora developers");
  console.printLine("Copyright (c) 2026 the Pelmora developers.  All rights reserved.");
  console.printLine("");
  console.printLine("Main Menu");
  console.printLine("");
  console.printLine("(1) Change Terrain Type");
  console.printLine("(2) Quit Program");
  console.printLine("");
}

}  // namespace

void MainMenu(Console& console, FileService& files) {
  for (;;) {
    showMenu(console);
    const std::string reply = console.readReply("What is your choice", PromptForm::Question);
    // The whole text must match, so a reply of "01" counts as invalid.
    if (reply == "1") TerrainChangeDialogue(console, files);
    if (reply == "2") console.endProgram(EndReason::Normal);
    console.printLine("");
    console.printLine("Invalid option!");
    // Holds the message on screen, since the next pass clears it.
    console.pause(2);
  }
}

}  // namespace pelmora
