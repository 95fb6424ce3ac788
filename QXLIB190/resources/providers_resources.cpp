// providers_resources.cpp - the texts of the library provider's nodes, items and menus, and the proxy image.
#include <vector>

#include "resources/register.h"

namespace qxlib {
namespace {

// The proxy image: a small blue box with a white arrow, on the transparent colour 0xFF00FF.
std::vector<BYTE> ProxyImagePixels() {
  // Must equal the width and height given when the bitmap is registered below, or the pixel data
  // would not fit the image.
  constexpr int kSide = 16;
  // Four bytes for each pixel: 16 * 16 * 4 = 1024. The loops overwrite all of them.
  std::vector<BYTE> pixels(kSide * kSide * 4);
  // Box and arrow are symmetric about the middle between rows 7 and 8, so the picture is the same
  // whether rows are read from the top or the bottom. An uneven shape would make the row order
  // matter.
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Pixel x = 2, y = 3 starts at (3 * 16 + 2) * 4 = byte 200.
      BYTE* pixel = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
      // 12 wide and 10 high, with a margin of 2 columns and 3 rows on each side.
      const bool box = x >= 2 && x <= 13 && y >= 3 && y <= 12;
      // The shaft: two rows, eight pixels long.
      const bool arrow = (y == 7 || y == 8) && x >= 4 && x <= 11;
      // The head narrows by one row above and below per column: rows 5 to 10 at x = 9, 6 to 9 at x
      // = 10, 7 to 8 at x = 11, where the tip meets the end of the shaft.
      const bool head = x >= 9 && x <= 11 && y >= 5 + (x - 9) && y <= 10 - (x - 9);
      BYTE blue = 0xFF, green = 0x00, red = 0xFF;  // the transparent colour
      // The commas join three assignments into one statement, so all of them depend on the
      // condition.
      if (box) blue = 0xC0, green = 0x60, red = 0x20;
      // Comes after the box colour so that white wins where the two overlap.
      if (box && (arrow || head)) blue = green = red = 0xFF;
      // Bytes go blue, green, red, alpha, the order of a 32-bit Windows bitmap; swapping them
      // would turn the blue box brown.
      pixel[0] = blue;
      pixel[1] = green;
      pixel[2] = red;
      // Alpha is full even on the background, so transparency rests on matching the colour and not
      // on alpha.
      pixel[3] = 0xFF;
    }
  }
  return pixels;
}

// Registers the texts of the provider's nodes and menus, then the proxy image, the one bitmap here
// whose pixels are computed in code.
void RegisterProviderResources(HINSTANCE instance) {
  // The category names from 30432 to 30454 step by two, but Reports is at 30480, so stepping
  // through the range would miss it. An ampersand marks the mnemonic of a menu item and has to be
  // removed if the text is shown where ampersands are printed.
  platform::RegisterStrings(instance, {
                                          {30120, u"hh:mm:ss"},
                                          {30241, u"&Run Source Control Management Tool"},
                                          {30432, u"Applications"},
                                          {30434, u"Menus"},
                                          {30436, u"Windows"},
                                          {30438, u"User Objects"},
                                          {30440, u"Functions"},
                                          {30442, u"Structures"},
                                          {30444, u"Gridlets"},
                                          {30446, u"Queries"},
                                          {30448, u"Pipelines"},
                                          {30450, u"Forms"},
                                          {30452, u"Projects"},
                                          {30454, u"Proxies"},
                                          {30457, u"&Copy..."},
                                          {30458, u"&Move..."},
                                          {30459, u"&Edit"},
                                          {30460, u"&Delete"},
                                          {30463, u"^Parents"},
                                          {30465, u"Re&generate"},
                                          {30466, u"E&xport..."},
                                          {30467, u"Prin&t..."},
                                          {30468, u"I&mport..."},
                                          {30470, u"&Optimize"},
                                          {30471, u"Prin&t Directory"},
                                          {30472, u"Build Runtime &Library..."},
                                          {30473, u"&Search..."},
                                          {30474, u"Check &In..."},
                                          {30475, u"Check &Out..."},
                                          {30476, u"Show Di&fferences..."},
                                          {30477, u"Show History..."},
                                          {30479, u"Run/Pre&view"},
                                          {30480, u"Reports"},
                                          {30496, u"&Inherit from"},
                                          {30501, u"Set as working library"},
                                          {30516, u"De&ploy"},
                                          {30527, u"Remove &Target"},
                                          {30539, u"Undo Check Out..."},
                                          {30540, u"Get Latest Version..."},
                                          {30547, u"Add to Source Control..."},
                                          {30580, u"Edit So&urce"},
                                          {30668, u"Refresh Status"},
                                          {30676, u"SCC Properties..."},
                                          {30677, u"Remove from Source Control..."},
                                          {30683, u"Backup SCC Status Cache"},
                                          {30687, u"R&emove Library"},
                                          {30730, u"Import QX Extension..."},
                                          {30740, u"R&un"},
                                          {30741, u"De&bug"},
                                          {30787, u"P&ublish"},
                                          {30934, u"Open Containing Folder"},
                                      });
  // Width and height repeat the side used in ProxyImagePixels; a change there must be made here
  // too.
  platform::RegisterBitmap(instance, 8023, {16, 16, ProxyImagePixels()});
}

// Registration is the only use of the function above, and through it of ProxyImagePixels.
const ResourceTable kProviderResources(RegisterProviderResources);

}  // namespace
}  // namespace qxlib
