// system_library.cpp - the sources of the system classes, the enumerated types and the data types.
#include "system/system_library.h"

namespace qxvm {

namespace {

// Member groups that many classes share. They are string literals so that each class's source stays one
// literal, joined by the compiler.
#define QX_OBJECT_EVENTS \
  u"event create ()\r\n" \
  u"event destroy ()\r\n"

#define QX_OBJECT_FUNCTIONS \
  u"public function string classname ()\r\n" \
  u"public function systemobject getparent ()\r\n" \
  u"public function boolean postevent (string event, ...)\r\n" \
  u"public function integer triggerevent (string event, ...)\r\n"

// What every window object has. The place is apart: a line has no x and y, only its ends.
#define QX_VISUAL_PROPERTIES \
  u"boolean visible = true\r\n" \
  u"string tag\r\n"

#define QX_VISUAL_FUNCTIONS \
  u"public function integer show ()\r\n" \
  u"public function integer hide ()\r\n" \
  u"public function integer move (integer x, integer y)\r\n" \
  u"public function integer resize (integer width, integer height)\r\n"

#define QX_PLACE_PROPERTIES \
  u"integer x\r\n" \
  u"integer y\r\n" \
  u"integer width\r\n" \
  u"integer height\r\n"

#define QX_CONTROL_PROPERTIES \
  QX_PLACE_PROPERTIES \
  QX_VISUAL_PROPERTIES \
  u"boolean enabled = true\r\n" \
  u"integer taborder\r\n" \
  u"string pointer = \"Arrow!\"\r\n" \
  u"boolean dragauto = false\r\n" \
  u"string dragicon = \"None!\"\r\n"

#define QX_CONTROL_EVENTS \
  QX_OBJECT_EVENTS \
  u"event constructor ()\r\n" \
  u"event destructor ()\r\n" \
  u"event getfocus ()\r\n" \
  u"event losefocus ()\r\n" \
  u"event dragdrop (dragobject source)\r\n" \
  u"event dragenter (dragobject source)\r\n" \
  u"event dragleave (dragobject source)\r\n"

#define QX_CONTROL_FUNCTIONS \
  QX_OBJECT_FUNCTIONS \
  QX_VISUAL_FUNCTIONS \
  u"public function integer setfocus ()\r\n" \
  u"public function integer drag (dragmodes dragmode)\r\n" \
  u"public function integer setredraw (boolean redraw)\r\n" \
  u"public function integer pointerx ()\r\n" \
  u"public function integer pointery ()\r\n"

// A control's type begins with the properties every control has; its own members follow each group.
#define QX_CONTROL_BEGIN(name, ancestor) u"global type " name u" from " ancestor u"\r\n" QX_CONTROL_PROPERTIES
#define QX_CONTROL_MIDDLE u"end type\r\n" u"type prototypes\r\n" QX_CONTROL_FUNCTIONS
#define QX_END u"end prototypes\r\n"

#define QX_SHAPE_PROPERTIES \
  QX_VISUAL_PROPERTIES \
  u"long linecolor\r\n" \
  u"linestyle linestyle = Continuous!\r\n" \
  u"integer linethickness = 4\r\n"

#define QX_FILLED_SHAPE_PROPERTIES \
  QX_SHAPE_PROPERTIES \
  QX_PLACE_PROPERTIES \
  u"long fillcolor\r\n" \
  u"fillpattern fillpattern = Solid!\r\n"

#define QX_SHAPE_EVENTS \
  QX_OBJECT_EVENTS \
  u"event constructor ()\r\n" \
  u"event destructor ()\r\n"

#define QX_SHAPE_FUNCTIONS QX_OBJECT_FUNCTIONS QX_VISUAL_FUNCTIONS

#define QX_EDIT_FUNCTIONS \
  u"public function string selectedtext ()\r\n" \
  u"public function long selecttext (long start, long length)\r\n" \
  u"public function integer replacetext (string text)\r\n" \
  u"public function integer clear ()\r\n" \
  u"public function integer copy ()\r\n" \
  u"public function integer cut ()\r\n" \
  u"public function integer paste ()\r\n"

#define QX_LIST_FUNCTIONS \
  u"public function integer additem (string item)\r\n" \
  u"public function integer insertitem (string item, integer index)\r\n" \
  u"public function integer deleteitem (integer index)\r\n" \
  u"public function integer finditem (string text, integer index)\r\n" \
  u"public function integer selectitem (integer index)\r\n" \
  u"public function string text (integer index)\r\n" \
  u"public function integer totalitems ()\r\n" \
  u"public function integer reset ()\r\n"

#define QX_TAB_PROPERTIES \
  u"userobject control[]\r\n" \
  u"integer selectedtab = 1\r\n" \
  u"boolean multiline = false\r\n" \
  u"boolean raggedright = true\r\n" \
  u"boolean boldselectedtext = false\r\n" \
  u"long backcolor\r\n"

#define QX_TAB_EVENTS \
  u"event clicked (integer index)\r\n" \
  u"event selectionchanging (integer oldindex, integer newindex)\r\n" \
  u"event selectionchanged (integer oldindex, integer newindex)\r\n"

#define QX_TAB_FUNCTIONS \
  u"public function integer selecttab (integer index)\r\n" \
  u"public function integer opentab (ref userobject userobjectvar, integer index)\r\n" \
  u"public function integer closetab (userobject userobjectvar)\r\n" \
  u"public function integer movetab (integer source, integer destination)\r\n"

#define QX_MENU_PROPERTIES \
  u"string text\r\n" \
  u"boolean enabled = true\r\n" \
  u"boolean visible = true\r\n" \
  u"boolean checked = false\r\n" \
  u"integer shortcut\r\n" \
  u"string microhelp\r\n" \
  u"string tag\r\n" \
  u"string toolbaritemname\r\n" \
  u"string toolbaritemtext\r\n" \
  u"boolean toolbaritemvisible = true\r\n" \
  u"menu item[]\r\n" \
  u"window parentwindow\r\n" \
  u"longptr __hmenu\r\n"

#define QX_MENU_EVENTS \
  QX_OBJECT_EVENTS \
  u"event clicked ()\r\n" \
  u"event selected ()\r\n" \
  u"event help_request ()\r\n"

#define QX_MENU_FUNCTIONS \
  QX_OBJECT_FUNCTIONS \
  u"public function integer check ()\r\n" \
  u"public function integer uncheck ()\r\n" \
  u"public function integer enable ()\r\n" \
  u"public function integer disable ()\r\n" \
  u"public function integer show ()\r\n" \
  u"public function integer hide ()\r\n" \
  u"public function integer popmenu (integer x, integer y)\r\n"

// A class that only has the members of every object.
#define QX_PLAIN_OBJECT(name, ancestor) \
  u"global type " name u" from " ancestor u"\r\n" QX_OBJECT_EVENTS u"end type\r\n" \
  u"type prototypes\r\n" QX_OBJECT_FUNCTIONS QX_END

constexpr SystemClassDef kClasses[] = {
    // The classes at the top of the tree.
    {0x4140, u"systemobject", nullptr,
     u"global type systemobject from any\r\n" QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"private function longptr __objecthandle ()\r\n" QX_END},
    {0x4141, u"nonvisualobject", u"systemobject", QX_PLAIN_OBJECT(u"nonvisualobject", u"systemobject")},
    {0x4142, u"graphicobject", u"systemobject",
     u"global type graphicobject from systemobject\r\n"
     u"string tag\r\n" QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS QX_END},
    {0x4143, u"windowobject", u"graphicobject",
     u"global type windowobject from graphicobject\r\n" QX_VISUAL_PROPERTIES QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS QX_VISUAL_FUNCTIONS QX_END},
    // The ancestor of every control that can be dragged and take the focus.
    {0x4144, u"dragobject", u"windowobject",
     QX_CONTROL_BEGIN(u"dragobject", u"windowobject") QX_CONTROL_EVENTS QX_CONTROL_MIDDLE QX_END},
    {0x4145, u"drawobject", u"windowobject",
     u"global type drawobject from windowobject\r\n" QX_SHAPE_PROPERTIES QX_SHAPE_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_SHAPE_FUNCTIONS QX_END},

    // The classes whose ids are the kind codes of their objects.
    {0x407D, u"function_object", u"nonvisualobject",
     u"global type function_object from nonvisualobject\r\n"
     u"end type\r\n"},
    {0x407E, u"structure", u"systemobject",
     u"global type structure from systemobject\r\n"
     u"end type\r\n"},
    {0x4085, u"userobject", u"dragobject",
     QX_CONTROL_BEGIN(u"userobject", u"dragobject")
     u"windowobject control[]\r\n"
     u"long backcolor\r\n"
     u"boolean border = false\r\n"
     u"string tabtext\r\n"
     u"string picturename\r\n"
     u"string powertiptext\r\n"
     QX_CONTROL_EVENTS
     u"event clicked (unsignedlong flags, integer xpos, integer ypos)\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer openuserobject (ref userobject objectvar, integer x, integer y)\r\n"
     u"public function integer closeuserobject (userobject objectname)\r\n" QX_END},
    {0x4086, u"application", u"nonvisualobject",
     u"global type application from nonvisualobject\r\n"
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
     QX_OBJECT_EVENTS
     u"event open (string commandline)\r\n"
     u"event close ()\r\n"
     u"event idle ()\r\n"
     u"event systemerror ()\r\n"
     u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function integer setlibrarylist (string librarylist)\r\n" QX_END},
    {0x408A, u"window", u"graphicobject",
     u"global type window from graphicobject\r\n"
     u"string title\r\n" QX_PLACE_PROPERTIES QX_VISUAL_PROPERTIES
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
     u"longptr __hwnd\r\n"
     QX_OBJECT_EVENTS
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
     u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS QX_VISUAL_FUNCTIONS
     u"public function integer setfocus ()\r\n"
     u"public function integer setredraw (boolean redraw)\r\n"
     u"public function integer closewithreturn (any returnvalue)\r\n"
     u"public function window parentwindow ()\r\n"
     u"public function window getactivesheet ()\r\n"
     u"public function integer changemenu (menu menuname)\r\n"
     u"public function integer setmicrohelp (string text)\r\n"
     u"public function integer settoolbar (integer toolbarindex, boolean visible)\r\n"
     u"public function integer openuserobject (ref userobject objectvar, integer x, integer y)\r\n"
     u"public function integer closeuserobject (userobject objectname)\r\n"
     u"protected function integer timer (double interval)\r\n"
     u"private subroutine __layoutcontrols ()\r\n" QX_END},
    // The grid of rows and columns over a data object.
    {0x408F, u"datawindow", u"dragobject",
     QX_CONTROL_BEGIN(u"datawindow", u"dragobject")
     u"string dataobject\r\n"
     u"string title\r\n"
     u"boolean border = true\r\n"
     u"boolean controlmenu = false\r\n"
     u"boolean hscrollbar = false\r\n"
     u"boolean vscrollbar = false\r\n"
     u"boolean livescroll = false\r\n"
     u"longptr __gridhandle\r\n"
     QX_CONTROL_EVENTS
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
     u"event sqlpreview (sqlpreviewtype sqltype, string sqlsyntax, dwbuffer buffer, long row)\r\n"
     u"event dberror (long sqldbcode, string sqlerrtext, string sqlsyntax, dwbuffer buffer, long row)\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer settransobject (transaction transaction)\r\n"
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
     u"public function dwitemstatus getitemstatus (long row, integer column, dwbuffer buffer)\r\n"
     u"public function string describe (string propertylist)\r\n"
     u"public function string modify (string modstring)\r\n"
     u"public function integer setfilter (string format)\r\n"
     u"public function integer filter ()\r\n"
     u"public function integer setsort (string format)\r\n"
     u"public function integer sort ()\r\n"
     u"private function long __paintrows (long firstrow, long lastrow)\r\n" QX_END},
    {0x409A, u"pipeline", u"nonvisualobject",
     u"global type pipeline from nonvisualobject\r\n"
     u"string dataobject\r\n"
     u"string syntax\r\n"
     u"long rowsread\r\n"
     u"long rowswritten\r\n"
     u"long rowsinerror\r\n"
     QX_OBJECT_EVENTS
     u"event pipestart ()\r\n"
     u"event pipemeter ()\r\n"
     u"event pipeend ()\r\n"
     u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function integer start (transaction sourcetrans, transaction desttrans, datawindow errorobject, ...)\r\n"
     u"public function integer repair (transaction desttrans)\r\n"
     u"public function integer cancel ()\r\n" QX_END},
    {0x40B4, u"menu", u"graphicobject",
     u"global type menu from graphicobject\r\n" QX_MENU_PROPERTIES QX_MENU_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_MENU_FUNCTIONS QX_END},
    // The global system functions.
    {0x40D5, u"systemfunctions", u"systemobject",
     u"global type systemfunctions from systemobject\r\n"
     u"end type\r\n"
     u"type prototypes\r\n"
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
     u"arrangeopen arrangeopen)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, string windowtype, window mdiframe)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, string windowtype, window mdiframe, "
     u"integer position)\r\n"
     u"public function integer opensheet (ref window sheetrefvar, string windowtype, window mdiframe, "
     u"integer position, arrangeopen arrangeopen)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, window mdiframe)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, window mdiframe, "
     u"integer position)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, window mdiframe, "
     u"integer position, arrangeopen arrangeopen)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, string windowtype, "
     u"window mdiframe)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, string windowtype, "
     u"window mdiframe, integer position)\r\n"
     u"public function integer opensheetwithparm (ref window sheetrefvar, any parameter, string windowtype, "
     u"window mdiframe, integer position, arrangeopen arrangeopen)\r\n"
     u"public function integer close (window windowname)\r\n"
     u"public function pointer setpointer (pointer type)\r\n"
     u"public function date today ()\r\n"
     u"public function time now ()\r\n"
     u"public function boolean yield ()\r\n"
     u"public function integer run (string source)\r\n"
     u"public function integer run (string source, windowstate windowstate)\r\n"
     u"public function application getapplication ()\r\n"
     u"public subroutine beep (integer n)\r\n" QX_END},
    {0x40DA, u"proxyobject", u"nonvisualobject", QX_PLAIN_OBJECT(u"proxyobject", u"nonvisualobject")},

    // The built-in controls.
    {0x40A1, u"picture", u"dragobject",
     QX_CONTROL_BEGIN(u"picture", u"dragobject")
     u"string picturename\r\n"
     u"boolean originalsize = false\r\n"
     u"boolean border = false\r\n"
     u"boolean focusrectangle = true\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     u"event doubleclicked ()\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer setpicture (blob image)\r\n"
     u"public function integer draw (integer xlocation, integer ylocation)\r\n" QX_END},
    {0x40A2, u"statictext", u"dragobject",
     QX_CONTROL_BEGIN(u"statictext", u"dragobject")
     u"string text\r\n"
     u"alignment alignment = Left!\r\n"
     u"boolean border = false\r\n"
     u"borderstyle borderstyle = StyleBox!\r\n"
     u"long textcolor\r\n"
     u"long backcolor\r\n"
     u"boolean focusrectangle = false\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     u"event doubleclicked ()\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40A4, u"commandbutton", u"dragobject",
     QX_CONTROL_BEGIN(u"commandbutton", u"dragobject")
     u"string text\r\n"
     u"boolean default = false\r\n"
     u"boolean cancel = false\r\n"
     u"string facename\r\n"
     u"integer textsize\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     u"event rbuttondown (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40A5, u"checkbox", u"dragobject",
     QX_CONTROL_BEGIN(u"checkbox", u"dragobject")
     u"string text\r\n"
     u"boolean checked = false\r\n"
     u"boolean threestate = false\r\n"
     u"boolean thirdstate = false\r\n"
     u"boolean lefttext = false\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40A6, u"radiobutton", u"dragobject",
     QX_CONTROL_BEGIN(u"radiobutton", u"dragobject")
     u"string text\r\n"
     u"boolean checked = false\r\n"
     u"boolean automatic = true\r\n"
     u"boolean lefttext = false\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40A7, u"groupbox", u"dragobject",
     QX_CONTROL_BEGIN(u"groupbox", u"dragobject")
     u"string text\r\n"
     u"long textcolor\r\n"
     u"long backcolor\r\n"
     QX_CONTROL_EVENTS QX_CONTROL_MIDDLE QX_END},
    {0x40A8, u"singlelineedit", u"dragobject",
     QX_CONTROL_BEGIN(u"singlelineedit", u"dragobject")
     u"string text\r\n"
     u"integer limit = 0\r\n"
     u"boolean password = false\r\n"
     u"boolean displayonly = false\r\n"
     u"boolean autohscroll = true\r\n"
     u"textcase textcase = AnyCase!\r\n"
     QX_CONTROL_EVENTS
     u"event modified ()\r\n"
     u"event key_up (integer key, unsignedlong keyflags)\r\n"
     QX_CONTROL_MIDDLE QX_EDIT_FUNCTIONS QX_END},
    {0x40A9, u"graph", u"dragobject",
     QX_CONTROL_BEGIN(u"graph", u"dragobject")
     u"string title\r\n"
     u"grgraphtype graphtype = ColGraph!\r\n"
     u"boolean border = false\r\n"
     u"long backcolor\r\n"
     QX_CONTROL_EVENTS
     u"event clicked (unsignedlong flags, integer xpos, integer ypos)\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer addseries (string seriesname)\r\n"
     u"public function integer addcategory (string categoryname)\r\n"
     u"public function long adddata (integer seriesnumber, double datavalue, any categoryvalue)\r\n"
     u"public function integer reset ()\r\n" QX_END},
    {0x40AA, u"multilineedit", u"dragobject",
     QX_CONTROL_BEGIN(u"multilineedit", u"dragobject")
     u"string text\r\n"
     u"integer limit = 0\r\n"
     u"boolean displayonly = false\r\n"
     u"boolean autovscroll = false\r\n"
     u"boolean hscrollbar = false\r\n"
     u"boolean vscrollbar = false\r\n"
     u"alignment alignment = Left!\r\n"
     u"textcase textcase = AnyCase!\r\n"
     u"integer tabstop[]\r\n"
     QX_CONTROL_EVENTS
     u"event modified ()\r\n"
     QX_CONTROL_MIDDLE QX_EDIT_FUNCTIONS
     u"public function integer linecount ()\r\n"
     u"public function long scroll (long number)\r\n" QX_END},
    {0x40AB, u"editmask", u"dragobject",
     QX_CONTROL_BEGIN(u"editmask", u"dragobject")
     u"string text\r\n"
     u"string mask\r\n"
     u"boolean spin = false\r\n"
     u"double increment = 1\r\n"
     u"string minmax\r\n"
     u"alignment alignment = Left!\r\n"
     QX_CONTROL_EVENTS
     u"event modified ()\r\n"
     QX_CONTROL_MIDDLE QX_EDIT_FUNCTIONS
     u"public function integer getdata (ref string data)\r\n" QX_END},
    {0x40AC, u"listbox", u"dragobject",
     QX_CONTROL_BEGIN(u"listbox", u"dragobject")
     u"string item[]\r\n"
     u"boolean sorted = true\r\n"
     u"boolean multiselect = false\r\n"
     u"boolean extendedselect = false\r\n"
     u"boolean hscrollbar = false\r\n"
     u"boolean vscrollbar = false\r\n"
     QX_CONTROL_EVENTS
     u"event selectionchanged (integer index)\r\n"
     u"event doubleclicked (integer index)\r\n"
     QX_CONTROL_MIDDLE QX_LIST_FUNCTIONS
     u"public function integer selectedindex ()\r\n"
     u"public function string selecteditem ()\r\n"
     u"public function integer totalselected ()\r\n" QX_END},
    {0x40AD, u"dropdownlistbox", u"dragobject",
     QX_CONTROL_BEGIN(u"dropdownlistbox", u"dragobject")
     u"string text\r\n"
     u"string item[]\r\n"
     u"boolean sorted = true\r\n"
     u"boolean allowedit = false\r\n"
     u"boolean autohscroll = false\r\n"
     u"integer limit = 0\r\n"
     u"boolean vscrollbar = false\r\n"
     QX_CONTROL_EVENTS
     u"event selectionchanged (integer index)\r\n"
     u"event modified ()\r\n"
     QX_CONTROL_MIDDLE QX_LIST_FUNCTIONS QX_END},
    {0x40AE, u"line", u"drawobject",
     u"global type line from drawobject\r\n" QX_SHAPE_PROPERTIES
     u"integer beginx\r\n"
     u"integer beginy\r\n"
     u"integer endx\r\n"
     u"integer endy\r\n"
     QX_SHAPE_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_SHAPE_FUNCTIONS QX_END},
    {0x40AF, u"hscrollbar", u"dragobject",
     QX_CONTROL_BEGIN(u"hscrollbar", u"dragobject")
     u"integer position\r\n"
     u"integer minposition = 0\r\n"
     u"integer maxposition = 100\r\n"
     u"boolean stdheight = true\r\n"
     QX_CONTROL_EVENTS
     u"event lineleft ()\r\n"
     u"event lineright ()\r\n"
     u"event pageleft ()\r\n"
     u"event pageright ()\r\n"
     u"event moved (integer scrollpos)\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40B0, u"vscrollbar", u"dragobject",
     QX_CONTROL_BEGIN(u"vscrollbar", u"dragobject")
     u"integer position\r\n"
     u"integer minposition = 0\r\n"
     u"integer maxposition = 100\r\n"
     u"boolean stdwidth = true\r\n"
     QX_CONTROL_EVENTS
     u"event lineup ()\r\n"
     u"event linedown ()\r\n"
     u"event pageup ()\r\n"
     u"event pagedown ()\r\n"
     u"event moved (integer scrollpos)\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40B1, u"picturebutton", u"dragobject",
     QX_CONTROL_BEGIN(u"picturebutton", u"dragobject")
     u"string text\r\n"
     u"string picturename\r\n"
     u"string disabledname\r\n"
     u"boolean originalsize = false\r\n"
     u"boolean default = false\r\n"
     u"boolean cancel = false\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     QX_CONTROL_MIDDLE QX_END},
    {0x40B2, u"treeview", u"dragobject",
     QX_CONTROL_BEGIN(u"treeview", u"dragobject")
     u"boolean linesatroot = false\r\n"
     u"boolean haslines = true\r\n"
     u"boolean hasbuttons = true\r\n"
     u"boolean editlabels = false\r\n"
     u"integer indent\r\n"
     QX_CONTROL_EVENTS
     u"event clicked (long handle)\r\n"
     u"event doubleclicked (long handle)\r\n"
     u"event rightclicked (long handle)\r\n"
     u"event itemexpanding (long handle)\r\n"
     u"event itempopulate (long handle)\r\n"
     u"event selectionchanged (long oldhandle, long newhandle)\r\n"
     QX_CONTROL_MIDDLE
     u"public function long insertitemlast (long handleparent, string label, integer pictureindex)\r\n"
     u"public function integer deleteitem (long itemhandle)\r\n"
     u"public function integer expanditem (long itemhandle)\r\n"
     u"public function integer collapseitem (long itemhandle)\r\n"
     u"public function integer selectitem (long itemhandle)\r\n"
     u"public function integer addpicture (string picturename)\r\n" QX_END},
    {0x40B3, u"listview", u"dragobject",
     QX_CONTROL_BEGIN(u"listview", u"dragobject")
     u"boolean editlabels = false\r\n"
     u"boolean gridlines = false\r\n"
     u"boolean fullrowselect = false\r\n"
     u"boolean extendedselect = false\r\n"
     QX_CONTROL_EVENTS
     u"event clicked (integer index)\r\n"
     u"event doubleclicked (integer index)\r\n"
     u"event columnclick (integer column)\r\n"
     u"event itemchanged (integer index, boolean focuschange, boolean haschanged, boolean selectionchange)\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer additem (string label, integer pictureindex)\r\n"
     u"public function integer addcolumn (string label, alignment align, integer width)\r\n"
     u"public function integer deleteitem (integer index)\r\n"
     u"public function integer deleteitems ()\r\n"
     u"public function integer totalitems ()\r\n"
     u"public function integer setitem (integer index, integer column, string label)\r\n"
     u"public function integer getitem (integer index, integer column, ref string label)\r\n" QX_END},
    {0x40B5, u"tab", u"dragobject",
     QX_CONTROL_BEGIN(u"tab", u"dragobject") QX_TAB_PROPERTIES QX_CONTROL_EVENTS QX_TAB_EVENTS
     QX_CONTROL_MIDDLE QX_TAB_FUNCTIONS QX_END},
    // A tab whose pages the user opens and closes.
    {0x40B6, u"dynamictab", u"tab",
     QX_CONTROL_BEGIN(u"dynamictab", u"tab") QX_TAB_PROPERTIES
     u"boolean closebutton = true\r\n"
     QX_CONTROL_EVENTS QX_TAB_EVENTS
     u"event tabclosing (integer index)\r\n"
     QX_CONTROL_MIDDLE QX_TAB_FUNCTIONS QX_END},
    {0x40B7, u"oval", u"drawobject",
     u"global type oval from drawobject\r\n" QX_FILLED_SHAPE_PROPERTIES QX_SHAPE_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_SHAPE_FUNCTIONS QX_END},
    {0x40B8, u"statusbar", u"dragobject",
     QX_CONTROL_BEGIN(u"statusbar", u"dragobject")
     u"string text\r\n"
     u"boolean showsizegrip = true\r\n"
     u"boolean simplemode = false\r\n"
     QX_CONTROL_EVENTS
     u"event clicked (integer part)\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer settext (integer part, string text)\r\n"
     u"public function string gettext (integer part)\r\n" QX_END},
    {0x40BB, u"olecontrol", u"dragobject",
     QX_CONTROL_BEGIN(u"olecontrol", u"dragobject")
     u"string classlongname\r\n"
     u"string classshortname\r\n"
     u"any object\r\n"
     u"boolean border = true\r\n"
     QX_CONTROL_EVENTS
     u"event clicked ()\r\n"
     u"event doubleclicked ()\r\n"
     QX_CONTROL_MIDDLE
     u"public function integer insertobject ()\r\n"
     u"public function integer insertfile (string filename)\r\n"
     u"public function integer insertclass (string classname)\r\n" QX_END},
    {0x40BE, u"rectangle", u"drawobject",
     u"global type rectangle from drawobject\r\n" QX_FILLED_SHAPE_PROPERTIES QX_SHAPE_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_SHAPE_FUNCTIONS QX_END},
    {0x40C0, u"roundrectangle", u"drawobject",
     u"global type roundrectangle from drawobject\r\n" QX_FILLED_SHAPE_PROPERTIES
     u"integer cornerheight\r\n"
     u"integer cornerwidth\r\n"
     QX_SHAPE_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_SHAPE_FUNCTIONS QX_END},

    // Non-visual classes.
    {0x4146, u"transaction", u"nonvisualobject",
     u"global type transaction from nonvisualobject\r\n"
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
     QX_OBJECT_EVENTS
     u"event dberror (long code, string sqlerrortext, string sqlsyntax)\r\n"
     u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function longptr dbhandle ()\r\n"
     u"private function integer __closecursors ()\r\n" QX_END},
    {0x4147, u"error", u"nonvisualobject",
     u"global type error from nonvisualobject\r\n"
     u"integer number\r\n"
     u"string text\r\n"
     u"string windowmenu\r\n"
     u"string object\r\n"
     u"string objectevent\r\n"
     u"integer line\r\n"
     QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS QX_END},
    {0x4148, u"message", u"nonvisualobject",
     u"global type message from nonvisualobject\r\n"
     u"longptr handle\r\n"
     u"unsignedinteger number\r\n"
     u"unsignedlong wordparm\r\n"
     u"longptr longparm\r\n"
     u"double doubleparm\r\n"
     u"string stringparm\r\n"
     u"systemobject powerobjectparm\r\n"
     u"boolean processed = false\r\n"
     u"long returnvalue\r\n"
     QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS QX_END},
    {0x4149, u"dynamicdescriptionarea", u"nonvisualobject",
     u"global type dynamicdescriptionarea from nonvisualobject\r\n"
     u"integer numinputs\r\n"
     u"integer numoutputs\r\n"
     QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function string getdynamicstring (integer index)\r\n"
     u"public function double getdynamicnumber (integer index)\r\n"
     u"public function date getdynamicdate (integer index)\r\n"
     u"public function datetime getdynamicdatetime (integer index)\r\n"
     u"public function time getdynamictime (integer index)\r\n"
     u"public function integer setdynamicparm (integer index, any value)\r\n" QX_END},
    {0x414A, u"dynamicstagingarea", u"nonvisualobject",
     QX_PLAIN_OBJECT(u"dynamicstagingarea", u"nonvisualobject")},
    {0x414B, u"timing", u"nonvisualobject",
     u"global type timing from nonvisualobject\r\n"
     u"boolean running = false\r\n"
     u"double interval\r\n"
     QX_OBJECT_EVENTS
     u"event timer ()\r\n"
     u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function integer start (double interval)\r\n"
     u"public function integer stop ()\r\n" QX_END},
    // A menu that drops down as columns of items.
    {0x414C, u"menucascade", u"menu",
     u"global type menucascade from menu\r\n" QX_MENU_PROPERTIES
     u"integer columns = 1\r\n"
     u"boolean dropdown = true\r\n"
     u"menu currentitem\r\n"
     QX_MENU_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_MENU_FUNCTIONS QX_END},
    {0x414D, u"corbaobject", u"nonvisualobject",
     u"global type corbaobject from nonvisualobject\r\n" QX_OBJECT_EVENTS u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function integer _narrow (ref systemobject newremoteobject, string classname)\r\n"
     u"public function boolean _is_a (string repositoryid)\r\n" QX_END},
    {0x414E, u"corbaunion", u"nonvisualobject", QX_PLAIN_OBJECT(u"corbaunion", u"nonvisualobject")},
    {0x414F, u"ribbonspinitem", u"nonvisualobject",
     u"global type ribbonspinitem from nonvisualobject\r\n"
     u"string text\r\n"
     u"string tag\r\n"
     u"boolean enabled = true\r\n"
     u"long minimum = 0\r\n"
     u"long maximum = 100\r\n"
     u"long increment = 1\r\n"
     u"long value\r\n"
     QX_OBJECT_EVENTS
     u"event modified ()\r\n"
     u"end type\r\n"
     u"type prototypes\r\n" QX_OBJECT_FUNCTIONS
     u"public function integer setvalue (long value)\r\n" QX_END},
};

#undef QX_PLAIN_OBJECT
#undef QX_MENU_FUNCTIONS
#undef QX_MENU_EVENTS
#undef QX_MENU_PROPERTIES
#undef QX_TAB_FUNCTIONS
#undef QX_TAB_EVENTS
#undef QX_TAB_PROPERTIES
#undef QX_LIST_FUNCTIONS
#undef QX_EDIT_FUNCTIONS
#undef QX_SHAPE_FUNCTIONS
#undef QX_SHAPE_EVENTS
#undef QX_FILLED_SHAPE_PROPERTIES
#undef QX_SHAPE_PROPERTIES
#undef QX_END
#undef QX_CONTROL_MIDDLE
#undef QX_CONTROL_BEGIN
#undef QX_CONTROL_FUNCTIONS
#undef QX_CONTROL_EVENTS
#undef QX_CONTROL_PROPERTIES
#undef QX_PLACE_PROPERTIES
#undef QX_VISUAL_FUNCTIONS
#undef QX_VISUAL_PROPERTIES
#undef QX_OBJECT_FUNCTIONS
#undef QX_OBJECT_EVENTS

constexpr const char16_t* kPointer[] = {u"Arrow",  u"Cross",  u"HourGlass", u"IBeam",
                                        u"SizeNS", u"SizeWE", u"UpArrow",   nullptr};
constexpr const char16_t* kWindowState[] = {u"Normal", u"Maximized", u"Minimized", nullptr};
constexpr const char16_t* kArrangeOpen[] = {u"Original", u"Cascaded", u"Layered", nullptr};
constexpr const char16_t* kWindowType[] = {u"Main", u"Child", u"Popup", u"Response", u"MDI", u"MDIHelp", nullptr};
constexpr const char16_t* kAlignment[] = {u"Left", u"Center", u"Right", u"Justify", nullptr};
constexpr const char16_t* kBorderStyle[] = {u"StyleBox", u"StyleLowered", u"StyleRaised", u"StyleShadowBox", nullptr};
constexpr const char16_t* kIcon[] = {u"Information", u"StopSign", u"Exclamation", u"Question", u"None", nullptr};
constexpr const char16_t* kButton[] = {u"OK",          u"OKCancel",    u"YesNo", u"YesNoCancel",
                                       u"RetryCancel", u"AbortRetryIgnore", nullptr};
constexpr const char16_t* kToolbarAlignment[] = {u"AlignAtTop",   u"AlignAtBottom", u"AlignAtLeft",
                                                 u"AlignAtRight", u"Floating",      nullptr};
constexpr const char16_t* kSqlPreviewType[] = {u"PreviewSelect", u"PreviewInsert", u"PreviewDelete",
                                               u"PreviewUpdate", nullptr};
constexpr const char16_t* kTextCase[] = {u"AnyCase", u"Upper", u"Lower", nullptr};
constexpr const char16_t* kFillPattern[] = {u"Solid",     u"Horizontal", u"Vertical", u"FDiagonal",
                                            u"BDiagonal", u"Square",     u"Diamond",  nullptr};
constexpr const char16_t* kLineStyle[] = {u"Continuous", u"Dash",        u"DashDot", u"DashDotDot",
                                          u"Dot",        u"Transparent", nullptr};
constexpr const char16_t* kDwBuffer[] = {u"Primary", u"Delete", u"Filter", nullptr};
constexpr const char16_t* kDwItemStatus[] = {u"NotModified", u"DataModified", u"New", u"NewModified", nullptr};
constexpr const char16_t* kGrGraphType[] = {u"ColGraph", u"BarGraph", u"LineGraph", u"PieGraph", u"AreaGraph",
                                            nullptr};
constexpr const char16_t* kDragModes[] = {u"Begin", u"Cancel", u"End", nullptr};

constexpr SystemEnumDef kEnumerations[] = {
    {0x4400, u"pointer", kPointer},
    {0x4401, u"windowstate", kWindowState},
    {0x4402, u"arrangeopen", kArrangeOpen},
    {0x4403, u"windowtype", kWindowType},
    {0x4404, u"alignment", kAlignment},
    {0x4405, u"borderstyle", kBorderStyle},
    {0x4406, u"icon", kIcon},
    {0x4407, u"button", kButton},
    {0x4408, u"toolbaralignment", kToolbarAlignment},
    {0x4409, u"sqlpreviewtype", kSqlPreviewType},
    {0x440A, u"textcase", kTextCase},
    {0x440B, u"fillpattern", kFillPattern},
    {0x440C, u"linestyle", kLineStyle},
    {0x440D, u"dwbuffer", kDwBuffer},
    {0x440E, u"dwitemstatus", kDwItemStatus},
    {0x440F, u"grgraphtype", kGrGraphType},
    {0x4410, u"dragmodes", kDragModes},
};

// The order gives the ids: 0x4001 is "blob".
constexpr const char16_t* kDataTypes[] = {
    u"blob",    u"boolean",         u"char",        u"character", u"date",         u"datetime",
    u"dec",     u"decimal",         u"double",      u"int",       u"integer",      u"long",
    u"real",    u"string",          u"time",        u"unsignedinteger", u"unsignedint", u"uint",
    u"unsignedlong", u"ulong",      u"any",         u"byte",      u"longlong",     u"longptr"};

}  // namespace

std::span<const SystemClassDef> SystemClasses() { return kClasses; }

std::span<const SystemEnumDef> SystemEnumerations() { return kEnumerations; }

std::span<const char16_t* const> SystemDataTypes() { return kDataTypes; }

}  // namespace qxvm
