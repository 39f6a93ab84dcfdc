// The headless call log with catalogue names in place of image handles, so
// drawing tests can compare against readable steps such as
// "DrawImageAt(295,210,PlayerTiles[0],1)". Call after the catalogue is loaded.
#pragma once
#include <string>
#include <vector>

// Gives every catalogue picture that failed to load (-1) a small solid
// stand-in of its own colour (sprites at their game size), so drawing tests
// run on a run folder without the full picture set. Leaves the back buffer
// cleared.
void FillMissingImages();
// The catalogue entry holding this handle ("h<n>" when none does).
std::string CatalogueName(int handle);
// The call log since the last clear, names substituted.
std::vector<std::string> NamedCalls();
// One expected draw step.
std::string Img(int x, int y, const std::string& name, int colourKey);
// name + "[" + index + "]".
std::string Tile(const std::string& sheet, int index);
