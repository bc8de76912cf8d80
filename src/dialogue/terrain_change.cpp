#include "dialogue/dialogue.hpp"
#include "dialogue/terrain_type.hpp"
#include "dialogue/terrain_word.hpp"

namespace pelmora {

namespace {

void showTerrainScreen(Console& console, std::int16_t word) {
  console.printLine(terrainReport(word));
  console.printLine("");
  console.printLine("Terrain List");
  console.printLine("");
  for (const TerrainTexts& t : TerrainTable) console.printLine(t.listEntry);
  console.printLine("");
}

}  // namespace

void TerrainChangeDialogue(Console& console, FileService& files) {
  console.printLine("");
  const std::string name =
      console.readReply("Enter the name of the PUD file to change: ", PromptForm::Plain);
  files.OpenForCheck(name, MapFile);
  files.Close(MapFile);
  files.OpenForUpdate(name, MapFile);

  for (;;) {
    console.clearScreen();
    // Read afresh on every pass: nothing of an earlier pass is trusted.
    const TerrainWords found = readTerrainWords(files, MapFile);
    showTerrainScreen(console, found.word);
    const std::string reply =
        console.readReply("What type of terrain do you want", PromptForm::Question);
    if (const std::optional<TerrainTexts> chosen = terrainForReply(reply)) {
      writeTerrain(files, MapFile, name, found, chosen->type);
      console.printLine("");
      std::string success = "Terrain successfully changed to ";
      success += chosen->name;
      console.printLine(success);
      files.Close(MapFile);
      console.endProgram(EndReason::Normal);
    }
    console.printLine("");
    console.printLine("Invalid option!");
    console.pause(2);
  }
}

}  // namespace pelmora
