// print_view_resources.cpp - the object Browser's "Document..." view: its dialog and the texts of its document,
// export and copy.
#include "resources/register.h"

namespace qxlib {
namespace {

// Registers the dialog of the "Document..." view, 8147, and the texts for its output: file-dialog
// settings, error messages and fragments of RTF. The fragments are joined into a larger document,
// so each closes the braces it opens.
void RegisterPrintViewResources(HINSTANCE instance) {
  // Print is the default button, so Enter chooses it. Close has id 10047, while Escape and the
  // caption's close button arrive as IDCANCEL, which leaves two ids to handle for closing.
  platform::RegisterDialog(
      instance, 8147,
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 300, 300,
       u"Document...", u"Tahoma", 8, u"", {},
       {{u"Button", 10048, u"Copy RTF", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 6, 280, 50, 14},
        {u"Button", 10045, u"Export RTF...", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 60, 280, 50, 14},
        {u"Button", 10046, u"Prin&t", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 130, 280, 50, 14},
        {u"Button", 10047, u"&Close", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 186, 280, 50, 14},
        {u"Button", 10116, u"&Help", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 242, 280, 50, 14}}});
  // 30397 takes five integers in the order year, month, day, hour, minute. Font and colour numbers
  // such as f2 and cf15 need matching entries in the document's own tables. RTF sizes are half
  // points: fs52 is 26 points.
  platform::RegisterStrings(
      instance,
      {
          {30380, u"Rich Text Format"},
          {30383, u"browse.rtf"},
          {30384, u"Rich Text Browser Export"},
          {30385, u"Rich Text Format"},
          {30386, u"rtf"},
          {30387, u"Unable to open file for RTF Export."},
          {30388, u"Unable to write to file for RTF Export."},
          {30389, u"Error copying RTF data."},
          {30397, u"{\\info\r\n{\\author Quindle}\r\n{\\version1}\r\n{\\title QX Browser Output}\r\n{\\subject QX "
                  u"Documentation}\r\n{\\creatim\\yr%d\\mo%d\\dy%d\\hr%d\\min%d}}\r\n"},
          {30398, u"{\\cf0\\b\\f1\\qc\\fs52 Orv\\cf15 anta}{\\f2\\fs28\\b0\\cf0\\super \\'e2}\\par\r\n"},
          {30399, u"{\\cf0\\i\\f0\\qc\\fs38 Documentation:Browser Output}\\par\r\n"},
          {30400, u"{\\tab\\cf1\\f0\\b\\fs28\\ul %s List}\\par\r\n"},
          {30401, u"{\\tab\\cf1\\f0\\b\\fs28\\ul '%s' Object Data}\\par\r\n"},
      });
}

// Passes the function above on for registration.
const ResourceTable kPrintViewResources(RegisterPrintViewResources);

}  // namespace
}  // namespace qxlib
