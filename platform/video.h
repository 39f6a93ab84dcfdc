// Images and drawing on the 640x480 back buffer.
// Images live in a table owned by the platform; handles are small ints and
// -1 means "no image". Every drawing call with an invalid handle does nothing.
// Drawing is our own software blitter into an XRGB8888 buffer, the same in the
// real window and in headless mode; PresentFrame is the only call that shows it.
#pragma once
#include <cstdint>

#include "platform/files.h"

// Back buffer is the only draw target the game uses (-2).
int SelectDrawTarget(int target);

// Colour value for DrawRectangle and DrawFormattedText: 0x00RRGGBB.
int MakeColorValue(int red, int green, int blue);

// Loads a BMP file (any of the usual BMP depths). Returns a handle or -1.
int LoadImageFile(const char* path, int flags);
// Called by the start-up to load back a picture it saved: LoadImageFile, but
// only of the file `file` (LastSavedScreenFile's). The file opened is
// compared with it through the same descriptor the pixels are read from, so
// another file at the name, whenever it took the name, is refused (-1).
int LoadImageFileOf(const char* path, const FileId& file);
// Cuts a BMP into tiles row by row: tile k is at column k % columns, row
// k / columns. Fills handles[0..tiles-1] and returns 0; on any failure every
// element gets -1 and it returns -1.
int LoadImageTiles(const char* path, int tiles, int columns, int rows,
                   int tileWidth, int tileHeight, int* handles, int flags);
// A black image of the given size, or -1.
int CreateBlankImage(int width, int height, int flags);

// Back buffer all black. Brightness and blend mode are unchanged.
int ClearDrawTarget();
// Draws an image unscaled with its top-left at (x, y), clipped to the screen,
// under the current brightness and blend mode. colourKey 1 leaves pure black
// (0,0,0) pixels out.
int DrawImageAt(int x, int y, int image, int colourKey);
// Filled rectangle from (x1, y1) up to, not including, (x2, y2).
int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int fill);
// mode 1: later draws blended at alpha param/255; mode 0: blending off.
int SetBlendMode(int mode, int param);
// Later draws scale each channel by value/255, each value clamped to 0..255.
int SetBrightness(int red, int green, int blue);

// Copies the rectangle (x1, y1)-(x2, y2) of the back buffer into an image,
// at the image's top-left. The back buffer is unchanged.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int image, int useAlpha);
// Writes the rectangle of the back buffer as a 24-bit BMP (type 0). The JPEG
// and PNG arguments are ignored. Returns 0 or -1.
int SaveScreenToFile(int x1, int y1, int x2, int y2, const char* path, int type,
                     int jpegQuality, int jpegSampling, int pngLevel);
// The file the last SaveScreenToFile wrote, for a caller that loads it back
// or removes it later; all zero after a failed save.
FileId LastSavedScreenFile();

// Shows the back buffer; the back buffer keeps its picture. Never waits for
// the display's refresh.
int PresentFrame();

// Text in the default font (DejaVu Sans; thickness above 1 selects bold).
int SetDefaultFontSize(int size);
int SetDefaultFontThickness(int thickness);
int DrawFormattedText(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
