// The layers of the field picture, shared by DrawField and the bomb
// sequence, which draws the same layers with its explosions between them.
#pragma once

// Enemy2Tiles[Frame] at each kind-2 slot below Enemy2Count.
void DrawEnemy2Layer();
// Enemy1Tiles[Frame] at every kind-1 slot, in play or parked.
void DrawEnemy1Layer();
// Every cookie slot, the heart and bomb items, then the player if Disp is 1.
void DrawCookieItemPlayerLayers();
