// gdi.h - drawing on the null device: device contexts, fonts with fixed metrics, brushes, pens, bitmaps and
// regions. Calls that draw succeed and change nothing; measuring answers from the fixed metrics.
#pragma once

#include "win/types.h"

// Counted in WCHARs with the terminator included, so a face name has room for 31 characters. The
// array sits inside LOGFONTW, so changing this number changes the size of the record that
// GetObjectW copies out.
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
// NORMAL and REGULAR share the value 400, so a switch cannot have a case for both.
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family is shifted above the pitch bits so that both fit into the one byte of
// lfPitchAndFamily: FIXED_PITCH | FF_MODERN is 0x01 | 0x30 = 0x31.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)

typedef struct tagLOGFONTW {
  // By the Win32 convention a negative height asks for the height of the characters, and a
  // positive one for the whole cell, internal leading included. -12 and 12 are therefore different
  // fonts.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

// tmHeight is tmAscent plus tmDescent. The internal leading is already inside that sum and the
// external leading is not, so lines of text are spaced by tmHeight + tmExternalLeading.
typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  // Not the encoding of lfPitchAndFamily: in Win32 the lowest bit set here means a variable pitch,
  // while FIXED_PITCH, also 1, means the opposite in a LOGFONTW.
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *PTEXTMETRICW, *LPTEXTMETRICW;

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // What this holds follows from lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for
  // BS_PATTERN. It is pointer-sized so that the handle fits.
  ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

typedef struct tagLOGPEN {
  UINT lopnStyle;
  // A POINT although a pen has one width: x carries it and y is not used.
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Bytes from one row to the next, padding included. Step through rows with this and not with a
  // value worked out from bmWidth.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
  // The caller sets this to the size of the header, 40 bytes, before passing the record on; it is
  // how the reader tells which header it was given.
  DWORD biSize;
  LONG biWidth;
  // The sign gives the row order: positive puts the bottom row first, negative the top row. Rows
  // of a DIB are padded to 4 bytes, ((width * bits + 31) / 32) * 4: ten pixels of 4 bits take (71
  // / 32) * 4 = 8 bytes.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Blue comes first in memory, while a COLORREF keeps red in its lowest byte. Copying one over the
// other as raw bytes swaps red and blue.
typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Declared with one entry but stands for a table of varying length. A 4-bit bitmap has 16
  // colours, so the caller allocates 40 + 16 * 4 = 104 bytes, more than sizeof(BITMAPINFO).
  RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
// DC_BRUSH and DC_PEN take their colour from the device context, as set with SetDCBrushColor and
// SetDCPenColor, so one stock handle serves for many colours.
#define DC_BRUSH 18
#define DC_PEN 19

// Object types.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11

// The cast through LONG_PTR widens -1 to the size of a pointer before it becomes a handle.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)
// No colour made of red, green and blue equals this, since their top byte is 0.
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL

// Region answers. (Windows also names the first one ERROR; that word is left free here.)
#define RGN_ERROR 0
// An empty region is an answer and not a failure; failure is 0. A test for success compares with
// RGN_ERROR.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Background modes, mapping modes, raster operations.
#define TRANSPARENT 1
#define OPAQUE 2
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_ANISOTROPIC 8
#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_COPYPEN 13
#define R2_WHITE 16
// The third byte is the truth table of the operation, with 0xF0 for the pattern, 0xCC for the
// source and 0xAA for the destination. SRCAND is 0xCC & 0xAA = 0x88, and SRCINVERT is 0xCC ^ 0xAA
// = 0x66.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define PATCOPY 0x00F00021
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT, as TA_BASELINE contains that of TA_BOTTOM. Testing align &
// TA_RIGHT is also true for centred text (6 & 2 = 2), so mask with TA_CENTER and compare the
// result.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// GetDeviceCaps.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
// Turns points into pixels for lfHeight: at 96 per inch, 9 points are -MulDiv(9, 96, 72) = -12.
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
// These two are answers to TECHNOLOGY. They share the DT_ prefix with the DrawTextW flags below
// but have nothing to do with them: DT_RASDISPLAY and DT_CENTER are both 1.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// DrawTextW.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Like DT_BOTTOM, takes effect together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// Bits 8 to 15 of the format then hold the tab width, the place of DT_NOCLIP to DT_NOPREFIX and
// the flags up to DT_END_ELLIPSIS. A width of 4 is 0x400, the same bit as DT_CALCRECT, so these do
// not combine.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// DrawEdge.
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge is two lines, so each style joins one outer and one inner bit: raised is 0x5, sunken
// 0xA, etched 0x6, bump 0x9.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
// Asks DrawEdge to shrink the rectangle to the area inside the edge, which is why its rect
// parameter is not const.
#define BF_ADJUST 0x2000

// DrawIconEx.
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

// Objects.
WINBASEAPI HGDIOBJ WINAPI GetStockObject(int index);
// Objects from the Create functions belong to the caller and end here, after being selected out of
// their device context. Stock objects and the brushes of GetSysColorBrush are shared and not the
// caller's to delete.
WINBASEAPI BOOL WINAPI DeleteObject(HGDIOBJ object);
// Copies the object's record (LOGFONTW, LOGBRUSH, LOGPEN, BITMAP); a null buffer asks for the size.
WINBASEAPI int WINAPI GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
WINBASEAPI DWORD WINAPI GetObjectType(HGDIOBJ object);
WINBASEAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW* font);
// The arguments run in the order of the LOGFONTW fields, so a call here and one to
// CreateFontIndirectW translate field by field.
WINBASEAPI HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                    DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
WINBASEAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINBASEAPI HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
WINBASEAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
WINBASEAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* brush);
WINBASEAPI HBRUSH WINAPI GetSysColorBrush(int index);
WINBASEAPI HPEN WINAPI CreatePen(int style, int width, COLORREF color);
WINBASEAPI HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
WINBASEAPI HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
WINBASEAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// The pixels of a 32-bit bitmap made here as a device-independent bitmap of 4 bits (the 16 standard colours,
// each pixel the nearest) or 32 bits, rows bottom-up for a positive height. Without bits, fills the header.
WINBASEAPI int WINAPI GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                                UINT usage);
// The pointer stored in bits belongs to the bitmap and ends with it; the caller does not free it.
WINBASEAPI HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                           DWORD offset);
WINBASEAPI HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
WINBASEAPI HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
WINBASEAPI int WINAPI GetRgnBox(HRGN region, LPRECT rect);

// Device contexts. Window DCs come from GetDC and BeginPaint; memory DCs are made here.
WINBASEAPI HDC WINAPI CreateCompatibleDC(HDC dc);
// For memory DCs. One from GetDC goes back through ReleaseDC, and one from BeginPaint through
// EndPaint.
WINBASEAPI BOOL WINAPI DeleteDC(HDC dc);
// Returns the object of the same kind that was selected before. Keep it and select it back before
// deleting the new one or the DC.
WINBASEAPI HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
WINBASEAPI HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
WINBASEAPI int WINAPI GetDeviceCaps(HDC dc, int index);
WINBASEAPI COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetBkColor(HDC dc);
WINBASEAPI COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
WINBASEAPI COLORREF WINAPI GetTextColor(HDC dc);
WINBASEAPI int WINAPI SetBkMode(HDC dc, int mode);
WINBASEAPI int WINAPI GetBkMode(HDC dc);
WINBASEAPI int WINAPI SetMapMode(HDC dc, int mode);
WINBASEAPI int WINAPI GetMapMode(HDC dc);
WINBASEAPI UINT WINAPI SetTextAlign(HDC dc, UINT align);
WINBASEAPI UINT WINAPI GetTextAlign(HDC dc);
WINBASEAPI int WINAPI SetROP2(HDC dc, int mode);
WINBASEAPI COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF color);
WINBASEAPI COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF color);
WINBASEAPI int WINAPI SaveDC(HDC dc);
// A positive number is a level returned by SaveDC, a negative one counts back from the latest, so
// -1 undoes the last save. Going back to level 1 of 3 drops levels 2 and 3 as well.
WINBASEAPI BOOL WINAPI RestoreDC(HDC dc, int saved);
WINBASEAPI int WINAPI SelectClipRgn(HDC dc, HRGN region);
WINBASEAPI int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINBASEAPI int WINAPI GetClipBox(HDC dc, LPRECT rect);
WINBASEAPI BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
// Both origins enter the mapping: device = logical - window origin + viewport origin. With a
// window origin of 10 and a viewport origin of 25, logical 12 lands on 27.
WINBASEAPI BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
WINBASEAPI BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);

// Text.
WINBASEAPI BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics);
WINBASEAPI BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// The extents are running totals from the start of the text, not single widths. With characters 6
// wide and a maxExtent of 20, fit is 3 and the extents are 6, 12, 18; size still covers the whole
// text.
WINBASEAPI BOOL WINAPI GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit,
                                             LPINT extents, LPSIZE size);
WINBASEAPI int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face);
// Both ends are included, so widths needs last - first + 1 entries.
WINBASEAPI BOOL WINAPI GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
// Measures with DT_CALCRECT (the rectangle grows or shrinks to the text); otherwise draws nothing. Returns the
// height of the text.
WINBASEAPI int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
WINBASEAPI BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
WINBASEAPI BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                   const INT* dx);

// Drawing: checked, then nothing happens.
WINBASEAPI int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINBASEAPI int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WINBASEAPI BOOL WINAPI InvertRect(HDC dc, const RECT* rect);
WINBASEAPI BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);
WINBASEAPI BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
WINBASEAPI BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
WINBASEAPI BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
// Sets the current position that LineTo starts from and then moves to its own end point.
WINBASEAPI BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old);
WINBASEAPI BOOL WINAPI LineTo(HDC dc, int x, int y);
WINBASEAPI BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
WINBASEAPI BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
WINBASEAPI COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
WINBASEAPI COLORREF WINAPI GetPixel(HDC dc, int x, int y);
WINBASEAPI BOOL WINAPI BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
WINBASEAPI BOOL WINAPI StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                                  int srcWidth, int srcHeight, DWORD rop);
WINBASEAPI BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
WINBASEAPI BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon);
WINBASEAPI BOOL WINAPI DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                                  HBRUSH flickerFree, UINT flags);
WINBASEAPI BOOL WINAPI GdiFlush();

// (a * b) / c rounded, in 64 bits; -1 when c is 0 or the result overflows.
WINBASEAPI int WINAPI MulDiv(int a, int b, int c);
