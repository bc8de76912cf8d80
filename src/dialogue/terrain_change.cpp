#include "dialogue/dialogue.hpp"
#include "dialogue/open_map.hpp"
#include "dialogue/terrain_type.hpp"
#include "mapformat/map_terrain.hpp"

namespace pelmora {

namespace {

// The dialogue writes what the user chose, whatever the map holds: the same
// terrain again, or a known one over a word it does not know.
constexpr ChangeRules DialogueRules{.rewriteSame = true, .refuseUnknown = false};

void showTerrainScreen(Console& console, std::int16_t word) {
  console.printLine(terrainReport(word));
  console.printLine("");
  console.printLine("Terrain List");
  console.printLine("");
  for (const TerrainTexts& t : TerrainTable) console.printLine(t.listEntry);
  console.printLine("");
}

// The terrain screen on the open map file, until a valid reply has changed
// it; then the program's end.
[[noreturn]] void changeOpenMap(Console& console, FileService& files) {
  OpenMap map(files);

  for (;;) {
    console.clearScreen();
    // Read afresh on every pass: nothing of an earlier pass is trusted.
    showTerrainScreen(console, readMapTerrain(map).word);
    const std::string reply =
        console.readReply("What type of terrain do you want", PromptForm::Question);
    if (const std::optional<TerrainTexts> chosen = terrainForReply(reply)) {
      changeMapTerrain(map, chosen->type, DialogueRules);
      // A file system may report a write it could not make only at the
      // close: the change is not told before the close has succeeded.
      files.Close(MapFile);
      console.printLine("");
      std::string success = "Terrain successfully changed to ";
      success += chosen->name;
      console.printLine(success);
      console.endProgram(EndReason::Normal);
    }
    console.printLine("");
    console.printLine("Invalid option!");
    console.pause(2);
  }
}

}  // namespace

void TerrainChangeDialogue(Console& console, FileService& files) {
  console.printLine("");
  const std::string name =
      console.readReply("Enter the name of the PUD file to change: ", PromptForm::Plain);
  files.OpenForCheck(name, MapFile);
  files.Close(MapFile);
  files.OpenForUpdate(name, MapFile);
  changeOpenMap(console, files);
}

void TerrainChangeOfPath(Console& console, FileService& files, const std::string& path) {
  // Opening for update never creates a file: a missing one is refused there.
  files.OpenPathForUpdate(path, MapFile);
  changeOpenMap(console, files);
}

}  // namespace pelmora
