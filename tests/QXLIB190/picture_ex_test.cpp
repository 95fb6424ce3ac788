// The picture control and the busy animation: GIFs written with giflib are split into frames, played with
// their timing and disposal on the canvas, and copied onto the window; damaged data fails or keeps what came
// before the damage.
#include <gtest/gtest.h>
#include <windows.h>

#include <automation.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "framework/module_instance.h"
#include "sourcecontrolui/gif_ctrl.h"
#include "sourcecontrolui/gif_writer.h"
#include "testkit/testkit.h"

namespace {

using qxlib::GifFrame;
using qxlib::GifPicture;
using Clock = std::chrono::steady_clock;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

GifFrame Solid(int left, int top, int width, int height, BYTE index, int delay, int disposal = 0) {
  GifFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.delay = delay;
  frame.disposal = disposal;
  frame.indexes.assign(static_cast<size_t>(width) * height, index);
  return frame;
}

// 8 x 8 on white: a red frame over everything (cleared afterwards), a green square at (4, 4) shown for a
// delay of 0, a blue one at (0, 0) without any timing.
GifPicture ThreeFrames() {
  GifPicture picture;
  picture.width = picture.height = 8;
  picture.palette = {kWhite, kRed, kGreen, kBlue};
  picture.frames = {Solid(0, 0, 8, 8, 1, 10, 2), Solid(4, 4, 4, 4, 2, 0), Solid(0, 0, 2, 2, 3, -1)};
  return picture;
}

// A frame of text, with its timing: a GIF block the picture loader has no image in.
constexpr BYTE kPlainTextFrame[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0,
                                    2,    'h',  'i', 0};

HGLOBAL Block(const std::vector<BYTE>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
  if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

BOOL LoadBytes(CPictureEx& picture, const std::vector<BYTE>& bytes) {
  HGLOBAL block = Block(bytes);
  BOOL loaded = picture.Load(block, static_cast<DWORD>(bytes.size()));
  GlobalFree(block);
  return loaded;
}

COLORREF CanvasPixel(CPictureEx& picture, int x, int y) {
  std::lock_guard lock(picture.CanvasLock());
  return GetPixel(picture.CanvasDC(), x, y);
}

// An uncompressed 24-bit bitmap file, bottom-up, every pixel one colour.
std::vector<BYTE> SolidBmp(int width, int height, COLORREF colour) {
  int stride = (width * 3 + 3) & ~3;
  std::vector<BYTE> out(54 + static_cast<size_t>(stride) * height, 0);
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<DWORD>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<DWORD>(width));
  put32(22, static_cast<DWORD>(height));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = out.data() + 54 + static_cast<size_t>(y) * stride + x * 3;
      p[0] = GetBValue(colour);
      p[1] = GetGValue(colour);
      p[2] = GetRValue(colour);
    }
  return out;
}

class PictureExTest : public testkit::DriveSandbox {
 protected:
  void SetUp() override {
    DriveSandbox::SetUp();
    m_parent = CreateWindowExW(0, u"STATIC", u"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, m_parent);
  }
  void TearDown() override {
    DestroyWindow(m_parent);
    DriveSandbox::TearDown();
  }

  // Handles messages (paints among them) for a while.
  static void PumpFor(std::chrono::milliseconds span) {
    auto end = Clock::now() + span;
    while (Clock::now() < end) {
      automation::PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  HWND m_parent = nullptr;
};

TEST_F(PictureExTest, GifsAreSplitIntoFramesWithTheirGeometryAndTiming) {
  CPictureEx picture;
  ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(ThreeFrames())));
  EXPECT_TRUE(picture.IsGIF());
  EXPECT_TRUE(picture.IsAnimatedGIF());
  EXPECT_EQ(8, picture.GetSize().cx);
  EXPECT_EQ(8, picture.GetSize().cy);
  EXPECT_EQ(kWhite, picture.GetBkColor());
  struct Expected {
    LONG left, top, width, height, delay, disposal;
  };
  const Expected kFrames[] = {{0, 0, 8, 8, 10, 2}, {4, 4, 4, 4, 0, 0}, {0, 0, 2, 2, -1, 0}};
  ASSERT_EQ(3u, picture.Frames().size());
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CPictureEx::FrameInfo& f = picture.Frames()[i];
    const Expected& e = kFrames[i];
    EXPECT_NE(nullptr, f.picture);
    EXPECT_EQ(e.left, f.left);
    EXPECT_EQ(e.top, f.top);
    EXPECT_EQ(e.width, f.width);
    EXPECT_EQ(e.height, f.height);
    EXPECT_EQ(e.delay, f.delay);
    EXPECT_EQ(e.disposal, f.disposal);
  }
  EXPECT_FALSE(picture.IsPlaying());
}

TEST_F(PictureExTest, AFrameLargerThanTheScreenIsLeftOut) {
  GifPicture gif = ThreeFrames();
  gif.frames.push_back(Solid(0, 0, 3000, 3000, 2, 10));
  CPictureEx picture;
  ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(gif)));
  ASSERT_EQ(3u, picture.Frames().size());
  EXPECT_EQ(2, picture.Frames()[2].width);
  EXPECT_EQ(8, picture.GetSize().cx);

  // An application block one byte longer than usual, read by its own sizes, ends before a red 9 x 9 image;
  // read with the usual header, that image is inside its data and the green 8 x 8 one after it is the frame.
  GifPicture hidden = ThreeFrames();
  hidden.width = hidden.height = 9;
  hidden.frames = {Solid(0, 0, 9, 9, 1, -1)};
  std::vector<BYTE> red = qxlib::WriteGif(hidden);
  red.assign(red.begin() + 13 + 12, red.end() - 1);
  hidden = ThreeFrames();
  hidden.frames = {Solid(0, 0, 8, 8, 2, -1)};
  std::vector<BYTE> bytes = qxlib::WriteGif(hidden);
  std::vector<BYTE> block = {0x21, 0xFF, 12, 'O', 'R', 'V', 'A', 'N', 'T', 'A', 'T', 'E', 'S', 'T'};
  block.push_back(static_cast<BYTE>(red.size() + 1));
  block.push_back(0);
  block.insert(block.end(), red.begin(), red.end());
  block.push_back(0);
  bytes.insert(bytes.begin() + 13 + 12, block.begin(), block.end());
  CPictureEx walked;
  EXPECT_FALSE(LoadBytes(walked, bytes)) << "the image decoded is the one checked against the screen";

  // Alone, such a frame is refused before it is decoded; one that fits is drawn as ever.
  struct Case {
    int width, height;
    BOOL loaded;
  };
  for (const Case& c : {Case{3000, 3000, FALSE}, Case{9, 8, FALSE}, Case{8, 9, FALSE}, Case{8, 8, TRUE}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    GifPicture single = ThreeFrames();
    single.frames = {Solid(0, 0, c.width, c.height, 2, 10)};
    CPictureEx alone;
    EXPECT_EQ(c.loaded, LoadBytes(alone, qxlib::WriteGif(single)));
    EXPECT_EQ(c.loaded ? 8 : 0, alone.GetSize().cx);
  }
}

TEST_F(PictureExTest, LoadingCopesWithEveryBlockAndFailsOnlyWithoutAFrame) {
  auto withBlocks = [] {
    GifPicture p = ThreeFrames();
    p.applicationBlock = true;
    p.frames[0].commentsBefore = {"made by a test"};
    p.frames[1].commentsInside = {"between the timing and the image"};
    p.frames[2].commentsBefore = {"one", "two"};
    return qxlib::WriteGif(p);
  };
  auto versioned = [] {
    auto bytes = qxlib::WriteGif(ThreeFrames());
    std::memcpy(bytes.data() + 3, "x7!", 3);
    return bytes;
  };
  // The last frame's image data runs past the end.
  auto lastFrameCut = [] {
    auto bytes = qxlib::WriteGif(ThreeFrames());
    bytes.resize(bytes.size() - 4);
    return bytes;
  };
  auto secondFrameCut = [] {
    GifPicture p = ThreeFrames();
    auto full = qxlib::WriteGif(p);
    p.frames.resize(1);
    auto one = qxlib::WriteGif(p);
    full.resize(one.size() + 6);  // the first frame and part of the second
    return full;
  };
  auto firstFrameCut = [] {
    auto bytes = qxlib::WriteGif(ThreeFrames());
    bytes.resize(13 + 12 + 12);  // inside the first image
    return bytes;
  };
  auto unknownBlock = [] {
    auto bytes = qxlib::WriteGif(ThreeFrames());
    bytes.insert(bytes.begin() + 13 + 12, {0x21, 0x42, 0x00});  // an extension of no known kind
    return bytes;
  };
  // A plain-text frame between the images: counted, but the loader has no image in it to decode.
  auto plainText = [] {
    GifPicture p = ThreeFrames();
    p.frames.resize(1);
    auto head = qxlib::WriteGif(p);
    head.pop_back();  // the trailer
    head.insert(head.end(), std::begin(kPlainTextFrame), std::end(kPlainTextFrame));
    p = ThreeFrames();
    p.frames.erase(p.frames.begin());
    auto tail = qxlib::WriteGif(p);
    head.insert(head.end(), tail.begin() + 13 + 12, tail.end());
    return head;
  };
  // A plain-text block whose first sub-block is one byte longer than the usual twelve: walked by its own sizes
  // it ends after that byte, and a green image follows as a frame of its own; read with the usual header, that
  // image would be inside its data, decoded as the plain text's picture.
  auto hiddenImage = [&] {
    GifPicture p = ThreeFrames();
    p.frames = {Solid(0, 0, 8, 8, 2, -1)};
    auto single = qxlib::WriteGif(p);
    std::vector<BYTE> image(single.begin() + 13 + 12, single.end() - 1);
    std::vector<BYTE> trap = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x21, 0x01, 13, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
    trap.push_back(static_cast<BYTE>(image.size() + 1));
    trap.push_back(0);
    trap.insert(trap.end(), image.begin(), image.end());
    auto bytes = plainText();
    std::vector<BYTE> text(std::begin(kPlainTextFrame), std::end(kPlainTextFrame));
    auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    at = bytes.erase(at, at + static_cast<std::ptrdiff_t>(text.size()));
    bytes.insert(at, trap.begin(), trap.end());
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    BOOL loaded;
    size_t frames;  // 0: a single picture
  };
  const Case kCases[] = {
      {"comments and application blocks anywhere", withBlocks(), TRUE, 3},
      {"any version bytes", versioned(), TRUE, 3},
      {"the last frame cut short", lastFrameCut(), TRUE, 2},
      {"the second frame cut short", secondFrameCut(), TRUE, 0},
      {"the first frame cut short", firstFrameCut(), FALSE, 0},
      {"a block of no known kind before the first frame", unknownBlock(), FALSE, 0},
      {"a plain-text frame is left out", plainText(), TRUE, 3},
      {"a plain-text block ends where its sizes say", hiddenImage(), TRUE, 4},
      {"neither GIF nor bitmap", {'P', 'K', 3, 4, 0, 0, 0, 0}, FALSE, 0},
      {"empty", {}, FALSE, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPictureEx picture;
    EXPECT_EQ(c.loaded, LoadBytes(picture, c.bytes));
    EXPECT_EQ(c.frames, picture.Frames().size());
    EXPECT_EQ(c.frames > 1, picture.IsAnimatedGIF() != FALSE);
    if (!c.loaded) {
      EXPECT_FALSE(picture.Draw()) << "nothing to show";
    }
  }
}

TEST_F(PictureExTest, HeaderAndTableAreCheckedBeforeTheyAreRead) {
  GifPicture one = ThreeFrames();
  one.frames.resize(1);
  auto bytes = qxlib::WriteGif(one);
  auto withBackground = [&](BYTE index) {
    auto b = bytes;
    b[11] = index;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    BOOL loaded;
    COLORREF background;
  };
  const Case kCases[] = {
      {"the header alone", {'G', 'I', 'F', '8', '9', 'a'}, FALSE, kWhite},
      {"12 bytes", std::vector<BYTE>(bytes.begin(), bytes.begin() + 12), FALSE, kWhite},
      {"half the global table", std::vector<BYTE>(bytes.begin(), bytes.begin() + 19), FALSE, kWhite},
      {"background from the table", withBackground(2), TRUE, kGreen},
      {"background index outside the table", withBackground(200), TRUE, kWhite},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPictureEx picture;
    EXPECT_EQ(c.loaded, LoadBytes(picture, c.bytes));
    EXPECT_EQ(c.background, picture.GetBkColor());
    if (c.loaded) {
      EXPECT_EQ(c.background, CanvasPixel(picture, 7, 7)) << "the canvas starts as the background";
    }
  }
}

TEST_F(PictureExTest, ASingleImageIsDrawnOnceWithoutAThread) {
  GifPicture gif = ThreeFrames();
  gif.frames = {Solid(0, 0, 8, 8, 3, 10)};
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    BOOL isGif;
    LONG size;
    COLORREF colour;
  };
  const Case kCases[] = {
      {"one-frame GIF", qxlib::WriteGif(gif), TRUE, 8, kBlue},
      {"uncompressed bitmap", SolidBmp(6, 6, kGreen), FALSE, 6, kGreen},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPictureEx picture;
    ASSERT_TRUE(LoadBytes(picture, c.bytes));
    EXPECT_EQ(c.isGif, picture.IsGIF());
    EXPECT_FALSE(picture.IsAnimatedGIF());
    EXPECT_EQ(c.size, picture.GetSize().cx);
    EXPECT_EQ(c.size, picture.GetSize().cy);
    ASSERT_TRUE(picture.Create(m_parent, qxlib::ModuleInstance()));
    ASSERT_TRUE(picture.Draw());
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(c.colour, CanvasPixel(picture, 0, 0));
    EXPECT_EQ(c.colour, CanvasPixel(picture, c.size - 1, c.size - 1));
    picture.Show(TRUE);
    PumpFor(std::chrono::milliseconds(30));
    automation::WindowCanvas shown;
    ASSERT_TRUE(automation::ReadWindowCanvas(picture.GetWindow(), &shown));
    EXPECT_EQ(c.size, shown.width);
    EXPECT_EQ(c.colour, shown.PixelAt(c.size / 2, c.size / 2));
  }
}

TEST_F(PictureExTest, OfSeveralFramesTheOnlyOneThatDecodesIsDrawnOnce) {
  GifPicture one = ThreeFrames();
  one.frames = {Solid(2, 2, 4, 4, 1, 10)};
  auto bytes = qxlib::WriteGif(one);
  bytes.pop_back();  // the trailer
  bytes.insert(bytes.end(), std::begin(kPlainTextFrame), std::end(kPlainTextFrame));
  bytes.push_back(0x3B);
  CPictureEx picture;
  ASSERT_TRUE(LoadBytes(picture, bytes));
  EXPECT_EQ(1u, picture.Frames().size());
  EXPECT_FALSE(picture.IsAnimatedGIF());
  ASSERT_TRUE(picture.Draw());
  EXPECT_FALSE(picture.IsPlaying());
  EXPECT_EQ(kRed, CanvasPixel(picture, 3, 3)) << "the frame, at its place";
  EXPECT_EQ(kWhite, CanvasPixel(picture, 0, 0));
}

TEST_F(PictureExTest, FramesPlayWithTheirDelaysAndDisposal) {
  CPictureEx picture;
  ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(ThreeFrames())));
  ASSERT_TRUE(picture.Draw());
  // Samples the canvas: (0, 0) and (5, 5) tell the frames apart; the all-white moment between a cleared frame
  // and the next one is not a frame of its own.
  struct Seen {
    COLORREF corner, middle;
    Clock::time_point at;      // first seen
    Clock::time_point before;  // the sample before, which did not see it yet: it began in between
  };
  // A state counts once it has lasted 20 ms, from when it was first seen: a frame shows for 100 ms, while a slow
  // machine (or the sanitizers) may let a sample fall between the two pixels' updates.
  auto differs = [](const Seen& a, const Seen& b) { return a.corner != b.corner || a.middle != b.middle; };
  std::vector<Seen> states;
  Seen candidate{};
  bool haveCandidate = false;
  auto end = Clock::now() + std::chrono::milliseconds(2000);
  Clock::time_point sampled = Clock::now();
  while (Clock::now() < end && states.size() < 5) {
    Seen now{CanvasPixel(picture, 0, 0), CanvasPixel(picture, 5, 5), Clock::now(), sampled};
    sampled = now.at;
    bool blank = now.corner == kWhite && now.middle == kWhite;
    if (blank) {
      haveCandidate = false;
    } else if (!haveCandidate || differs(candidate, now)) {
      candidate = now;
      haveCandidate = true;
    } else if (now.at - candidate.at >= std::chrono::milliseconds(20) &&
               (states.empty() || differs(states.back(), candidate))) {
      states.push_back(candidate);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(picture.IsPlaying());
  picture.Stop();
  EXPECT_FALSE(picture.IsPlaying());
  ASSERT_EQ(5u, states.size());
  const std::pair<COLORREF, COLORREF> kOrder[] = {
      {kRed, kRed},      // frame 0 over everything
      {kWhite, kGreen},  // frame 0 cleared to the background, frame 1 drawn
      {kBlue, kGreen},   // frame 1 left in place, frame 2 over it
      {kRed, kRed},      // back to frame 0 on a cleared canvas
      {kWhite, kGreen},
  };
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kOrder[i].first, states[i].corner);
    EXPECT_EQ(kOrder[i].second, states[i].middle);
    if (i == 0) continue;
    // Delay 10, delay 0 and no delay all show for 100 ms. A sampler held up by a loaded machine sees a frame
    // late, so only what the samples prove counts: at most from the sample before the previous frame was seen
    // to the first sight of this one, at least from the first sight of the previous to the sample before this.
    using std::chrono::duration_cast, std::chrono::milliseconds;
    EXPECT_GE(duration_cast<milliseconds>(states[i].at - states[i - 1].before).count(), 85);
    EXPECT_LT(duration_cast<milliseconds>(states[i].before - states[i - 1].at).count(), 400);
  }
}

TEST_F(PictureExTest, TheBusyAnimationPlaysOnItsWindow) {
  CGifCtrl busy;
  ASSERT_TRUE(busy.Create(m_parent));
  CPictureEx* picture = busy.Picture();
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(32, picture->GetSize().cx);
  EXPECT_EQ(32, picture->GetSize().cy);
  ASSERT_EQ(12u, picture->Frames().size());
  for (const CPictureEx::FrameInfo& frame : picture->Frames()) {
    EXPECT_EQ(10, frame.delay);
    EXPECT_EQ(2, frame.disposal);
  }
  HWND window = picture->GetWindow();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(m_parent, GetParent(window));
  EXPECT_EQ(1, GetDlgCtrlID(window));
  EXPECT_FALSE(IsWindowVisible(window)) << "created hidden";
  RECT client{}, placed{};
  GetClientRect(m_parent, &client);
  GetWindowRect(window, &placed);
  MapWindowPoints(nullptr, m_parent, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ((client.right - 32) / 2, placed.left);
  EXPECT_EQ((client.bottom - 32) / 2, placed.top);

  busy.Start();
  EXPECT_TRUE(busy.IsPlaying());
  EXPECT_TRUE(IsWindowVisible(window));
  PumpFor(std::chrono::milliseconds(650));
  automation::WindowCanvas shown;
  ASSERT_TRUE(automation::ReadWindowCanvas(window, &shown));
  EXPECT_EQ(32, shown.width);
  EXPECT_EQ(32, shown.height);
  ASSERT_GE(shown.paintTimes.size(), 4u);
  // Frames follow every 100 ms; a paint may come in between for other reasons, never faster frames.
  DWORD span = shown.paintTimes.back() - shown.paintTimes.front();
  EXPECT_GE(span, 300u);
  EXPECT_LE(shown.paintTimes.size(), span / 90 + 2);

  busy.Start();  // a restart while playing
  EXPECT_TRUE(busy.IsPlaying());
  busy.Stop();
  EXPECT_FALSE(busy.IsPlaying());
  EXPECT_FALSE(picture->IsPlaying());
  EXPECT_FALSE(IsWindowVisible(window));
  busy.Stop();  // stopping a stopped control is harmless
}

// What the control reports right after the calls: a failed load leaves nothing to size, and a started
// animation plays from the moment Draw returns.
TEST_F(PictureExTest, SizeAfterAFailedLoadAndPlayingRightAfterTheStart) {
  CPictureEx picture;
  ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(ThreeFrames())));
  EXPECT_EQ(8, picture.GetSize().cx);
  const std::vector<BYTE> broken{'G', 'I', 'F', '8', '9', 'a', 1};
  EXPECT_FALSE(LoadBytes(picture, broken));
  EXPECT_EQ(0, picture.GetSize().cx);
  EXPECT_EQ(0, picture.GetSize().cy);

  ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(ThreeFrames())));
  picture.Unload();
  EXPECT_EQ(0, picture.GetSize().cx);
  EXPECT_EQ(0, picture.GetSize().cy);

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(ThreeFrames())));
    ASSERT_TRUE(picture.Draw());
    EXPECT_TRUE(picture.IsPlaying());
    picture.Stop();
    EXPECT_FALSE(picture.IsPlaying());
  }
}

TEST_F(PictureExTest, WithoutTheWindowOrTheDataNothingIsShown) {
  CPictureEx picture;
  EXPECT_FALSE(picture.Create(nullptr, qxlib::ModuleInstance()));
  EXPECT_FALSE(picture.Draw());
  picture.Stop();
  picture.Unload();
  picture.Unload();
  EXPECT_FALSE(picture.LoadFromFile(Path(u"missing.gif").c_str()));
  MakeFile("spinner.gif", [] {
    auto bytes = qxlib::WriteGif(ThreeFrames());
    return std::string(bytes.begin(), bytes.end());
  }());
  ASSERT_TRUE(picture.LoadFromFile(Path(u"spinner.gif").c_str()));
  EXPECT_EQ(3u, picture.Frames().size());
  ASSERT_TRUE(picture.Create(m_parent, qxlib::ModuleInstance()));
  HWND window = picture.GetWindow();
  picture.Detach();
  EXPECT_FALSE(IsWindow(window)) << "detaching closes the window";
  EXPECT_EQ(nullptr, picture.GetWindow());
}

TEST_F(PictureExTest, UnloadingWaitsForADrawingThreadPastTheBound) {
  CPictureEx picture;
  ASSERT_TRUE(LoadBytes(picture, qxlib::WriteGif(ThreeFrames())));
  ASSERT_TRUE(picture.Draw());
  // Another holder of the canvas keeps the drawing thread from finishing its frame for longer than the bound.
  std::atomic<bool> held{false};
  constexpr auto kHold = std::chrono::milliseconds(5600);
  std::thread holder([&] {
    std::lock_guard lock(picture.CanvasLock());
    held = true;
    std::this_thread::sleep_for(kHold);
  });
  while (!held) std::this_thread::yield();
  // By now the thread has shown frame 0 and waits for the canvas to clear it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto start = Clock::now();
  picture.Unload();
  auto waited = Clock::now() - start;
  holder.join();
  EXPECT_GE(waited, kHold - std::chrono::milliseconds(600)) << "nothing freed while the thread still ran";
  EXPECT_FALSE(picture.IsPlaying());
  EXPECT_TRUE(picture.Frames().empty());
  EXPECT_EQ(nullptr, picture.CanvasDC());
}

}  // namespace
