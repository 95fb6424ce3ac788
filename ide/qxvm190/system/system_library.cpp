// system_library.cpp - the sources of the system classes, the enumerated types and the data types.
#include "system/system_library.h"

namespace qxvm {

namespace {

// Each class's source is one literal, joined by the compiler from these pieces and its own lines. A class
// writes only what it adds to its ancestors: the class model gives it their members.
#define QX_TYPE(name, ancestor) u"global type " name u" from " ancestor u"\r\n"
// Closes the block that QX_TYPE opens; the properties and events of a class stand between the two.
// The line has to hold exactly these two words, since SectionLineIsEnd accepts a closing line only
// when it has two tokens. Without it, the prototypes that follow would still count as part of the
// type block. The CR LF belongs to the piece: the compiler joins neighbouring literals with
// nothing between them, so a piece without its own line end would run into the next one.
#define QX_END_TYPE u"end type\r\n"
// Opens the list of functions, after QX_END_TYPE and never inside the type block. A class that
// declares no functions leaves out both this line and QX_END_PROTOTYPES, as label and groupbox do.
// The line also starts with the word "type", which is why SectionSplitter::Split tests for
// two-word prototype lines before it tests for a type header; in the other order this line would
// be taken for the start of a class.
#define QX_PROTOTYPES u"type prototypes\r\n"
// Ends the function list and, where a class has one, its whole source text. The functions before
// it are written without a closing ";", which the section splitter supplies: AddHeader turns
// "public function integer show ()" into "public function integer show ();" and keeps a ";" that
// is already there. A function added to a class must come before this piece, or it falls outside
// the block.
#define QX_END_PROTOTYPES u"end prototypes\r\n"
// A class that adds nothing to its ancestor.
#define QX_EMPTY(name, ancestor) QX_TYPE(name, ancestor) QX_END_TYPE

// The place of a window, a control or a filled shape; a line has no x and y, only its ends, so windowobject
// cannot hold it.
#define QX_PLACE_PROPERTIES \
  u"integer x\r\n" \
  u"integer y\r\n" \
  u"integer width\r\n" \
  u"integer height\r\n"

// For ellipse, rectangle and roundrectangle. It can't move up into shapeobject, because line
// descends from that class too and has neither a place nor a fill. QX_PLACE_PROPERTIES is expanded
// where this macro is used, not here, so both must stay defined until the end of the class table.
// The result is six properties: x, y, width, height, fillcolor and fillpattern. The default Solid!
// must remain a name in kFillPattern, written there without the "!".
#define QX_FILLED_SHAPE_PROPERTIES \
  QX_PLACE_PROPERTIES \
  u"long fillcolor\r\n" \
  u"fillpattern fillpattern = Solid!\r\n"

// For textbox, textarea and maskedbox, which all descend directly from controlobject; declaring
// these functions there would also give them to buttons and scroll bars. A change here reaches all
// three classes. The macro holds only function lines, so it belongs between QX_PROTOTYPES and
// QX_END_PROTOTYPES, and a class may add its own after it: textarea adds linecount and scroll,
// maskedbox adds getdata. combobox has a text and a limit as well but doesn't take this set.
#define QX_EDIT_FUNCTIONS \
  u"public function string selectedtext ()\r\n" \
  u"public function long selecttext (long start, long length)\r\n" \
  u"public function integer replacetext (string text)\r\n" \
  u"public function integer clear ()\r\n" \
  u"public function integer copy ()\r\n" \
  u"public function integer cut ()\r\n" \
  u"public function integer paste ()\r\n"

// For listbox and combobox, whose items are plain strings held in their item[] property. listview
// and treeview don't use it, because their functions of the same names take other arguments:
// additem here takes one string, while the additem of listview takes a label and a picture index,
// and the deleteitem of treeview takes a long handle instead of an integer index. Before changing
// a signature here, check that it suits both list controls.
#define QX_LIST_FUNCTIONS \
  u"public function integer additem (string item)\r\n" \
  u"public function integer insertitem (string item, integer index)\r\n" \
  u"public function integer deleteitem (integer index)\r\n" \
  u"public function integer finditem (string text, integer index)\r\n" \
  u"public function integer selectitem (integer index)\r\n" \
  u"public function string text (integer index)\r\n" \
  u"public function integer totalitems ()\r\n" \
  u"public function integer reset ()\r\n"

// Each entry holds an id, a name, the ancestor's name and the source. Name and ancestor are
// written again inside the source, and the two must agree; only systemobject differs, with a null
// ancestor but "from any" in its text. Ancestors stand before their descendants, so keep a new
// class below its ancestor. Types of members may come later or form a cycle, as window and menu
// do, so they can't be resolved in one pass from top to bottom. The order isn't by id: 0x4145 is
// followed by 0x407D, which rules out a binary search.
constexpr SystemClassDef kClasses[] = {
    // The classes at the top of the tree. Every object is created and destroyed and answers these functions.
    {0x4140, u"systemobject", nullptr,
     QX_TYPE(u"systemobject", u"any")
     u"event create ()\r\n"
     u"event destroy ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function string classname ()\r\n"
     u"public function systemobject getparent ()\r\n"
     u"public function boolean postevent (string event, ...)\r\n"
     u"public function integer triggerevent (string event, ...)\r\n"
     u"// qx_hidden\r\n"
     u"private function longptr __objecthandle ()\r\n" QX_END_PROTOTYPES},
    {0x4141, u"serviceobject", u"systemobject", QX_EMPTY(u"serviceobject", u"systemobject")},
    // What windows, menus and window objects share: each can be shown and hidden.
    {0x4142, u"visualobject", u"systemobject",
     QX_TYPE(u"visualobject", u"systemobject")
     u"boolean visible = true\r\n"
     u"string tag\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer show ()\r\n"
     u"public function integer hide ()\r\n" QX_END_PROTOTYPES},
    // The ancestor of controls and shapes, each of which belongs to a window.
    {0x4143, u"windowobject", u"visualobject",
     QX_TYPE(u"windowobject", u"visualobject")
     u"event constructor ()\r\n"
     u"event destructor ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer move (integer x, integer y)\r\n"
     u"public function integer resize (integer width, integer height)\r\n" QX_END_PROTOTYPES},
    // The ancestor of every control that can be dragged and take the focus.
    {0x4144, u"controlobject", u"windowobject",
     QX_TYPE(u"controlobject", u"windowobject") QX_PLACE_PROPERTIES
     u"boolean enabled = true\r\n"
     u"integer taborder\r\n"
     u"string pointer = \"Arrow!\"\r\n"
     u"boolean dragauto = false\r\n"
     u"string dragicon = \"None!\"\r\n"
     u"event getfocus ()\r\n"
     u"event losefocus ()\r\n"
     u"event dragdrop (controlobject source)\r\n"
     u"event dragenter (controlobject source)\r\n"
     u"event dragleave (controlobject source)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer setfocus ()\r\n"
     u"public function integer drag (dragmodes dragmode)\r\n"
     u"public function integer setredraw (boolean redraw)\r\n"
     u"public function integer pointerx ()\r\n"
     u"public function integer pointery ()\r\n" QX_END_PROTOTYPES},
    // The ancestor of the shapes drawn with a pen.
    {0x4145, u"shapeobject", u"windowobject",
     QX_TYPE(u"shapeobject", u"windowobject")
     u"long linecolor\r\n"
     u"linestyle linestyle = Continuous!\r\n"
     u"integer linethickness = 4\r\n"
     QX_END_TYPE},

    // The classes whose ids are the kind codes of their objects.
    {0x407D, u"globalfunction", u"serviceobject", QX_EMPTY(u"globalfunction", u"serviceobject")},
    {0x407E, u"structure", u"systemobject", QX_EMPTY(u"structure", u"systemobject")},
    {0x4085, u"userobject", u"controlobject",
     QX_TYPE(u"userobject", u"controlobject")
     u"windowobject control[]\r\n"
     u"long backcolor\r\n"
     u"boolean border = false\r\n"
     u"string tabtext\r\n"
     u"string picturename\r\n"
     u"string powertiptext\r\n"
     u"event clicked (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer openuserobject (ref userobject objectvar, integer x, integer y)\r\n"
     u"public function integer closeuserobject (userobject objectname)\r\n" QX_END_PROTOTYPES},
    {0x4086, u"application", u"serviceobject",
     u"// qx_help: The running application; its open event starts it and its close event ends it\r\n"
     QX_TYPE(u"application", u"serviceobject")
     u"string appname\r\n"
     u"string displayname\r\n"
     u"string dwmessagetitle\r\n"
     u"string microhelpdefault = \"Ready\"\r\n"
     u"boolean toolbartext = false\r\n"
     u"boolean toolbartips = true\r\n"
     u"long richtextedittype\r\n"
     u"long richtexteditversion\r\n"
     u"boolean nativepdfvalid = false\r\n"
     u"boolean nativepdfincludecustomfont = false\r\n"
     u"string nativepdfappname\r\n"
     u"event open (string commandline)\r\n"
     u"event close ()\r\n"
     u"event idle ()\r\n"
     u"event systemerror ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer setlibrarylist (string librarylist)\r\n" QX_END_PROTOTYPES},
    {0x408A, u"window", u"visualobject",
     u"// qx_help: A frame with a title bar that holds controls and may show a menu\r\n"
     QX_TYPE(u"window", u"visualobject")
     u"string title\r\n" QX_PLACE_PROPERTIES
     u"boolean enabled = true\r\n"
     u"windowstate windowstate = Normal!\r\n"
     u"windowtype windowtype = Main!\r\n"
     u"string menuname\r\n"
     u"menu menuid\r\n"
     u"windowobject control[]\r\n"
     u"boolean titlebar = true\r\n"
     u"boolean controlmenu = true\r\n"
     u"boolean minbox = true\r\n"
     u"boolean maxbox = true\r\n"
     u"boolean resizable = true\r\n"
     u"boolean border = true\r\n"
     u"long backcolor\r\n"
     u"string icon = \"Application!\"\r\n"
     u"string pointer = \"Arrow!\"\r\n"
     u"boolean toolbarvisible = true\r\n"
     u"toolbaralignment toolbaralignment = AlignAtTop!\r\n"
     u"// qx_hidden\r\n"
     u"longptr __hwnd\r\n"
     u"event open ()\r\n"
     u"event close ()\r\n"
     u"event closequery ()\r\n"
     u"event activate ()\r\n"
     u"event deactivate ()\r\n"
     u"event resize (unsignedlong sizetype, integer newwidth, integer newheight)\r\n"
     u"event clicked (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event doubleclicked (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event key_down (integer key, unsignedlong keyflags)\r\n"
     u"event mouse_down (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event mouse_move (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event mouse_up (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event timer ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     // A window is no windowobject, so it has its own place functions.
     u"public function integer move (integer x, integer y)\r\n"
     u"public function integer resize (integer width, integer height)\r\n"
     u"// qx_help: Gives the window the keyboard focus\r\n"
     u"public function integer setfocus ()\r\n"
     u"public function integer setredraw (boolean redraw)\r\n"
     u"// qx_help: Closes the window and hands returnvalue to the code that opened it\r\n"
     u"public function integer closewithreturn (any returnvalue)\r\n"
     u"public function window parentwindow ()\r\n"
     u"public function window getactivesheet ()\r\n"
     u"public function integer changemenu (menu menuname)\r\n"
     u"public function integer setmicrohelp (string text)\r\n"
     u"public function integer settoolbar (integer toolbarindex, boolean visible)\r\n"
     u"public function integer openuserobject (ref userobject objectvar, integer x, integer y)\r\n"
     u"public function integer closeuserobject (userobject objectname)\r\n"
     u"protected function integer timer (double interval)\r\n"
     u"// qx_hidden\r\n"
     u"private subroutine __layoutcontrols ()\r\n" QX_END_PROTOTYPES},
    // The grid of rows and columns over a data object.
    {0x408F, u"gridlet", u"controlobject",
     u"// qx_help: A grid of rows and columns over a data object, retrieved and updated through a transaction\r\n"
     QX_TYPE(u"gridlet", u"controlobject")
     u"string dataobject\r\n"
     u"string title\r\n"
     u"boolean border = true\r\n"
     u"boolean controlmenu = false\r\n"
     u"boolean hscrollbar = false\r\n"
     u"boolean vscrollbar = false\r\n"
     u"boolean livescroll = false\r\n"
     u"// qx_hidden\r\n"
     u"longptr __gridhandle\r\n"
     u"event clicked (integer xpos, integer ypos, long row)\r\n"
     u"event doubleclicked (integer xpos, integer ypos, long row)\r\n"
     u"event itemchanged (long row, string data)\r\n"
     u"event itemerror (long row, string data)\r\n"
     u"event itemfocuschanged (long row)\r\n"
     u"event rowfocuschanged (long currentrow)\r\n"
     u"event retrievestart ()\r\n"
     u"event retrieveend (long rowcount)\r\n"
     u"event updatestart ()\r\n"
     u"event updateend (long rowsinserted, long rowsupdated, long rowsdeleted)\r\n"
     u"event sqlpreview (previewtype sqltype, string sqlsyntax, rowbuffer buffer, long row)\r\n"
     u"event dberror (long sqldbcode, string sqlerrtext, string sqlsyntax, rowbuffer buffer, long row)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"// qx_help: Names the transaction that retrieve and update use\r\n"
     u"public function integer settransaction (transaction transaction)\r\n"
     u"// qx_help: Reads the rows of the data object through its transaction\r\n"
     u"public function long retrieve (...)\r\n"
     u"public function integer update ()\r\n"
     u"public function integer reset ()\r\n"
     u"public function long insertrow (long row)\r\n"
     u"public function integer deleterow (long row)\r\n"
     u"public function long rowcount ()\r\n"
     u"public function long getrow ()\r\n"
     u"public function integer setrow (long row)\r\n"
     u"public function string getitemstring (long row, string column)\r\n"
     u"public function double getitemnumber (long row, string column)\r\n"
     u"public function integer setitem (long row, string column, any value)\r\n"
     u"public function rowstatus getitemstatus (long row, integer column, rowbuffer buffer)\r\n"
     u"public function string describe (string propertylist)\r\n"
     u"public function string modify (string modstring)\r\n"
     u"public function integer setfilter (string format)\r\n"
     u"public function integer filter ()\r\n"
     u"public function integer setsort (string format)\r\n"
     u"public function integer sort ()\r\n"
     u"private function long __paintrows (long firstrow, long lastrow)\r\n" QX_END_PROTOTYPES},
    {0x409A, u"pipeline", u"serviceobject",
     QX_TYPE(u"pipeline", u"serviceobject")
     u"string dataobject\r\n"
     u"string syntax\r\n"
     u"long rowsread\r\n"
     u"long rowswritten\r\n"
     u"long rowsinerror\r\n"
     u"event pipestart ()\r\n"
     u"event pipemeter ()\r\n"
     u"event pipeend ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer start (transaction sourcetrans, transaction desttrans, gridlet errorobject, ...)\r\n"
     u"public function integer repair (transaction desttrans)\r\n"
     u"public function integer cancel ()\r\n" QX_END_PROTOTYPES},
    {0x40B4, u"menu", u"visualobject",
     u"// qx_help: A menu bar, drop-down or pop-up menu; each of its items is a menu too\r\n"
     QX_TYPE(u"menu", u"visualobject")
     u"string text\r\n"
     u"boolean enabled = true\r\n"
     u"boolean checked = false\r\n"
     u"integer shortcut\r\n"
     u"string microhelp\r\n"
     u"string toolbaritemname\r\n"
     u"string toolbaritemtext\r\n"
     u"boolean toolbaritemvisible = true\r\n"
     u"menu item[]\r\n"
     u"window parentwindow\r\n"
     u"// qx_hidden\r\n"
     u"longptr __hmenu\r\n"
     u"event clicked ()\r\n"
     u"event selected ()\r\n"
     u"event help_request ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer check ()\r\n"
     u"public function integer uncheck ()\r\n"
     u"public function integer enable ()\r\n"
     u"public function integer disable ()\r\n"
     u"public function integer popmenu (integer x, integer y)\r\n" QX_END_PROTOTYPES},
    // The global system functions.
    {0x40D5, u"systemfunctions", u"systemobject",
     QX_TYPE(u"systemfunctions", u"systemobject")
     QX_END_TYPE QX_PROTOTYPES
     u"// qx_help: Shows a modal message box and answers the number of the button pressed\r\n"
     u"public function integer messagebox (string title, string text)\r\n"
     u"public function integer messagebox (string title, string text, icon icon)\r\n"
     u"public function integer messagebox (string title, string text, icon icon, button button)\r\n"
     u"public function integer messagebox (string title, string text, icon icon, button button, integer default)\r\n"
     u"public function boolean isvalid (systemobject objectname)\r\n"
     u"public function boolean isnull (any variable)\r\n"
     u"public function integer setnull (ref any variable)\r\n"
     u"public function long upperbound (any array[])\r\n"
     u"public function long upperbound (any array[], integer dimension)\r\n"
     u"public function long lowerbound (any array[])\r\n"
     u"public function long lowerbound (any array[], integer dimension)\r\n"
     u"public function long pos (string source, string target)\r\n"
     u"public function long pos (string source, string target, long start)\r\n"
     u"public function string upper (string source)\r\n"
     u"public function string lower (string source)\r\n"
     u"public function long len (string source)\r\n"
     u"public function long len (blob source)\r\n"
     u"public function string mid (string source, long start)\r\n"
     u"public function string mid (string source, long start, long length)\r\n"
     u"public function string left (string source, long n)\r\n"
     u"public function string right (string source, long n)\r\n"
     u"public function string trim (string source)\r\n"
     u"public function string trim (string source, boolean removeallspaces)\r\n"
     u"public function string replace (string source, long start, long n, string newstring)\r\n"
     u"public function string space (long n)\r\n"
     u"public function string string (any data)\r\n"
     u"public function string string (any data, string format)\r\n"
     u"public function integer integer (any data)\r\n"
     u"public function long long (any data)\r\n"
     u"public function long long (integer lowword, integer highword)\r\n"
     u"public function double double (any data)\r\n"
     u"public function decimal dec (any data)\r\n"
     u"public function date date (any data)\r\n"
     u"public function time time (any data)\r\n"
     u"public function decimal round (decimal x, integer n)\r\n"
     u"public function decimal truncate (decimal x, integer n)\r\n"
     u"public function decimal abs (decimal n)\r\n"
     u"public function decimal max (decimal x, decimal y)\r\n"
     u"public function decimal min (decimal x, decimal y)\r\n"
     u"public function string profilestring (string filename, string section, string key, string default)\r\n"
     u"public function integer profileint (string filename, string section, string key, integer default)\r\n"
     u"public function integer setprofilestring (string filename, string section, string key, string value)\r\n"
     u"public function boolean fileexists (string filename)\r\n"
     u"// qx_help: Opens a window and puts it in windowvar\r\n"
     u"public function integer open (ref window windowvar)\r\n"
     u"public function integer open (ref window windowvar, window parent)\r\n"
     u"public function integer open (ref window windowvar, string windowtype)\r\n"
     u"public function integer open (ref window windowvar, string windowtype, window parent)\r\n"
     u"public function integer openwithparm (ref window windowvar, any parameter)\r\n"
     u"public function integer openwithparm (ref window windowvar, any parameter, window parent)\r\n"
     u"public function integer openwithparm (ref window windowvar, any parameter, string windowtype)\r\n"
     u"public function integer openwithparm (ref window windowvar, any parameter, string windowtype, "
     u"window parent)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, window mdiframe)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, window mdiframe, integer position)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, window mdiframe, integer position, "
     u"sheetarrangement sheetarrangement)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, string windowtype, window mdiframe)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, string windowtype, window mdiframe, "
     u"integer position)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, string windowtype, window mdiframe, "
     u"integer position, sheetarrangement sheetarrangement)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, window mdiframe)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, window mdiframe, "
     u"integer position)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, window mdiframe, "
     u"integer position, sheetarrangement sheetarrangement)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, string windowtype, "
     u"window mdiframe)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, string windowtype, "
     u"window mdiframe, integer position)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, string windowtype, "
     u"window mdiframe, integer position, sheetarrangement sheetarrangement)\r\n"
     u"public function integer close (window windowname)\r\n"
     u"// qx_help: Sets the mouse pointer and answers the one it replaces\r\n"
     u"public function pointer setpointer (pointer type)\r\n"
     u"public function date today ()\r\n"
     u"public function time now ()\r\n"
     u"public function boolean yield ()\r\n"
     u"public function integer run (string source)\r\n"
     u"public function integer run (string source, windowstate windowstate)\r\n"
     u"public function application getapplication ()\r\n"
     u"public subroutine beep (integer n)\r\n" QX_END_PROTOTYPES},
    {0x40DA, u"proxyobject", u"serviceobject", QX_EMPTY(u"proxyobject", u"serviceobject")},

    // The built-in controls.
    {0x40A1, u"picture", u"controlobject",
     QX_TYPE(u"picture", u"controlobject")
     u"string picturename\r\n"
     u"boolean originalsize = false\r\n"
     u"boolean border = false\r\n"
     u"boolean focusrectangle = true\r\n"
     u"event clicked ()\r\n"
     u"event doubleclicked ()\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer setpicture (blob image)\r\n"
     u"public function integer draw (integer xlocation, integer ylocation)\r\n" QX_END_PROTOTYPES},
    {0x40A2, u"label", u"controlobject",
     QX_TYPE(u"label", u"controlobject")
     u"string text\r\n"
     u"alignment alignment = Left!\r\n"
     u"boolean border = false\r\n"
     u"borderstyle borderstyle = StyleBox!\r\n"
     u"long textcolor\r\n"
     u"long backcolor\r\n"
     u"boolean focusrectangle = false\r\n"
     u"event clicked ()\r\n"
     u"event doubleclicked ()\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_END_TYPE},
    {0x40A4, u"pushbutton", u"controlobject",
     u"// qx_help: A push button; pressing it with the mouse or the keyboard triggers its clicked event\r\n"
     QX_TYPE(u"pushbutton", u"controlobject")
     u"string text\r\n"
     u"boolean default = false\r\n"
     u"boolean cancel = false\r\n"
     u"string facename\r\n"
     u"integer textsize\r\n"
     u"event clicked ()\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_END_TYPE},
    {0x40A5, u"checkbox", u"controlobject",
     QX_TYPE(u"checkbox", u"controlobject")
     u"string text\r\n"
     u"boolean checked = false\r\n"
     u"boolean threestate = false\r\n"
     u"boolean thirdstate = false\r\n"
     u"boolean lefttext = false\r\n"
     u"event clicked ()\r\n"
     QX_END_TYPE},
    {0x40A6, u"radiobutton", u"controlobject",
     QX_TYPE(u"radiobutton", u"controlobject")
     u"string text\r\n"
     u"boolean checked = false\r\n"
     u"boolean automatic = true\r\n"
     u"boolean lefttext = false\r\n"
     u"event clicked ()\r\n"
     QX_END_TYPE},
    {0x40A7, u"groupbox", u"controlobject",
     QX_TYPE(u"groupbox", u"controlobject")
     u"string text\r\n"
     u"long textcolor\r\n"
     u"long backcolor\r\n"
     QX_END_TYPE},
    {0x40A8, u"textbox", u"controlobject",
     QX_TYPE(u"textbox", u"controlobject")
     u"string text\r\n"
     u"integer limit = 0\r\n"
     u"boolean password = false\r\n"
     u"boolean displayonly = false\r\n"
     u"boolean autohscroll = true\r\n"
     u"textcase textcase = AnyCase!\r\n"
     u"event modified ()\r\n"
     u"event key_up (integer key, unsignedlong keyflags)\r\n"
     QX_END_TYPE QX_PROTOTYPES QX_EDIT_FUNCTIONS QX_END_PROTOTYPES},
    {0x40A9, u"graph", u"controlobject",
     QX_TYPE(u"graph", u"controlobject")
     u"string title\r\n"
     u"graphtype graphtype = ColGraph!\r\n"
     u"boolean border = false\r\n"
     u"long backcolor\r\n"
     u"event clicked (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer addseries (string seriesname)\r\n"
     u"public function integer addcategory (string categoryname)\r\n"
     u"public function long adddata (integer seriesnumber, double datavalue, any categoryvalue)\r\n"
     u"public function integer reset ()\r\n" QX_END_PROTOTYPES},
    {0x40AA, u"textarea", u"controlobject",
     QX_TYPE(u"textarea", u"controlobject")
     u"string text\r\n"
     u"integer limit = 0\r\n"
     u"boolean displayonly = false\r\n"
     u"boolean autovscroll = false\r\n"
     u"boolean hscrollbar = false\r\n"
     u"boolean vscrollbar = false\r\n"
     u"alignment alignment = Left!\r\n"
     u"textcase textcase = AnyCase!\r\n"
     u"integer tabstop[]\r\n"
     u"event modified ()\r\n"
     QX_END_TYPE QX_PROTOTYPES QX_EDIT_FUNCTIONS
     u"public function integer linecount ()\r\n"
     u"public function long scroll (long number)\r\n" QX_END_PROTOTYPES},
    {0x40AB, u"maskedbox", u"controlobject",
     QX_TYPE(u"maskedbox", u"controlobject")
     u"string text\r\n"
     u"string mask\r\n"
     u"boolean spin = false\r\n"
     u"double increment = 1\r\n"
     u"string minmax\r\n"
     u"alignment alignment = Left!\r\n"
     u"event modified ()\r\n"
     QX_END_TYPE QX_PROTOTYPES QX_EDIT_FUNCTIONS
     u"public function integer getdata (ref string data)\r\n" QX_END_PROTOTYPES},
    {0x40AC, u"listbox", u"controlobject",
     QX_TYPE(u"listbox", u"controlobject")
     u"string item[]\r\n"
     u"boolean sorted = true\r\n"
     u"boolean multiselect = false\r\n"
     u"boolean extendedselect = false\r\n"
     u"boolean hscrollbar = false\r\n"
     u"boolean vscrollbar = false\r\n"
     u"event selectionchanged (integer index)\r\n"
     u"event doubleclicked (integer index)\r\n"
     QX_END_TYPE QX_PROTOTYPES QX_LIST_FUNCTIONS
     u"public function integer selectedindex ()\r\n"
     u"public function string selecteditem ()\r\n"
     u"public function integer totalselected ()\r\n" QX_END_PROTOTYPES},
    {0x40AD, u"combobox", u"controlobject",
     QX_TYPE(u"combobox", u"controlobject")
     u"string text\r\n"
     u"string item[]\r\n"
     u"boolean sorted = true\r\n"
     u"boolean allowedit = false\r\n"
     u"boolean autohscroll = false\r\n"
     u"integer limit = 0\r\n"
     u"boolean vscrollbar = false\r\n"
     u"event selectionchanged (integer index)\r\n"
     u"event modified ()\r\n"
     QX_END_TYPE QX_PROTOTYPES QX_LIST_FUNCTIONS QX_END_PROTOTYPES},
    {0x40AE, u"line", u"shapeobject",
     QX_TYPE(u"line", u"shapeobject")
     u"integer beginx\r\n"
     u"integer beginy\r\n"
     u"integer endx\r\n"
     u"integer endy\r\n"
     QX_END_TYPE},
    {0x40AF, u"hscrollbar", u"controlobject",
     QX_TYPE(u"hscrollbar", u"controlobject")
     u"integer position\r\n"
     u"integer minposition = 0\r\n"
     u"integer maxposition = 100\r\n"
     u"boolean stdheight = true\r\n"
     u"event lineleft ()\r\n"
     u"event lineright ()\r\n"
     u"event pageleft ()\r\n"
     u"event pageright ()\r\n"
     u"event moved (integer scrollpos)\r\n"
     QX_END_TYPE},
    {0x40B0, u"vscrollbar", u"controlobject",
     QX_TYPE(u"vscrollbar", u"controlobject")
     u"integer position\r\n"
     u"integer minposition = 0\r\n"
     u"integer maxposition = 100\r\n"
     u"boolean stdwidth = true\r\n"
     u"event lineup ()\r\n"
     u"event linedown ()\r\n"
     u"event pageup ()\r\n"
     u"event pagedown ()\r\n"
     u"event moved (integer scrollpos)\r\n"
     QX_END_TYPE},
    {0x40B1, u"imagebutton", u"controlobject",
     QX_TYPE(u"imagebutton", u"controlobject")
     u"string text\r\n"
     u"string picturename\r\n"
     u"string disabledname\r\n"
     u"boolean originalsize = false\r\n"
     u"boolean default = false\r\n"
     u"boolean cancel = false\r\n"
     u"event clicked ()\r\n"
     QX_END_TYPE},
    {0x40B2, u"treeview", u"controlobject",
     QX_TYPE(u"treeview", u"controlobject")
     u"boolean linesatroot = false\r\n"
     u"boolean haslines = true\r\n"
     u"boolean hasbuttons = true\r\n"
     u"boolean editlabels = false\r\n"
     u"integer indent\r\n"
     u"event clicked (long handle)\r\n"
     u"event doubleclicked (long handle)\r\n"
     u"event rightclicked (long handle)\r\n"
     u"event itemexpanding (long handle)\r\n"
     u"event itempopulate (long handle)\r\n"
     u"event selectionchanged (long oldhandle, long newhandle)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function long insertitemlast (long handleparent, string label, integer pictureindex)\r\n"
     u"public function integer deleteitem (long itemhandle)\r\n"
     u"public function integer expanditem (long itemhandle)\r\n"
     u"public function integer collapseitem (long itemhandle)\r\n"
     u"public function integer selectitem (long itemhandle)\r\n"
     u"public function integer addpicture (string picturename)\r\n" QX_END_PROTOTYPES},
    {0x40B3, u"listview", u"controlobject",
     QX_TYPE(u"listview", u"controlobject")
     u"boolean editlabels = false\r\n"
     u"boolean gridlines = false\r\n"
     u"boolean fullrowselect = false\r\n"
     u"boolean extendedselect = false\r\n"
     u"event clicked (integer index)\r\n"
     u"event doubleclicked (integer index)\r\n"
     u"event columnclick (integer column)\r\n"
     u"event itemchanged (integer index, boolean focuschange, boolean haschanged, boolean selectionchange)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer additem (string label, integer pictureindex)\r\n"
     u"public function integer addcolumn (string label, alignment align, integer width)\r\n"
     u"public function integer deleteitem (integer index)\r\n"
     u"public function integer deleteitems ()\r\n"
     u"public function integer totalitems ()\r\n"
     u"public function integer setitem (integer index, integer column, string label)\r\n"
     u"public function integer getitem (integer index, integer column, ref string label)\r\n" QX_END_PROTOTYPES},
    {0x40B5, u"tab", u"controlobject",
     QX_TYPE(u"tab", u"controlobject")
     u"userobject control[]\r\n"
     u"integer selectedtab = 1\r\n"
     u"boolean multiline = false\r\n"
     u"boolean raggedright = true\r\n"
     u"boolean boldselectedtext = false\r\n"
     u"long backcolor\r\n"
     u"event clicked (integer index)\r\n"
     u"event selectionchanging (integer oldindex, integer newindex)\r\n"
     u"event selectionchanged (integer oldindex, integer newindex)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer selecttab (integer index)\r\n"
     u"public function integer opentab (ref userobject userobjectvar, integer index)\r\n"
     u"public function integer closetab (userobject userobjectvar)\r\n"
     u"public function integer movetab (integer source, integer destination)\r\n" QX_END_PROTOTYPES},
    // A tab whose pages the user opens and closes.
    {0x40B6, u"dynamictab", u"tab",
     QX_TYPE(u"dynamictab", u"tab")
     u"boolean closebutton = true\r\n"
     u"event tabclosing (integer index)\r\n"
     QX_END_TYPE},
    {0x40B7, u"ellipse", u"shapeobject", QX_TYPE(u"ellipse", u"shapeobject") QX_FILLED_SHAPE_PROPERTIES QX_END_TYPE},
    {0x40B8, u"statusbar", u"controlobject",
     QX_TYPE(u"statusbar", u"controlobject")
     u"string text\r\n"
     u"boolean showsizegrip = true\r\n"
     u"boolean simplemode = false\r\n"
     u"event clicked (integer part)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer settext (integer part, string text)\r\n"
     u"public function string gettext (integer part)\r\n" QX_END_PROTOTYPES},
    {0x40BB, u"olebox", u"controlobject",
     QX_TYPE(u"olebox", u"controlobject")
     u"string classlongname\r\n"
     u"string classshortname\r\n"
     u"any object\r\n"
     u"boolean border = true\r\n"
     u"event clicked ()\r\n"
     u"event doubleclicked ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer insertobject ()\r\n"
     u"public function integer insertfile (string filename)\r\n"
     u"public function integer insertclass (string classname)\r\n" QX_END_PROTOTYPES},
    {0x40BE, u"rectangle", u"shapeobject",
     QX_TYPE(u"rectangle", u"shapeobject") QX_FILLED_SHAPE_PROPERTIES QX_END_TYPE},
    {0x40C0, u"roundrectangle", u"shapeobject",
     QX_TYPE(u"roundrectangle", u"shapeobject") QX_FILLED_SHAPE_PROPERTIES
     u"integer cornerheight\r\n"
     u"integer cornerwidth\r\n"
     QX_END_TYPE},

    // Non-visual classes.
    {0x4146, u"transaction", u"serviceobject",
     QX_TYPE(u"transaction", u"serviceobject")
     u"string dbms\r\n"
     u"string database\r\n"
     u"string userid\r\n"
     u"string dbpass\r\n"
     u"string logid\r\n"
     u"string logpass\r\n"
     u"string servername\r\n"
     u"string lock\r\n"
     u"boolean autocommit = false\r\n"
     u"string dbparm\r\n"
     u"long sqlcode\r\n"
     u"long sqldbcode\r\n"
     u"string sqlerrtext\r\n"
     u"long sqlnrows\r\n"
     u"string sqlreturndata\r\n"
     u"event dberror (long code, string sqlerrortext, string sqlsyntax)\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function longptr dbhandle ()\r\n"
     u"private function integer __closecursors ()\r\n" QX_END_PROTOTYPES},
    {0x4147, u"error", u"serviceobject",
     QX_TYPE(u"error", u"serviceobject")
     u"integer number\r\n"
     u"string text\r\n"
     u"string windowmenu\r\n"
     u"string object\r\n"
     u"string objectevent\r\n"
     u"integer line\r\n"
     QX_END_TYPE},
    {0x4148, u"message", u"serviceobject",
     QX_TYPE(u"message", u"serviceobject")
     u"longptr handle\r\n"
     u"unsignedinteger number\r\n"
     u"unsignedlong wordparm\r\n"
     u"longptr longparm\r\n"
     u"double doubleparm\r\n"
     u"string stringparm\r\n"
     u"systemobject powerobjectparm\r\n"
     u"boolean processed = false\r\n"
     u"long returnvalue\r\n"
     QX_END_TYPE},
    {0x4149, u"dynamicdescriptionarea", u"serviceobject",
     QX_TYPE(u"dynamicdescriptionarea", u"serviceobject")
     u"integer numinputs\r\n"
     u"integer numoutputs\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function string getdynamicstring (integer index)\r\n"
     u"public function double getdynamicnumber (integer index)\r\n"
     u"public function date getdynamicdate (integer index)\r\n"
     u"public function datetime getdynamicdatetime (integer index)\r\n"
     u"public function time getdynamictime (integer index)\r\n"
     u"public function integer setdynamicparm (integer index, any value)\r\n" QX_END_PROTOTYPES},
    {0x414A, u"dynamicstagingarea", u"serviceobject", QX_EMPTY(u"dynamicstagingarea", u"serviceobject")},
    {0x414B, u"timing", u"serviceobject",
     QX_TYPE(u"timing", u"serviceobject")
     u"boolean running = false\r\n"
     u"double interval\r\n"
     u"event timer ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer start (double interval)\r\n"
     u"public function integer stop ()\r\n" QX_END_PROTOTYPES},
    // A menu that drops down as columns of items.
    {0x414C, u"submenu", u"menu",
     QX_TYPE(u"submenu", u"menu")
     u"integer columns = 1\r\n"
     u"boolean dropdown = true\r\n"
     u"menu currentitem\r\n"
     QX_END_TYPE},
    {0x414D, u"corbaobject", u"serviceobject",
     QX_TYPE(u"corbaobject", u"serviceobject")
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer _narrow (ref systemobject newremoteobject, string classname)\r\n"
     u"public function boolean _is_a (string repositoryid)\r\n" QX_END_PROTOTYPES},
    {0x414E, u"corbaunion", u"serviceobject", QX_EMPTY(u"corbaunion", u"serviceobject")},
    {0x414F, u"ribbonspinitem", u"serviceobject",
     QX_TYPE(u"ribbonspinitem", u"serviceobject")
     u"string text\r\n"
     u"string tag\r\n"
     u"boolean enabled = true\r\n"
     u"long minimum = 0\r\n"
     u"long maximum = 100\r\n"
     u"long increment = 1\r\n"
     u"long value\r\n"
     u"event modified ()\r\n"
     QX_END_TYPE QX_PROTOTYPES
     u"public function integer setvalue (long value)\r\n" QX_END_PROTOTYPES},
};

#undef QX_LIST_FUNCTIONS
#undef QX_EDIT_FUNCTIONS
#undef QX_FILLED_SHAPE_PROPERTIES
#undef QX_PLACE_PROPERTIES
#undef QX_EMPTY
#undef QX_END_PROTOTYPES
#undef QX_PROTOTYPES
#undef QX_END_TYPE
#undef QX_TYPE

// In each of these lists the names stand without the "!" that the class sources write after a
// value, and a null ends the list, so it can be walked without a count. No name occurs in two
// lists; as a written value such as Cross! doesn't name its type, a new name should stay unique
// across all of them. This type serves setpointer, both as its argument and its answer. The
// pointer properties of window and controlobject are strings, so their "Arrow!" is quoted text and
// not a value from here.
constexpr const char16_t* kPointer[] = {u"Arrow",  u"Cross",  u"HourGlass", u"IBeam",
                                        u"SizeNS", u"SizeWE", u"UpArrow",   nullptr};
// Used for the windowstate property of window, whose default is Normal!, and for the second form
// of run. Type and property share one name there, as in "windowstate windowstate = Normal!": the
// first word is the type and the second the member. Renaming Normal here means changing that
// default too.
constexpr const char16_t* kWindowState[] = {u"Normal", u"Maximized", u"Minimized", nullptr};
// The sources know this list as sheetarrangement, the name kEnumerations gives it; the name of the
// array appears in no class text. It is the last argument of the longest forms of opensheet and
// opensheetwithparm, two of the six overloads of each. No property has this type, so no default
// depends on its names.
constexpr const char16_t* kArrangeOpen[] = {u"Original", u"Cascaded", u"Layered", nullptr};
// The type of the windowtype property of window, with Main! as its default. Don't confuse it with
// the windowtype argument of open, openwithparm, opensheet and opensheetwithparm: that one is
// declared as a string and takes no value from this list. An overload such as "open (ref window
// windowvar, string windowtype)" is therefore untouched by a change here.
constexpr const char16_t* kWindowType[] = {u"Main", u"Child", u"Popup", u"Response", u"MDI", u"MDIHelp", nullptr};
// Left! is the default of label, textarea and maskedbox, so that name has to stay as long as those
// three declare it. The addcolumn function of listview takes the type as well, for its align
// argument. The sides of a toolbar have a separate type with longer names, AlignAtLeft beside Left
// here, which keeps the names of the two lists apart.
constexpr const char16_t* kAlignment[] = {u"Left", u"Center", u"Right", u"Justify", nullptr};
// Only label uses this type, with StyleBox! as the default. Whether a label has a border at all is
// a separate boolean property, border, which starts as false; that is why the list needs no name
// for "no border". Other classes, such as picture and window, have only the boolean.
constexpr const char16_t* kBorderStyle[] = {u"StyleBox", u"StyleLowered", u"StyleRaised", u"StyleShadowBox", nullptr};
// The third argument of messagebox in three of its four overloads; the shortest form takes just a
// title and a text. The icon property of window has the same name but is a string, and its default
// "Application!" is quoted text that isn't in this list. A name added here therefore widens what
// messagebox accepts and leaves the window property as it is.
constexpr const char16_t* kIcon[] = {u"Information", u"StopSign", u"Exclamation", u"Question", u"None", nullptr};
// The fourth argument of messagebox, in its two longest overloads. A value names a whole set of
// buttons, not a single one, so it can't tell which button was pressed; messagebox answers that
// with an integer. The longest form also takes an integer default after it. The type has nothing
// to do with the classes pushbutton and imagebutton, whose names differ from it.
constexpr const char16_t* kButton[] = {u"OK",          u"OKCancel",    u"YesNo", u"YesNoCancel",
                                       u"RetryCancel", u"AbortRetryIgnore", nullptr};
// The type of the toolbaralignment property of window, with AlignAtTop! as the default. It appears
// in no function: settoolbar takes an index and a boolean for visibility, so in these sources the
// place of a toolbar is set through the property alone. Floating is the one name without the
// AlignAt prefix.
constexpr const char16_t* kToolbarAlignment[] = {u"AlignAtTop",   u"AlignAtBottom", u"AlignAtLeft",
                                                 u"AlignAtRight", u"Floating",      nullptr};
// Named previewtype in the sources, where its single use is the sqltype argument of the sqlpreview
// event of gridlet. The same event also gets the SQL text, the row buffer and the row. As no
// property has this type, no default in the class sources refers to these names, but a script that
// handles the event may compare with them.
constexpr const char16_t* kSqlPreviewType[] = {u"PreviewSelect", u"PreviewInsert", u"PreviewDelete",
                                               u"PreviewUpdate", nullptr};
// The type of the textcase property of textbox and textarea, both with AnyCase! as the default;
// maskedbox and combobox have no such property. Upper and Lower are also the names of the string
// functions upper and lower in systemfunctions if case is ignored. The "!" after a value keeps the
// two apart: Upper! is a value, upper (source) a call.
constexpr const char16_t* kTextCase[] = {u"AnyCase", u"Upper", u"Lower", nullptr};
// Used through QX_FILLED_SHAPE_PROPERTIES, so ellipse, rectangle and roundrectangle share both the
// type and its default, Solid!. The outline of a shape has its own type, linestyle, and the two
// lists have no name in common: an unbroken outline is Continuous! while a full fill is Solid!.
// Using one word for both would make a written value belong to two types.
constexpr const char16_t* kFillPattern[] = {u"Solid",     u"Horizontal", u"Vertical", u"FDiagonal",
                                            u"BDiagonal", u"Square",     u"Diamond",  nullptr};
// The type of the linestyle property, declared once in shapeobject with Continuous! as the
// default. line, ellipse, rectangle and roundrectangle inherit it from there, and none of them
// writes it again. A change of that default in shapeobject therefore reaches all four shapes, and
// the default must be a name in this list.
constexpr const char16_t* kLineStyle[] = {u"Continuous", u"Dash",        u"DashDot", u"DashDotDot",
                                          u"Dot",        u"Transparent", nullptr};
// The sources call this type rowbuffer. gridlet uses it in three places: the buffer argument of
// the events sqlpreview and dberror and of the function getitemstatus, in each case together with
// a row. A row number alone isn't enough there, since the buffer says which set of rows it counts
// in. The dberror event of transaction has the same name but takes neither a buffer nor a row.
constexpr const char16_t* kDwBuffer[] = {u"Primary", u"Delete", u"Filter", nullptr};
// The sources call this type rowstatus. Its single use is as the answer of getitemstatus in
// gridlet, so scripts read these values but find no function here that takes one to set a status.
// The names separate two things: whether the row is new, and whether its data was modified.
// NewModified is the case where both hold.
constexpr const char16_t* kDwItemStatus[] = {u"NotModified", u"DataModified", u"New", u"NewModified", nullptr};
// The type of the graphtype property of graph, with ColGraph! as the default. The functions of
// graph don't depend on it: addseries, addcategory and adddata have the same arguments whatever
// the type is. A new kind of graph thus needs a name in this list but no new signature in the
// class source.
constexpr const char16_t* kGrGraphType[] = {u"ColGraph", u"BarGraph", u"LineGraph", u"PieGraph", u"AreaGraph",
                                            nullptr};
// The argument type of drag, a function of controlobject, so every control that descends from that
// class inherits it. Shapes don't, because they branch off at windowobject, one level higher. The
// property dragauto is a plain boolean and isn't tied to these values. Cancel here is also apart
// from the boolean property cancel of pushbutton and imagebutton, as a value is written with its
// "!".
constexpr const char16_t* kDragModes[] = {u"Begin", u"Cancel", u"End", nullptr};

// The second field is the type name that the class sources use; the name of an array doesn't
// matter to them, as kArrangeOpen and "sheetarrangement" show. The ids run without a gap from
// 0x4400, so an id is 0x4400 plus the index: "rowbuffer" at index 13 has 0x440D. Add a new type at
// the end to leave the others their ids. This range lies above the class ids, which end at 0x414F,
// and above those of the data types, which end at 0x4018, so an id alone tells the three groups
// apart.
constexpr SystemEnumDef kEnumerations[] = {
    {0x4400, u"pointer", kPointer},
    {0x4401, u"windowstate", kWindowState},
    {0x4402, u"sheetarrangement", kArrangeOpen},
    {0x4403, u"windowtype", kWindowType},
    {0x4404, u"alignment", kAlignment},
    {0x4405, u"borderstyle", kBorderStyle},
    {0x4406, u"icon", kIcon},
    {0x4407, u"button", kButton},
    {0x4408, u"toolbaralignment", kToolbarAlignment},
    {0x4409, u"previewtype", kSqlPreviewType},
    {0x440A, u"textcase", kTextCase},
    {0x440B, u"fillpattern", kFillPattern},
    {0x440C, u"linestyle", kLineStyle},
    {0x440D, u"rowbuffer", kDwBuffer},
    {0x440E, u"rowstatus", kDwItemStatus},
    {0x440F, u"graphtype", kGrGraphType},
    {0x4410, u"dragmodes", kDragModes},
};

// The order gives the ids: 0x4001 is "blob".
constexpr const char16_t* kDataTypes[] = {
    u"blob",    u"boolean",         u"char",        u"character", u"date",         u"datetime",
    u"dec",     u"decimal",         u"double",      u"int",       u"integer",      u"long",
    u"real",    u"string",          u"time",        u"unsignedinteger", u"unsignedint", u"uint",
    u"unsignedlong", u"ulong",      u"any",         u"byte",      u"longlong",     u"longptr"};

}  // namespace

// Hands out a view of the table itself, without a copy. The array is a constant that lives as long
// as the program, so the span and the texts it leads to never need to be freed and can be kept.
// Its entries come in table order, ancestors first, which lets a caller link each class to its
// ancestor in one walk: dynamictab finds tab already seen, and tab found controlobject. Look up by
// id with a search through the whole span, since the ids aren't in order.
std::span<const SystemClassDef> SystemClasses() { return kClasses; }

// The span carries the number of types, but the values of each type carry no count and end at a
// null instead. A walk thus has two kinds of loop: over the span by its size, and over the values
// of one entry until the null. For "rowbuffer" that gives Primary, Delete and Filter, and the null
// at index 3 stops it. The null is no value and must not be counted. The view stays valid for the
// life of the program.
std::span<const SystemEnumDef> SystemEnumerations() { return kEnumerations; }

// Unlike the lists of enumerated values, this array has no null at its end; its length is known
// only through the span. The entries hold no ids, so a caller works them out as 0x4001 plus the
// index: "string" at index 13 gives 0x400E, and "longptr" at index 23 gives the last one, 0x4018.
// Names that look alike are entries of their own: "int" is 0x400A and "integer" 0x400B. A name
// inserted in the middle would shift the ids of all that follow, so new ones belong at the end.
std::span<const char16_t* const> SystemDataTypes() { return kDataTypes; }

}  // namespace qxvm
