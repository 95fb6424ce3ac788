// gif_writer.h - GIF files written with giflib: the busy animation the commit dialogs show, and pictures
// with the blocks a reader must cope with (comments, application blocks, frames without timing).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qxlib {

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay = -1;  // hundredths of a second; -1 writes no graphic control extension
  int disposal = 0;
  int transparent = -1;
  std::vector<BYTE> indexes;                 // width x height colour indexes, rows top-down
  std::vector<std::string> commentsBefore;   // comment blocks before the frame
  std::vector<std::string> commentsInside;   // comment blocks between the graphic control and the image
};

struct GifPicture {
  int width = 0;
  int height = 0;
  int background = 0;              // index into the global table
  std::vector<COLORREF> palette;   // the global table: 2 to 256 entries, a power of two
  bool applicationBlock = false;   // an application extension before the first frame
  std::vector<GifFrame> frames;
};

// The file's bytes; empty when giflib refuses the picture.
std::vector<BYTE> WriteGif(const GifPicture& picture);

// The busy animation: 32 x 32, 16 colours, 12 frames of a turning ring of dots, each shown 100 ms and cleared
// to the background afterwards.
GifPicture BusyAnimation();

}  // namespace qxlib
